#include "ui/theme/Accessibility.h"

#include <QAbstractScrollArea>
#include <QHash>

namespace {

QHash<QString, Accessibility::Creator>& creators()
{
    static QHash<QString, Accessibility::Creator> registered;
    return registered;
}

QAccessibleInterface* factory(const QString& className, QObject* object)
{
    const auto found = creators().constFind(className);
    return found == creators().cend() || !object ? nullptr : (*found)(object);
}

} // namespace

namespace Accessibility {

void provide(const char* className, Creator create)
{
    if (creators().isEmpty())
        QAccessible::installFactory(factory);
    const QString name = QString::fromLatin1(className);
    if (!creators().contains(name))
        creators().insert(name, create);
}

QRect onScreen(const QWidget* widget, const QRect& local)
{
    if (!widget || local.isEmpty())
        return {};
    return QRect(widget->mapToGlobal(local.topLeft()), local.size());
}

} // namespace Accessibility

QAccessibleInterface* Accessibility::RoleAccessible::parent() const
{
    QWidget* above = widget()->parentWidget();
    if (above) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(above->parentWidget());
            area && area->viewport() == above)
            return QAccessible::queryAccessibleInterface(area);
    }
    return QAccessibleWidget::parent();
}

PaintedButtonAccessible::PaintedButtonAccessible(QWidget* widget, QAccessibleInterface* parent, Hooks hooks)
    : m_widget(widget), m_parent(parent), m_hooks(std::move(hooks))
{
}

bool PaintedButtonAccessible::isValid() const
{
    return m_widget && m_hooks.present();
}

QWindow* PaintedButtonAccessible::window() const
{
    return m_widget ? m_widget->window()->windowHandle() : nullptr;
}

QString PaintedButtonAccessible::text(QAccessible::Text t) const
{
    if (!isValid())
        return {};
    // The help tip says the same as the label.
    return t == QAccessible::Name || t == QAccessible::Help ? m_hooks.name() : QString();
}

QRect PaintedButtonAccessible::rect() const
{
    return isValid() ? m_hooks.screenRect() : QRect();
}

QAccessible::State PaintedButtonAccessible::state() const
{
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    state.invisible = !m_widget->isVisible();
    state.offscreen =
        !m_widget->rect().intersects(QRect(m_widget->mapFromGlobal(rect().topLeft()), rect().size()));
    return state;
}

void* PaintedButtonAccessible::interface_cast(QAccessible::InterfaceType type)
{
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
}

QStringList PaintedButtonAccessible::actionNames() const
{
    return {pressAction()};
}

void PaintedButtonAccessible::doAction(const QString& actionName)
{
    if (actionName != pressAction() || !isValid())
        return;
    // What the press changes may delete this interface (a card rebuilt): run a copy.
    const auto press = m_hooks.press;
    press();
}

PaintedButtonSlot::~PaintedButtonSlot()
{
    if (m_id)
        QAccessible::deleteAccessibleInterface(m_id);
}

QAccessibleInterface*
PaintedButtonSlot::button(QWidget* widget, QAccessibleInterface* owner,
                          const std::function<PaintedButtonAccessible::Hooks()>& hooks) const
{
    if (!m_id)
        m_id = QAccessible::registerAccessibleInterface(new PaintedButtonAccessible(widget, owner, hooks()));
    return QAccessible::accessibleInterface(m_id);
}

int PaintedButtonSlot::indexOf(const QAccessibleInterface* child) const
{
    return m_id && child && child == QAccessible::accessibleInterface(m_id) ? 0 : -1;
}

QAccessibleInterface* PaintedButtonSlot::hit(QAccessibleInterface* button, int x, int y)
{
    return button && button->rect().contains(x, y) ? button : nullptr;
}
