#pragma once

class QKeyEvent;
class QPainter;
class QPainterPath;
class QPalette;
class QScrollArea;
class QWidget;

// Keyboard focus rules every window shares: keys typed in a text field act on its text, so nothing
// takes focus away from one on its own.
namespace Focus {

// Whether `widget` edits text (a line edit, a text edit, a spin box or an editable combo box).
bool isTextField(const QWidget* widget);

// Return or Enter without modifiers: a focused control that is pressed (a row, a chip, a suggestion)
// takes it as Space, rather than leave it to the window's default button.
bool isReturn(const QKeyEvent* event);

// Scrolls `area` to whatever within it takes the keyboard focus, however it came there (Tab from
// inside or outside the area, Shift+Tab, a click, the program). Qt scrolls only for Tab inside it.
void keepInView(QScrollArea* area);

// A layer that took the keyboard focus (`holder`, or a control in it) is going: the focus goes back to
// `origin`, where it came from, while that is still shown and usable in the same window; else along
// the Tab order, as Qt hands it on from a hidden control. Nothing when the holder lacks the focus.
void handBack(QWidget* holder, QWidget* origin);

// The focus ring along `shape`, 2 pixels wide, as the drawn buttons show it.
void drawRing(QPainter& painter, const QPainterPath& shape, const QPalette& palette);

} // namespace Focus
