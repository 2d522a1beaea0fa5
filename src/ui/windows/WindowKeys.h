#pragma once

#include <functional>

class QWidget;

// Keys every secondary window answers to, wherever focus is in it.
namespace WindowKeys {

// Escape and the platform's Close key (Ctrl+W) call `close`, by default the window's own close().
void closeWith(QWidget* window, std::function<void()> close = {});

} // namespace WindowKeys
