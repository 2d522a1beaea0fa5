#pragma once

#include <QList>
#include <QString>

#include <memory>

// What bringing the main window forward needs of the windowing system.
class WindowSystem {
public:
    struct Window {
        QString identifier; // the main window's begins with "main"
        bool visible = false;
        bool minimized = false;
        quintptr handle = 0;
    };

    virtual ~WindowSystem() = default;

    virtual void activateApplication() = 0;
    // The application's windows, front to back.
    virtual QList<Window> windows() const = 0;
    // De-minimises the window, makes it the active window and raises it.
    virtual void restoreAndRaise(quintptr handle) = 0;
    // Sends the action of the Window-menu item with exactly this title; false when there is no such
    // item or it has no action.
    virtual bool triggerWindowMenuItem(const QString& title) = 0;
};
