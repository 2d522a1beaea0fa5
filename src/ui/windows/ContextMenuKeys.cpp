#include "ui/windows/ContextMenuKeys.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <utility>

namespace ContextMenuKeys {

namespace {

class MenuKeys : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ContextMenu) {
            // The platform's own for the Menu key, which it sends just before the key itself.
            if (event->spontaneous() &&
                static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard)
                m_platformSent = true;
            return false;
        }
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool menuKey = key->key() == Qt::Key_Menu;
        if (!menuKey && !(key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier))
            return false;
        if (menuKey && std::exchange(m_platformSent, false))
            return false; // answered already
        auto* widget = static_cast<QWidget*>(watched);
        // Once, to the focus widget (a key it ignores goes on to its parents), and not in an open menu.
        if (key->isAutoRepeat() || QApplication::activePopupWidget() ||
            (QApplication::focusWidget() && widget != QApplication::focusWidget()))
            return false;
        // Where the platform places it: the text cursor, or the middle of the widget. The views
        // place their menus at their focused item themselves.
        const QPoint at = widget->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, widget->mapToGlobal(at), key->modifiers());
        QCoreApplication::sendEvent(widget, &menu);
        return true;
    }

private:
    bool m_platformSent = false;
};

} // namespace

void install()
{
    static QPointer<MenuKeys> installed;
    if (installed || !qApp)
        return;
    installed = new MenuKeys(qApp);
    qApp->installEventFilter(installed);
}

} // namespace ContextMenuKeys
