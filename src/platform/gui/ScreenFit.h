#pragma once

#include <QMargins>
#include <QRect>
#include <QScrollArea>

#include <functional>
#include <memory>

class QWidget;
class Scheduler;

// Keeps windows within the screen at any scale factor: a window or sheet is never larger than the
// available area of the screen it opens on (less the window manager's frame). A window whose
// content can take less room (its own scroll areas take up the difference) is made smaller; one
// whose text wraps is made wider and so lower where the area has the width; otherwise its content
// is put in a scroll area, so every part of it, its buttons too, can still be reached. A window
// that fits keeps its size. Every window opens inside the area, and one that grows while shown
// stays inside it where it stands, moved only as far as it must be.
namespace ScreenFit {

// Fits `window` from its next showing on, and again whenever it or its content changes size.
void install(QWidget& window);

// The area `window` may take: the available area of the screen it opens on (its parent's screen for
// a sheet).
QRect availableArea(const QWidget& window);
// Replaces where availableArea() comes from (tests give a small screen); an empty function: the
// screens.
void setAvailableAreaSource(std::function<QRect(const QWidget&)> source);
// Replaces what times how long a window that showed or grew is held where it was put while the
// window system answers (tests run it in virtual time); none: timers.
void setHoldScheduler(std::shared_ptr<Scheduler> scheduler);

// The frame the window manager draws around `window`: none around a frameless window or a popup;
// before the window was framed once, a usual title bar and thin borders.
QMargins frameOf(const QWidget& window);

// The scroll area the content of `window` was put in to fit; none while it fits as made.
QScrollArea* scrollArea(const QWidget& window);

// A list that gives up height first: as tall as its content, up to a height its owner sets, and
// lower, down to its least height, scrolling inside, when the window that lays out at its content's
// size (a sheet, a palette) would otherwise not fit the area; the rest of the window stays in view.
class ShrinkingScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit ShrinkingScrollArea(QWidget* parent = nullptr);

    // No lower than `least` when it gives way; never taller than `tallest`.
    void setHeights(int least, int tallest = QWIDGETSIZE_MAX);
    int leastHeight() const { return m_least; }
    // As tall as its content, up to the tallest.
    int naturalHeight() const;

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int m_least = 0;
    int m_tallest = QWIDGETSIZE_MAX;
};

} // namespace ScreenFit
