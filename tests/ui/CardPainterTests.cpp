/*
 * Paints cards into images and compares the pixels, to check that CardPainter's reuse of an
 * earlier drawing never shows outdated content. A Drawn holds the inputs of one paint call,
 * plainCard supplies the starting point, and drawn turns such a set into an image. The test
 * changes one aspect of a copy at a time and draws changed and plain cards alternately. Drawn
 * takes its default palette from QApplication.
 */
#include "ui/views/CardPainter.h"
#include "ui/views/CollectionPresenter.h"

#include "models/Bookmark.h"
#include "models/BookmarkCategory.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A plain value, so a test can copy it, change the copy and still draw the untouched one for
// comparison.
struct Drawn {
    Bookmark bookmark;
    CollectionPresenter::CardLook look;
    std::optional<QImage> icon;
    QPalette palette = QApplication::palette();
    QColor accent = Qt::blue;
};

// The image is 260 by 160 logical units and the card is 220 wide, which leaves a margin to move it
// in. With a ratio of 2 the image has 520 by 320 pixels, while the card keeps its logical position
// and size.
QImage drawn(const Drawn& card, const QPointF& at = QPointF(10, 10), qreal ratio = 1)
{
    QImage image(QSize(260, 160) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // A new QImage has undefined content. Without the fill, the pixels around the card could
    // differ between two equal drawings.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    CardPainter::paint(painter, QRectF(at, QSizeF(220, CardPainter::height)), card.bookmark, card.look, false,
                       card.icon, card.palette, card.accent);
    return image;
}

Drawn plainCard()
{
    Drawn card;
    card.bookmark.id = QUuid::createUuid();
    card.bookmark.url = *URL::fromString(QStringLiteral("https://tides.example.org/tables"));
    card.bookmark.title = QStringLiteral("Tide tables for the harbour");
    card.bookmark.tags = QStringList{QStringLiteral("sea"), QStringLiteral("later")};
    BookmarkCategory category;
    category.id = QUuid::createUuid();
    category.name = QStringLiteral("Travel");
    category.symbol = QStringLiteral("folder");
    category.colorIndex = 2;
    // Derived last, because the look is computed from the bookmark's address and tags. Later
    // changes to the bookmark do not reach it, which is why the test changes fields of the look
    // directly.
    card.look =
        CollectionPresenter::cardLook(card.bookmark, category, false, false, false, false, card.accent);
    return card;
}

} // namespace

// A card drawn again from the same things is copied from the last drawing; anything it is drawn
// from that changes draws it anew, never an older card.
TEST(CardPainterTest, ACardIsDrawnAgainWhenAnythingItShowsChanges)
{
    const Drawn plain = plainCard();
    QImage icon(16, 16, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::darkGreen);
    QPalette dark = plain.palette;
    dark.setColor(QPalette::Window, QColor(30, 30, 34));
    dark.setColor(QPalette::WindowText, Qt::white);
    // Each entry changes one input in place. The name is printed on failure and tells which input
    // the painter failed to take into account.
    const std::vector<std::pair<const char*, std::function<void(Drawn&)>>> changes{
        {"title", [](Drawn& c) { c.bookmark.title = QStringLiteral("Tide tables for the bay"); }},
        {"star",
         [](Drawn& c) {
             // The plain card shows no star, so filling it alone would be invisible; it has to be
             // shown as well.
             c.look.starFilled = !c.look.starFilled;
             c.look.showsStar = true;
         }},
        {"selected", [](Drawn& c) { c.look.overlay = CollectionPresenter::CardLook::Overlay::selected; }},
        {"category", [](Drawn& c) { c.look.chip->name = QStringLiteral("Sailing"); }},
        {"tags", [](Drawn& c) { c.look.chipTags = QStringList{QStringLiteral("harbour")}; }},
        {"site", [](Drawn& c) { c.look.siteText = QStringLiteral("harbour.example"); }},
        {"icon", [&icon](Drawn& c) { c.icon = icon; }},
        {"palette", [&dark](Drawn& c) { c.palette = dark; }},
        {"accent",
         [](Drawn& c) {
             c.accent = Qt::red;
             c.look.overlay = CollectionPresenter::CardLook::Overlay::focusRing;
         }},
    };
    // The reference for all later comparisons; it is drawn before any changed card.
    const QImage first = drawn(plain);
    for (const auto& [name, change] : changes) {
        // A fresh copy for each entry, so the changes do not add up and a difference belongs to
        // this entry alone.
        Drawn changed = plain;
        change(changed);
        const QImage other = drawn(changed);
        EXPECT_NE(other, first) << name;
        EXPECT_EQ(drawn(changed), other) << name; // copied, the same
        // Going back to the plain card after the changed one shows that the changed drawing is not
        // handed out in its place.
        EXPECT_EQ(drawn(plain), first) << name;
    }
    // Elsewhere and at twice the scale, the same card is the same pixels moved.
    const QImage moved = drawn(plain, QPointF(25, 14));
    // The card moved by (25-10, 14-4... that is, 14-10) = (15, 4). Cutting that much off leaves
    // 260-15 = 245 by 160-4 = 156 pixels, compared with the same area from the first image's
    // corner. Whole-pixel steps make an exact comparison possible.
    EXPECT_EQ(moved.copy(15, 4, 245, 156), first.copy(0, 0, 245, 156));
    const QImage doubled = drawn(plain, QPointF(10, 10), 2);
    // The cut-out has the same pixel size as the first image but covers only 130 by 80 logical
    // units. If it were equal, the drawing made for the single scale would have been reused
    // unscaled.
    EXPECT_NE(doubled.copy(0, 0, 260, 160), first);
    EXPECT_EQ(drawn(plain, QPointF(10, 10), 2), doubled);
}
