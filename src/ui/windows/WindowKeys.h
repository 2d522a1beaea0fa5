#pragma once

#include <functional>

class QWidget;

// Keys every secondary window answers to, wherever focus is in it.
namespace WindowKeys {

// Escape and the platform's Close key (Ctrl+W) call `close`, by default the window's own close().
// Escape closes an open popup first (see popupsTakeEscape()).
void closeWith(QWidget* window, std::function<void()> close = {});

// While a popup is open (a drop-down list, a menu, a completer's list), Escape is the popup's: it
// closes that popup and nothing else. Qt otherwise lets a window's Escape shortcut (closing the
// window, emptying a selection) act while a popup of the window is open, and the one key closes
// both. One filter for the whole application; installing it again changes nothing.
void popupsTakeEscape();

} // namespace WindowKeys
