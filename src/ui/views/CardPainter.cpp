#include "ui/views/CardPainter.h"

#include "platform/gui/SymbolFont.h"
#include "ui/theme/BoundedText.h"
#include "ui/theme/Chips.h"
#include "ui/theme/FaviconView.h"
#include "ui/theme/Look.h"
#include "ui/theme/Palette.h"

#include <QCache>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <tuple>

namespace CardPainter {

namespace {

QFont titleFont()
{
    QFont font = Look::font(13.5, QFont::DemiBold);
    font.setPixelSize(14); // 13.5 points, rounded to whole pixels
    return font;
}

constexpr qreal checkSide = 20;

QFont moreTagsFont()
{
    return Look::font(Look::caption2, QFont::DemiBold);
}

QString moreText(qsizetype more)
{
    return QStringLiteral("+") + QString::number(more);
}

constexpr qreal tagSpacing = 4;

// The tag row in `room` pixels: the chips of the first tags that fit whole, then "+N" for the rest.
// The last chip gives way to the count first; a first chip that is too long even alone is cut, down to
// its least width, before it gives way too.
struct TagRow {
    QList<qreal> chips; // widths
    qsizetype more = 0;
    qreal moreWidth = 0;
    qreal height = 0;
    qreal width() const
    {
        qreal total = moreWidth;
        for (const qreal chip : chips)
            total += chip + tagSpacing;
        return more > 0 ? total : total - tagSpacing;
    }
};

TagRow tagRow(const CollectionPresenter::CardLook& look, qreal room)
{
    const QFontMetricsF moreMetrics(moreTagsFont());
    TagRow row;
    QList<qreal> whole;
    for (const QString& tag : look.chipTags) {
        const QSize size = ChipPainter::tagSize(tag, std::nullopt, true, false);
        whole.append(size.width());
        row.height = std::max<qreal>(row.height, size.height());
    }
    for (qsizetype shown = whole.size(); shown >= 0; --shown) {
        row.chips = whole.mid(0, shown);
        row.more = look.moreTags + whole.size() - shown;
        row.moreWidth = row.more > 0 ? moreMetrics.horizontalAdvance(moreText(row.more)) : 0;
        if (row.width() <= room)
            return row;
        if (shown == 1) {
            const qreal left = room - (row.width() - row.chips.first());
            if (left >= ChipPainter::tagLeastWidth(look.chipTags.first(), true)) {
                row.chips.first() = std::floor(left);
                return row;
            }
        }
    }
    // Not even the count fits.
    return {};
}

// Up to two lines, the second elided.
void drawTitle(QPainter& painter, const QRectF& rect, const QString& text)
{
    BoundedText::drawWrapped(painter, text, titleFont(), rect.topLeft(), rect.width(), 2);
}

// Antialiased, and scaled up a little about the centre while the pointer is over the card.
void prepare(QPainter& painter, const QRectF& card, bool hovering)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (hovering) {
        painter.translate(card.center());
        painter.scale(1.015, 1.015);
        painter.translate(-card.center());
    }
}

// The shadow, the glass, the tint and the focus ring: everything within surfaceBand of the edge.
// (The ring lies apart from the content drawn over the surface, so it may come first.)
void drawSurface(QPainter& painter, const QRectF& card, const CollectionPresenter::CardLook& look,
                 const QPalette& palette, const QColor& accent)
{
    using Overlay = CollectionPresenter::CardLook::Overlay;
    const QPainterPath shape = Look::roundedRect(card, radius);
    painter.fillPath(shape.translated(0, 2), QColor(0, 0, 0, Look::isDark(palette) ? 40 : 14));
    Look::fillGlass(painter, shape, palette);
    painter.fillPath(shape, look.tint);
    if (look.overlay != Overlay::none) {
        const QColor ring = look.selected() ? accent : Look::focusRing(palette);
        painter.save();
        painter.setPen(QPen(ring, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(Look::roundedRect(card.adjusted(1, 1, -1, -1), radius - 1));
        painter.restore();
    }
}

// The focus ring of a selected card: the selection edges the card in the accent already, so the
// ring stands apart from it, just outside the card (within focusRingOutset of its edge).
void drawOuterFocusRing(QPainter& painter, const QRectF& card, const CollectionPresenter::CardLook& look,
                        const QPalette& palette, bool hovering)
{
    if (look.overlay != CollectionPresenter::CardLook::Overlay::selectedFocusRing)
        return;
    constexpr qreal width = 2;
    constexpr qreal middle = focusRingOutset - width / 2;
    painter.save();
    prepare(painter, card, hovering);
    painter.setPen(QPen(Look::focusRing(palette), width));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(Look::roundedRect(card.adjusted(-middle, -middle, middle, middle), radius + middle));
    painter.restore();
}

// The surfaces drawn lately, by everything they are drawn from: most cards in view share a few.
struct SurfaceKey {
    QSize size;
    int ratio = 1;
    QRgba64 tint, window, accent;
    int overlay = 0;
    friend bool operator==(const SurfaceKey&, const SurfaceKey&) = default;
};

size_t qHash(const SurfaceKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.size.width(), key.size.height(), key.ratio, quint64(key.tint),
                      quint64(key.window), quint64(key.accent), key.overlay);
}

// Room around the card in a kept surface: the hairline border's outer half, and the shadow below.
constexpr int surfaceMargin = 1;
constexpr int shadowRoom = 3;

// Look::keptImage() for a card of key.size, drawn by draw(painter, card) with room around it.
template <typename Key, typename Draw>
const QImage* keptImage(QCache<Key, QImage>& kept, const Key& key, int ratio, Draw&& draw)
{
    const QSize room(key.size.width() + 2 * surfaceMargin, key.size.height() + surfaceMargin + shadowRoom);
    return Look::keptImage(kept, key, room, ratio, [&](QPainter& painter) {
        draw(painter, QRectF(QPointF(surfaceMargin, surfaceMargin), QSizeF(key.size)));
    });
}

// The kept surface of a card, drawn once for its look and size; none where it cannot be kept.
const QImage* keptSurface(const QPainter& painter, const QRectF& card,
                          const CollectionPresenter::CardLook& look, const QPalette& palette,
                          const QColor& accent)
{
    const std::optional<int> ratio = Look::wholePixelScale(painter, card);
    if (!ratio)
        return nullptr;
    // A few dozen kilobytes each; the cards in view use a few dozen at most.
    static QCache<SurfaceKey, QImage> kept(8 * 1024);
    const SurfaceKey key{card.size().toSize(), *ratio,
                         look.tint.rgba64(),   palette.color(QPalette::Window).rgba64(),
                         accent.rgba64(),      int(look.overlay)};
    return keptImage(kept, key, *ratio, [&](QPainter& onSurface, const QRectF& at) {
        onSurface.setRenderHint(QPainter::Antialiasing);
        drawSurface(onSurface, at, look, palette, accent);
    });
}

void drawSurfaceKept(QPainter& painter, const QRectF& card, const CollectionPresenter::CardLook& look,
                     const QPalette& palette, const QColor& accent)
{
    if (const QImage* surface = keptSurface(painter, card, look, palette, accent))
        painter.drawImage(card.topLeft() - QPointF(surfaceMargin, surfaceMargin), *surface);
    else
        drawSurface(painter, card, look, palette, accent);
}

} // namespace

Geometry geometry(const QRectF& card, const Bookmark& bookmark, const CollectionPresenter::CardLook& look)
{
    Q_UNUSED(bookmark);
    Geometry g;
    g.card = card;
    const QRectF inner = card.adjusted(padding, padding, -padding, -padding);
    g.favicon = QRectF(inner.topLeft(), QSizeF(faviconSize, faviconSize));
    g.check = QRectF(card.right() - 10 - checkSide, card.top() + 10, checkSide, checkSide);
    qreal right = inner.right();
    // The check mark of a selected card keeps its corner to itself: the star and tags move left of it.
    if (look.selected())
        right = std::min(right, g.check.left() - 6);
    if (look.showsStar) {
        g.star = QRectF(right - starSide, inner.top(), starSide, starSide);
        right = g.star.left() - 8;
    }
    if (!look.chipTags.isEmpty()) {
        const qreal left = g.favicon.right() + 8;
        const TagRow row = tagRow(look, std::max<qreal>(0, right - left));
        const qreal width = row.width();
        const qreal top = inner.top() + (starSide - row.height) / 2;
        g.tags = QRectF(right - std::max<qreal>(0, width), top, std::max<qreal>(0, width), row.height);
        qreal x = g.tags.left();
        for (const qreal chip : row.chips) {
            g.tagChips.append(QRectF(x, top, chip, row.height));
            x += chip + tagSpacing;
        }
        g.moreCount = row.more;
        if (row.more > 0)
            g.more = QRectF(x, top, row.moreWidth, row.height);
    }
    const QFontMetricsF titleMetrics(titleFont());
    g.title = QRectF(inner.left(), g.favicon.bottom() + 10, inner.width(), 2 * titleMetrics.lineSpacing());
    const QFontMetricsF caption(Look::font(Look::caption));
    const qreal rowHeight = std::max<qreal>(caption.height(), 16);
    const qreal rowTop = inner.bottom() - rowHeight;
    qreal x = inner.left();
    if (look.brokenBadge) {
        g.badge = QRectF(x, rowTop, 12, rowHeight);
        x = g.badge.right() + 6;
    }
    // The site text never takes more than the card's width.
    const QString siteShown = BoundedText::cut(look.siteText, BoundedText::charactersFor(inner.width()));
    const qreal siteWidth = caption.horizontalAdvance(siteShown) + 1;
    qreal siteRight = inner.right();
    if (look.chip) {
        // The chip yields space first: the site text takes what it needs, leaving the chip at least
        // its least width (a few characters of its name); the chip takes the rest, up to its whole
        // name. Where the site text would keep less than a few characters itself, the chip gives way.
        constexpr qreal gap = 4;
        const qreal chip = ChipPainter::categorySize(look.chip->name, true).width();
        const qreal chipLeast = ChipPainter::categoryLeastWidth(look.chip->name, true);
        const qreal siteLeast =
            std::min(siteWidth, caption.horizontalAdvance(BoundedText::cut(look.siteText, 4)) + 1);
        const qreal room = std::max<qreal>(0, inner.right() - x - gap);
        if (room - chipLeast >= siteLeast) {
            const qreal site = std::min(siteWidth, room - chipLeast);
            const qreal chipWidth = std::min(chip, room - site);
            const qreal chipHeight = ChipPainter::categorySize(look.chip->name, true).height();
            g.chip = QRectF(inner.right() - chipWidth, rowTop + (rowHeight - chipHeight) / 2, chipWidth,
                            chipHeight);
            siteRight = g.chip.left() - gap;
        }
    }
    g.site = QRectF(x, rowTop, std::max<qreal>(0, std::min(siteRight - x, siteWidth)), rowHeight);
    return g;
}

QList<QColor> surfaces(const CollectionPresenter::CardLook& look, const QPalette& palette)
{
    return Look::cardSurfaces(look.tint, palette);
}

QColor siteInk(const CollectionPresenter::CardLook& look, const QPalette& palette)
{
    if (!look.siteInRed)
        return Look::secondaryText(palette);
    return Palette::readableOn(Palette::red(), surfaces(look, palette));
}

namespace {

// Everything a card not under the pointer is drawn from: the same key, the same pixels.
struct CardKey {
    QSize size;
    int ratio = 1;
    QString title;
    CollectionPresenter::CardLook look;
    qint64 icon = 0; // QImage::cacheKey(); 0: none
    qint64 palette = 0, applicationPalette = 0;
    QRgba64 accent;
    QFont font; // the application's, which every text of the card is drawn in
    friend bool operator==(const CardKey&, const CardKey&) = default;
};

size_t qHash(const CardKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.size.width(), key.size.height(), key.ratio, key.title, key.look.siteText,
                      int(key.look.overlay), key.look.tint.rgba(), key.icon, key.palette);
}

void paintDrawn(QPainter& painter, const QRectF& card, const Bookmark& bookmark,
                const CollectionPresenter::CardLook& look, bool hovering, const std::optional<QImage>& icon,
                const QPalette& palette, const QColor& accent);

// The cards drawn lately, whole, by everything they are drawn from: a card the window repaints
// unchanged (the organizing card shown over it, a search that keeps it in view, a row scrolled
// back) is copied instead of drawn again. None where a card cannot be kept pixel for pixel.
const QImage* keptCard(const QPainter& painter, const QRectF& card, const Bookmark& bookmark,
                       const CollectionPresenter::CardLook& look, const std::optional<QImage>& icon,
                       const QPalette& palette, const QColor& accent)
{
    const std::optional<int> ratio = Look::wholePixelScale(painter, card);
    if (!ratio)
        return nullptr;
    // About 125 KB a card (four times that on a 2× screen): a few window-fulls.
    static QCache<CardKey, QImage> kept(16 * 1024);
    const CardKey key{card.size().toSize(),
                      *ratio,
                      bookmark.displayTitle(),
                      look,
                      icon ? icon->cacheKey() : 0,
                      palette.cacheKey(),
                      QGuiApplication::palette().cacheKey(),
                      accent.rgba64(),
                      QGuiApplication::font()};
    return keptImage(kept, key, *ratio, [&](QPainter& onImage, const QRectF& at) {
        paintDrawn(onImage, at, bookmark, look, false, icon, palette, accent);
    });
}

} // namespace

