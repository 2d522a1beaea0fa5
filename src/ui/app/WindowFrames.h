#pragma once

class QDialog;
class QWidget;

// What the window manager draws around the application's windows, and their fit on the screen:
// each is kept within the available area of its screen (ScreenFit).
namespace WindowFrames {

// A window of fixed size: a title and a close button (and minimising), no maximising.
void fixedSize(QWidget& window);
// A sheet or palette over its window: a dialog without the window manager's frame (it shows its
// own title and close button, and nothing to minimise or maximise), with a hairline edge drawn
// around it. Call before showing it.
void sheet(QDialog& dialog);

} // namespace WindowFrames
