#pragma once

#include "ui/views/CollectionPresenter.h"

#include <QImage>
#include <QList>
#include <QPalette>
#include <QRectF>
#include <QRegion>

#include <optional>

class QPainter;

// Draws one bookmark card and tells which part of it a point hits; both use the same geometry.
namespace CardPainter {

constexpr int height = 128;
constexpr qreal padding = 14;
constexpr qreal radius = 20;
constexpr qreal faviconSize = 34;
constexpr qreal starSide = 18;
// Only the card's surface (shadow, glass, tint and focus ring) lies nearer its edge than this.
constexpr int surfaceBand = 8;
// A selected card's focus ring lies outside it, up to this far from its edge.
constexpr int focusRingOutset = 4;

struct Geometry {
    QRectF card;
    QRectF favicon;
    QRectF star;            // empty when the star is not shown
    QRectF tags;            // the tag row; empty without tags
    QList<QRectF> tagChips; // the chips of the first tags, as wide as each is shown
    QRectF more;            // "+N"; empty when every tag has its chip
    qsizetype moreCount = 0;
    QRectF title;
    QRectF badge; // empty without the broken badge
    QRectF site;
    QRectF chip;  // empty without a category chip
    QRectF check; // the selection check mark
};

Geometry geometry(const QRectF& card, const Bookmark& bookmark, const CollectionPresenter::CardLook& look);
void paint(QPainter& painter, const QRectF& card, const Bookmark& bookmark,
           const CollectionPresenter::CardLook& look, bool hovering, const std::optional<QImage>& icon,
           const QPalette& palette, const QColor& accent);
// The surface alone, as paint() draws it, where it meets `within` (not hovering): enough where only
// the band along the edge is repainted.
void paintSurface(QPainter& painter, const QRect& card, const CollectionPresenter::CardLook& look,
                  const QPalette& palette, const QColor& accent, const QRegion& within);

// What a card's words sit on: its tint on its glass, over whatever lies under the card. Its chips'
// words read on their tints over each.
QList<QColor> surfaces(const CollectionPresenter::CardLook& look, const QPalette& palette);
// The colour of the site line: secondary text, or red (as dark or light as reads on the card) where
// it gives a broken link's reason.
QColor siteInk(const CollectionPresenter::CardLook& look, const QPalette& palette);

enum class Part { none, card, star, tags, badge, site };
Part hit(const Geometry& geometry, const QPointF& point);

// The drag image: a "link" symbol and the title on a glass capsule.
QImage dragImage(const QString& title, const QPalette& palette, qreal ratio);

} // namespace CardPainter
