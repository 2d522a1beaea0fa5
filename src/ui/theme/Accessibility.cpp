/*
 * Gives Qt accessibility interfaces for widgets and painted parts that its own ones would not
 * describe. Widgets register a creator by class or by object; the single factory looks these up
 * when Qt asks for an interface, and also supplies the application's own, which adds visible
 * popups to Qt's list of windows. Painted buttons do not go through the factory: a slot builds one
 * on first request, registers it with Qt and keeps only its id, and the button answers through the
 * hooks its owner gave.
 */
#include "ui/theme/Accessibility.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QHash>
#include <QVariant>

namespace {

QHash<QString, Accessibility::Creator>& creators()
{
    static QHash<QString, Accessibility::Creator> registered;
    return registered;
}

// The creator given to one object, kept on the object so it goes with it.
const char* const creatorProperty = "tidewellAccessibleCreator";

// Guarded pointers, so a popup destroyed elsewhere turns null here; popups() skips such entries
// and exposeWindow() clears them out.
QList<QPointer<QWidget>>& exposedWindows()
{
    static QList<QPointer<QWidget>> windows;
    return windows;
}

// Qt's application interface with the exposed popups that show after Qt's own windows.
class ApplicationAccessible : public QAccessibleApplication {
public:
    // The count, child() and indexOfChild() must number alike: with two windows of Qt's and one
    // popup showing, the count is 3 and the popup is child 2.
    int childCount() const override { return QAccessibleApplication::childCount() + int(popups().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const int own = QAccessibleApplication::childCount();
        if (index < own)
            return QAccessibleApplication::child(index);
        const QList<QWidget*> shown = popups();
        return index - own < shown.size() ? QAccessible::queryAccessibleInterface(shown.at(index - own))
                                          : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const int own = QAccessibleApplication::indexOfChild(child);
        if (own >= 0 || !child)
            return own;
        // An interface without an object, such as a painted button, casts to null; popups() holds
        // no null, so the answer is -1.
        const qsizetype popup = popups().indexOf(qobject_cast<QWidget*>(child->object()));
        return popup < 0 ? -1 : QAccessibleApplication::childCount() + int(popup);
    }

private:
    static QList<QWidget*> popups()
    {
        QList<QWidget*> shown;
        for (const QPointer<QWidget>& window : std::as_const(exposedWindows()))
            if (window && window->isVisible())
                shown.append(window);
        return shown;
    }
};

// The order decides: a creator set on the object itself wins over one registered for its class.
// Returning null leaves the object to Qt's other factories.
QAccessibleInterface* factory(const QString& className, QObject* object)
{
    if (!object)
        return nullptr;
    if (object == qApp)
        return new ApplicationAccessible;
    if (const QVariant own = object->property(creatorProperty); own.isValid())
        return reinterpret_cast<Accessibility::Creator>(own.value<quintptr>())(object);
    const auto found = creators().constFind(className);
    return found == creators().cend() ? nullptr : (*found)(object);
}

void installFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

namespace Accessibility {

void provide(const char* className, Creator create)
{
    installFactory();
    const QString name = QString::fromLatin1(className);
    if (!creators().contains(name))
        creators().insert(name, create);
}

// The function pointer travels as an integer in a dynamic property, and factory() casts it back.
// Unlike provide(), a later call replaces the earlier creator.
void provideFor(QObject* object, Creator create)
{
    installFactory();
    object->setProperty(creatorProperty, QVariant::fromValue(reinterpret_cast<quintptr>(create)));
}

void exposeWindow(QWidget* popup)
{
    installFactory();
    exposedWindows().removeAll(nullptr);
    if (!exposedWindows().contains(popup))
        exposedWindows().append(popup);
    // The application's interface may have been made before the factory was there.
    QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
    // Qt caches interfaces by object, so one of Qt's own must be deleted before the second query
    // can reach factory(). One that is already ours stays, and keeps its id.
    if (application && !dynamic_cast<ApplicationAccessible*>(application)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(application));
        QAccessible::queryAccessibleInterface(qApp);
    }
}

QRect onScreen(const QWidget* widget, const QRect& local)
{
    if (!widget || local.isEmpty())
        return {};
    return QRect(widget->mapToGlobal(local.topLeft()), local.size());
}

} // namespace Accessibility

// A scroll area's content is a child of the viewport, so the area is two steps up. Its other
// children, which do not sit in the viewport, keep Qt's answer.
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

// The screen rectangle is mapped back into the widget to see whether any of the button lies within
// it. Without a focused hook the button is not reported as focusable.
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
    if (m_hooks.focused) {
        state.focusable = true;
        state.focused = m_hooks.focused();
    }
    return state;
}

// The class has two bases, and the caller gets an untyped pointer: the cast must pick the action
// part, since plain `this` would point at the other one.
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

// Registering hands the interface to Qt's cache, which the destructor empties by id. The hooks are
// asked for once, so they must read the owner's current state when called.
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
