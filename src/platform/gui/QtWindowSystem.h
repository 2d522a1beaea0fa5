#pragma once

#include "platform/core/WindowSystem.h"

#include <functional>

// WindowSystem over Qt Widgets. The main window's objectName is its identifier. Qt has no Window
// menu, so the application shell hands in what its "Tidewell" item would do: re-open the main window.
class QtWindowSystem final : public WindowSystem {
public:
    // `reopenMainWindow` stands for the Window-menu item titled "Tidewell"; none: no such item.
    explicit QtWindowSystem(std::function<void()> reopenMainWindow = {});

    void activateApplication() override;
    QList<Window> windows() const override;
    void restoreAndRaise(quintptr handle) override;
    bool triggerWindowMenuItem(const QString& title) override;

private:
    std::function<void()> m_reopenMainWindow;
};
