#pragma once

class QWidget;

// Keyboard focus rules every window shares: keys typed in a text field act on its text, so nothing
// takes focus away from one on its own.
namespace Focus {

// Whether `widget` edits text (a line edit, a text edit, a spin box or an editable combo box).
bool isTextField(const QWidget* widget);

} // namespace Focus