void paint(QPainter& painter, const QRectF& card, const Bookmark& bookmark,
           const CollectionPresenter::CardLook& look, bool hovering, const std::optional<QImage>& icon,
           const QPalette& palette, const QColor& accent)
{
    const QImage* kept = hovering ? nullptr : keptCard(painter, card, bookmark, look, icon, palette, accent);
    if (kept)
        painter.drawImage(card.topLeft() - QPointF(surfaceMargin, surfaceMargin), *kept);
    else
        paintDrawn(painter, card, bookmark, look, hovering, icon, palette, accent);
    drawOuterFocusRing(painter, card, look, palette, hovering);
}

namespace {

void paintDrawn(QPainter& painter, const QRectF& card, const Bookmark& bookmark,
                const CollectionPresenter::CardLook& look, bool hovering, const std::optional<QImage>& icon,
                const QPalette& palette, const QColor& accent)
{
    const Geometry g = geometry(card, bookmark, look);
    painter.save();
    prepare(painter, card, hovering);
    drawSurfaceKept(painter, card, look, palette, accent);

    FaviconPainter::paint(painter, g.favicon, bookmark.host(), icon);

    // What the chips sit on: the card's tint over its glass, wherever the card lies.
    const QList<QColor> under = surfaces(look, palette);
    for (qsizetype i = 0; i < g.tagChips.size(); ++i)
        ChipPainter::paintTag(painter, g.tagChips[i].topLeft(), look.chipTags[i], std::nullopt, true, false,
                              accent, Look::secondaryText(palette), under, g.tagChips[i].width());
    if (g.moreCount > 0) {
        painter.setFont(moreTagsFont());
        painter.setPen(Look::secondaryText(palette));
        painter.drawText(g.more, Qt::AlignLeft | Qt::AlignVCenter, moreText(g.moreCount));
    }
    if (!g.star.isEmpty()) {
        SymbolFont::draw(painter, g.star,
                         look.starFilled ? QStringLiteral("star.fill") : QStringLiteral("star"),
                         look.starFilled ? Palette::yellow() : Look::secondaryText(palette), starSide);
    }

    painter.setPen(palette.color(QPalette::WindowText));
    drawTitle(painter, g.title, bookmark.displayTitle());

    if (!g.badge.isEmpty())
        SymbolFont::draw(painter, g.badge, QStringLiteral("exclamationmark.triangle.fill"), Palette::red(),
                         11);
    const QFont caption = Look::font(Look::caption);
    painter.setFont(caption);
    painter.setPen(siteInk(look, palette));
    painter.drawText(g.site, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     BoundedText::elided(look.siteText, QFontMetricsF(caption), g.site.width()));
    if (look.chip && !g.chip.isEmpty())
        ChipPainter::paintCategory(painter, g.chip, look.chip->name, look.chip->symbol,
                                   Palette::color(look.chip->colorIndex), true, under);

    if (look.selected()) {
        // "checkmark.circle.fill": a white check mark on an accent-coloured circle.
        painter.setPen(Qt::NoPen);
        painter.setBrush(accent);
        painter.drawEllipse(g.check);
        const QRectF c = g.check;
        QPainterPath mark;
        mark.moveTo(c.left() + c.width() * 0.28, c.top() + c.height() * 0.52);
        mark.lineTo(c.left() + c.width() * 0.44, c.top() + c.height() * 0.68);
        mark.lineTo(c.left() + c.width() * 0.73, c.top() + c.height() * 0.34);
        painter.setPen(QPen(Qt::white, c.width() * 0.12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(mark);
    }
    painter.restore();
}

} // namespace

void paintSurface(QPainter& painter, const QRect& card, const CollectionPresenter::CardLook& look,
                  const QPalette& palette, const QColor& accent, const QRegion& within)
{
    painter.save();
    prepare(painter, card, false);
    if (const QImage* surface = keptSurface(painter, card, look, palette, accent)) {
        // Piece by piece: a draw clipped to a region of many pieces reads the whole image.
        const QRect drawn = card.adjusted(-surfaceMargin, -surfaceMargin, surfaceMargin, shadowRoom);
        const qreal ratio = surface->devicePixelRatio();
        for (const QRect& piece : within& drawn) {
            const QRectF from((piece.topLeft() - drawn.topLeft()) * ratio, piece.size() * ratio);
            painter.drawImage(QRectF(piece), *surface, from);
        }
    } else {
        painter.setClipRegion(within, Qt::IntersectClip);
        drawSurface(painter, card, look, palette, accent);
    }
    painter.setClipRegion(within, Qt::IntersectClip);
    drawOuterFocusRing(painter, card, look, palette, false);
    painter.restore();
}

Part hit(const Geometry& g, const QPointF& point)
{
    if (!Look::roundedRect(g.card, radius).contains(point))
        return Part::none;
    if (!g.star.isEmpty() && g.star.adjusted(-3, -3, 3, 3).contains(point))
        return Part::star;
    if (!g.tags.isEmpty() && g.tags.contains(point))
        return Part::tags;
    if (!g.badge.isEmpty() && g.badge.contains(point))
        return Part::badge;
    if (g.site.contains(point))
        return Part::site;
    return Part::card;
}

QImage dragImage(const QString& title, const QPalette& palette, qreal ratio)
{
    const QFont font = Look::font(Look::body);
    const QFontMetricsF metrics(font);
    const QString text = BoundedText::elided(title, metrics, 320);
    const QSizeF size(8 + 16 + 6 + metrics.horizontalAdvance(text) + 8,
                      8 + std::max<qreal>(16, metrics.height()) + 8);
    QImage image((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF rect(QPointF(0, 0), size);
    Look::fillGlass(painter, Look::roundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), size.height() / 2),
                    palette);
    SymbolFont::draw(painter, QRectF(8, (size.height() - 16) / 2, 16, 16), QStringLiteral("link"),
                     palette.color(QPalette::WindowText), 16);
    painter.setFont(font);
    painter.setPen(palette.color(QPalette::WindowText));
    painter.drawText(QRectF(30, 0, size.width() - 38, size.height()), Qt::AlignVCenter | Qt::AlignLeft, text);
    return image;
}

} // namespace CardPainter
