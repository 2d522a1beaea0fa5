#pragma once

#include <QMargins>
#include <QRect>

#include <functional>

class QScrollArea;
class QWidget;

// Keeps windows within the screen at any scale factor: a window or sheet is never larger than the
// available area of the screen it opens on (less the window manager's frame). A window whose
// content can take less room (its own scroll areas take up the difference) is made smaller;
// otherwise its content is put in a scroll area, so every part of it, its buttons too, can still be
// reached. A window that fits is left exactly as it is.
namespace ScreenFit {

// Fits `window` from its next showing on, and again whenever it or its content changes size.
void install(QWidget& window);

// The area `window` may take: the available area of the screen it opens on (its parent's screen for
// a sheet).
QRect availableArea(const QWidget& window);
// Replaces where availableArea() comes from (tests give a small screen); an empty function: the
// screens.
void setAvailableAreaSource(std::function<QRect(const QWidget&)> source);

// The frame the window manager draws around `window`: none around a frameless window or a popup;
// before the window was framed once, a usual title bar and thin borders.
QMargins frameOf(const QWidget& window);

// The scroll area the content of `window` was put in to fit; none while it fits as made.
QScrollArea* scrollArea(const QWidget& window);

} // namespace ScreenFit
