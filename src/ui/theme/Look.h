#pragma once

#include "ui/theme/Ink.h"

#include <QCache>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <optional>

class QMargins;
class QPainterPath;
class QScrollArea;
class QRectF;
class QLabel;
class QString;
class QWidget;

// Fonts, the glass surface and the motion switch shared by every window.
namespace Look {

// Design point sizes as pixel sizes.
QFont font(qreal pixelSize, QFont::Weight weight = QFont::Normal);
QFont roundedBold(qreal pixelSize); // the "rounded" design: the same family, bold
inline constexpr qreal largeTitle = 26, title3 = 15, headline = 13, body = 13, callout = 12, caption = 10,
                       caption2 = 10;

// Whether a palette is a dark one (its window colour is dark).
bool isDark(const QPalette& palette);

// The contrast the look holds: small text at WCAG AA (4.5:1) and a control's edge, mark or ring at
// 3:1, each with a little to spare for rounding.
inline constexpr double textContrast = 4.6, edgeContrast = 3.1;

// How strongly a card is tinted: with its colour at rest and under the pointer, with the accent while
// selected; and how strongly the accent marks the highlighted row of Quick Open and of the tray's
// search. Text is drawn on each.
inline constexpr double cardTint = 0.05, cardTintHovered = 0.16, cardTintSelected = 0.28;
inline constexpr double quickOpenHighlight = 0.16, trayHighlight = 0.18;

// The surfaces of the look, opaque, as the palette's colours meet them. What lies under glass (a
// card, a bar, a panel): the window colour, or the collection pane's backdrop at any point in any
// tint it takes.
QList<QColor> underGlass(const QPalette& palette);
// What a card tinted `tint` shows on its glass over each of underGlass(): what its words sit on.
QList<QColor> cardSurfaces(const QColor& tint, const QPalette& palette);
// Every colour text is drawn on: the window and base colours, the backdrops at every point in every
// tint and strength the windows show them, the glass and every card tint over them, and the
// highlighted rows of the searches.
QList<QColor> surfaces(const QPalette& palette);

// The window's text colour faded, never below the contrast small text needs (WCAG AA, 4.5:1) on any
// of surfaces().
QColor secondaryText(const QPalette& palette);
QColor tertiaryText(const QPalette& palette);
// The fill of a grouped box of a form (the settings' sections): the base colour, or in a dark
// palette a faint lightening of what is beneath.
QColor sectionFill(const QPalette& palette);
// The fill of a push button or a drop-down: the button colour, a shade deeper under the pointer and
// deeper still pressed.
QColor buttonFill(const QPalette& palette, bool hovered, bool pressed);
// What controls are filled with and stand on: the window and base colours, a form's box, and a
// button at rest, under the pointer and pressed.
QList<QColor> controlSurfaces(const QPalette& palette);
// The edge of a text field, box, drop-down or button, and the track of a switch that is off: as faint
// as still tells where the control is (3:1) against any of controlSurfaces().
QColor fieldEdge(const QPalette& palette);
// The ring around the control that has keyboard focus: the accent, opaque, darkened or lightened
// where it would not stand out at 3:1 from any of surfaces() and controlSurfaces(). A ring is drawn on
// whole pixels, and where it meets a fill it may not stand out from (a prominent button's), a pixel
// apart from it.
QColor focusRing(const QPalette& palette);

// The glass material: a translucent fill of the window colour with a hairline light border.
inline constexpr double glassOpacity = 0.9;
void fillGlass(QPainter& painter, const QPainterPath& shape, const QPalette& palette);
// The glass laid over `under`.
QColor glassOver(const QColor& under, const QPalette& palette);

// A label of plain text (never read as rich text) in a font and an ink (the palette's text unless told).
QLabel* plainLabel(const QString& text, const QFont& font, const Ink& ink, QWidget* parent);
QLabel* plainLabel(const QString& text, const QFont& font, QWidget* parent);

// A vertical scroll area over `content` that paints nothing itself: what is behind shows through.
QScrollArea* transparentScroll(QWidget* content, QWidget* parent);

// A one-pixel horizontal line in the separator colour (the frame's black line is too strong).
QWidget* divider(QWidget* parent);
// The soft black shadow of a floating surface: `opacity` at its darkest, spread over `blur` points
// and moved `offset` points down. A negative `radius` makes a capsule. It reaches
// shadowMargins(blur, offset) beyond the shape, where the widget must keep room for it.
void paintShadow(QPainter& painter, const QRectF& shape, qreal radius, qreal opacity, qreal blur,
                 qreal offset);
// The same shadow drawn as widening, fading copies of the shape, as paintShadow() does for a painter
// that rotates or shears (it works the darkness out pixel by pixel elsewhere, and keeps it).
void paintShadowAsPaths(QPainter& painter, const QRectF& shape, qreal radius, qreal opacity, qreal blur,
                        qreal offset);
QMargins shadowMargins(qreal blur, qreal offset);

// TIDEWELL_REDUCE_MOTION=1: every animation is an immediate change and the backdrop stands still.
bool reduceMotion();

// A rounded rectangle with continuous-looking corners.
QPainterPath roundedRect(const QRectF& rect, qreal radius);

// The painter's whole scale where `rect` lies on whole device pixels under it (a pure scale by a whole
// factor, the corner and size whole): there an image drawn once for the rect lands on the very pixels
// drawing it again would cover. None elsewhere (a fractional scale, a hover's zoom).
std::optional<int> wholePixelScale(const QPainter& painter, const QRectF& rect);

// The image kept in `kept` under `key`: `room` (logical pixels) at the whole scale `ratio`, transparent,
// drawn by draw(painter) when there is none yet. None when it is larger than the whole cache.
template <typename Key, typename Draw>
const QImage* keptImage(QCache<Key, QImage>& kept, const Key& key, QSize room, int ratio, Draw&& draw)
{
    if (const QImage* image = kept.object(key))
        return image;
    auto* image = new QImage(room * ratio, QImage::Format_ARGB32_Premultiplied);
    image->setDevicePixelRatio(ratio);
    image->fill(Qt::transparent);
    QPainter painter(image);
    draw(painter);
    painter.end();
    const qsizetype kibibytes = std::max<qsizetype>(1, image->sizeInBytes() / 1024);
    return kept.insert(key, image, kibibytes) ? kept.object(key) : nullptr;
}

} // namespace Look
