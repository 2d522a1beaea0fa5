/*
 * Lists the application's top-level widgets and brings one forward, with the widget's address as
 * its handle. restoreAndRaise() looks for that address among the present widgets instead of
 * casting it back, so the handle of a destroyed window is never dereferenced.
 */
#include "platform/gui/QtWindowSystem.h"

#include "platform/core/GlobalHotKey.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

QtWindowSystem::QtWindowSystem(std::function<void()> reopenMainWindow)
    : m_reopenMainWindow(std::move(reopenMainWindow))
{
}

void QtWindowSystem::activateApplication()
{
    // Qt activates the application with the window it raises; nothing to do without one.
}

QList<WindowSystem::Window> QtWindowSystem::windows() const
{
    QList<Window> result;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->isWindow())
            continue;
        // Qt counts a minimised window as visible; here the two flags are never both true.
        result.append(Window{widget->objectName(), widget->isVisible() && !widget->isMinimized(),
                             widget->isMinimized(), reinterpret_cast<quintptr>(widget)});
    }
    return result;
}

void QtWindowSystem::restoreAndRaise(quintptr handle)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (reinterpret_cast<quintptr>(widget) != handle)
            continue;
        // show() would leave a minimised window minimised.
        if (widget->isMinimized())
            widget->showNormal();
        else
            widget->show();
        widget->raise();
        widget->activateWindow();
        return;
    }
}

bool QtWindowSystem::triggerWindowMenuItem(const QString& title)
{
    // Without a callback even the right title gives false, which tells the caller that nothing was
    // re-opened.
    if (title != GlobalHotKey::windowMenuTitle || !m_reopenMainWindow)
        return false;
    m_reopenMainWindow();
    return true;
}
