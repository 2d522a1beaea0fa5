/*
 * Computes card layouts at several widths and checks the rectangles and chip texts that come out,
 * without painting anything. A local Card runs the steps in order: it builds a bookmark, has
 * CollectionPresenter derive the look from it, and hands both to CardPainter for the geometry. The
 * tests compare that geometry with the card's padded inner area and with the whole sizes
 * ChipPainter reports. They also ask ChipPainter which text fits the width a chip was given, so
 * layout and text shortening are checked against each other.
 */
#include "ui/theme/Chips.h"
#include "ui/views/CardPainter.h"
#include "ui/views/CollectionPresenter.h"

#include "models/Bookmark.h"
#include "models/BookmarkCategory.h"

#include <gtest/gtest.h>

// The chips of a card at the widths a grid gives it: a chip that does not fit whole gives way (the
// last tag chip to "+N", the category chip to the site text) and none shows fewer than about four
// characters before its ellipsis.
namespace {

// The parse result is dereferenced unchecked, so the address passed in must be one that
// URL::fromString accepts.
Bookmark bookmarkWith(const QString& address, const QStringList& tags)
{
    Bookmark bookmark;
    bookmark.id = QUuid::createUuid();
    bookmark.url = *URL::fromString(address);
    bookmark.title = QStringLiteral("A page worth keeping");
    bookmark.tags = tags;
    return bookmark;
}

// Symbol and colour stay fixed because categorySize is asked by name alone; between the cases only
// the name differs.
BookmarkCategory categoryNamed(const QString& name)
{
    BookmarkCategory category;
    category.id = QUuid::createUuid();
    category.name = name;
    category.symbol = QStringLiteral("folder");
    category.colorIndex = 1;
    return category;
}

// Whether a chip's text is whole or keeps at least four characters, spaces aside, before its "…".
bool readable(const QString& shown, const QString& whole)
{
    // Whole text passes whatever its length, so a one-letter tag shown as "#a" is readable
    // although it has fewer than four characters.
    if (shown == whole)
        return true;
    if (!shown.endsWith(QChar(0x2026)))
        return false;
    // The kept part must be a true beginning of the whole text, so wrong or reordered text fails.
    // The leading "#" and spaces are not counted: "#inte…" keeps four letters and passes, while
    // "#int…" keeps three and fails.
    const QString kept = shown.chopped(1);
    return whole.startsWith(kept) &&
           std::count_if(kept.cbegin(), kept.cend(), [](QChar c) { return !c.isSpace() && c != u'#'; }) >= 4;
}

// One laid-out card with everything the checks need. The constructor body fills look and geometry
// after the bookmark exists, because each step reads the result of the one before.
struct Card {
    Bookmark bookmark;
    CollectionPresenter::CardLook look;
    CardPainter::Geometry geometry;
    QRectF inner;

    Card(const QString& address, const QStringList& tags, const std::optional<QString>& category, qreal width,
         bool favourite = false, bool selected = false)
        : bookmark(bookmarkWith(address, tags))
    {
        // This has to be set before cardLook runs, since the look takes the star from the
        // bookmark; set later, the star would get no room in the geometry.
        bookmark.isFavorite = favourite;
        const std::optional<BookmarkCategory> chip =
            category ? std::optional(categoryNamed(*category)) : std::nullopt;
        // Of the four flags only the selection varies here. Focus, hover and the Broken Links
        // section stay off, so a star appears only through the favourite flag.
        look = CollectionPresenter::cardLook(bookmark, chip, selected, false, false, false, Qt::blue);
        const QRectF rect(0, 0, width, CardPainter::height);
        geometry = CardPainter::geometry(rect, bookmark, look);
        // The padding is taken off all four sides: the left and top edges move by +padding, the
        // right and bottom ones by -padding. The tests use its right edge as the limit for the
        // card's content.
        inner = rect.adjusted(CardPainter::padding, CardPainter::padding, -CardPainter::padding,
                              -CardPainter::padding);
    }
};

} // namespace

// Covers each combination of five tag lists, six widths, favourite and selected, which makes 120
// cards. The checks state relations between rectangles rather than fixed positions, so they do not
// depend on the font's metrics.
TEST(CardChipsTest, TagChipsThatDoNotFitWholeGiveWayToTheCount)
{
    // The lists cover more tags than the two chips allowed, exactly two, several short ones, a
    // single tag too long for a narrow card, and a long tag between two one-letter ones.
    const QStringList tagLists[] = {
        {QStringLiteral("javascript"), QStringLiteral("typescript"), QStringLiteral("webdev")},
        {QStringLiteral("javascript"), QStringLiteral("typescript")},
        {QStringLiteral("read"), QStringLiteral("work"), QStringLiteral("later"), QStringLiteral("home")},
        {QStringLiteral("internationalization-and-localization")},
        {QStringLiteral("a"), QStringLiteral("internationalization-and-localization"), QStringLiteral("b")},
    };
    for (const QStringList& tags : tagLists) {
        for (const qreal width : {150, 180, 210, 240, 270, 300}) {
            for (const bool favourite : {false, true}) {
                for (const bool selected : {false, true}) {
                    SCOPED_TRACE(tags.join(u' ').toStdString() + " at " + std::to_string(int(width)) +
                                 (favourite ? ", favourite" : "") + (selected ? ", selected" : ""));
                    const Card card(QStringLiteral("https://developer.mozilla.org/"), tags, std::nullopt,
                                    width, favourite, selected);
                    const CardPainter::Geometry& g = card.geometry;
                    // A card with tags must have a tag row at each of these widths. Without one
                    // the comparisons below would be about an empty rectangle, so the test stops
                    // here.
                    ASSERT_FALSE(g.tags.isEmpty());
                    // Every tag counts once: as a chip or in "+N".
                    EXPECT_EQ(g.tagChips.size() + g.moreCount, tags.size());
                    EXPECT_LE(g.tagChips.size(), 2);
                    // The "+N" rectangle is present exactly when tags are left over. Three tags
                    // with two chips leave a count of 1; two tags with two chips leave 0 and no
                    // rectangle.
                    EXPECT_EQ(g.more.isEmpty(), g.moreCount == 0);
                    // The row keeps clear of the icon, the star and the check mark, and inside the card.
                    EXPECT_GE(g.tags.left(), g.favicon.right());
                    // The 0.01 here and below absorbs floating-point rounding in sums of widths;
                    // it is far less than a pixel.
                    EXPECT_LE(g.tags.right(), card.inner.right() + 0.01);
                    // The star is compared only when it is there, because the position of an empty
                    // rectangle says nothing about the space the tags may use.
                    if (!g.star.isEmpty()) {
                        EXPECT_LE(g.tags.right(), g.star.left());
                    }
                    if (selected) {
                        EXPECT_LE(g.tags.right(), g.check.left());
                    }
                    // The right edge reached so far. It starts at the row's left, each chip must
                    // begin at or after it, and then it moves to that chip's right edge. This
                    // proves both order and absence of overlap.
                    qreal x = g.tags.left();
                    for (qsizetype i = 0; i < g.tagChips.size(); ++i) {
                        const QRectF& chip = g.tagChips[i];
                        SCOPED_TRACE(tags[i].toStdString());
                        EXPECT_GE(chip.left(), x - 0.01);
                        EXPECT_LE(chip.right(), g.tags.right() + 0.01);
                        x = chip.right();
                        // The width the tag would need uncut, as the yardstick for this chip. When
                        // two chips are shown, both must reach it; otherwise the second should
                        // have gone into the count.
                        const QSize whole = ChipPainter::tagSize(tags[i], std::nullopt, true, false);
                        // Only a first chip standing alone may show less than its whole tag.
                        if (chip.width() < whole.width() - 0.01) {
                            EXPECT_EQ(g.tagChips.size(), 1);
                        }
                        // The shown text carries a "#", so the whole text to compare with needs
                        // one too. The chip's actual width is passed, which ties the text to the
                        // room the layout granted.
                        EXPECT_TRUE(readable(ChipPainter::tagShown(tags[i], true, chip.width()),
                                             QStringLiteral("#") + tags[i]))
                            << ChipPainter::tagShown(tags[i], true, chip.width()).toStdString();
                    }
                    if (!g.more.isEmpty()) {
                        // After the loop x is the right edge of the last chip, or the row's left
                        // edge if no chip was placed, so "+N" is checked in both situations.
                        EXPECT_GE(g.more.left(), x);
                        EXPECT_LE(g.more.right(), g.tags.right() + 0.01);
                    }
                }
            }
        }
    }
}

// Fixes the outcome at two widths, where the previous test would also accept a layout that shows
// one chip everywhere.
TEST(CardChipsTest, WideCardsShowBothTagChipsWhole)
{
    const QStringList tags = {QStringLiteral("javascript"), QStringLiteral("typescript"),
                              QStringLiteral("webdev")};
    const Card card(QStringLiteral("https://developer.mozilla.org/"), tags, std::nullopt, 300, true);
    // Stops the test if a chip is missing, because the loop below indexes chips 0 and 1.
    ASSERT_EQ(card.geometry.tagChips.size(), 2);
    EXPECT_EQ(card.geometry.moreCount, 1);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(card.geometry.tagChips[i].width(),
                  ChipPainter::tagSize(tags[i], std::nullopt, true, false).width());
    // A favourite's star takes its room: at the grid's narrowest column the second chip gives way.
    const Card narrow(QStringLiteral("https://developer.mozilla.org/"), tags, std::nullopt, 210, true);
    ASSERT_EQ(narrow.geometry.tagChips.size(), 1);
    // Three tags less the one chip leave two; the tag that lost its chip joins the one that was
    // already counted.
    EXPECT_EQ(narrow.geometry.moreCount, 2);
}

// Goes through five names and addresses at eight widths. Since a missing chip is allowed, two
// things are checked apart: that a wide card shows the name whole, and that one narrow card does
// have a chip.
TEST(CardChipsTest, TheCategoryChipYieldsToTheSiteButKeepsFourCharacters)
{
    struct Case {
        const char* category;
        const char* address;
    };
    // Long and short names meet long and short hosts. "New" has three letters, so no shortened
    // form of it can pass readable: its chip is either whole or absent.
    const Case cases[] = {
        {"Web Development", "https://developer.mozilla.org/en-US/docs/Web"},
        {"Newsletters & Long Reads", "https://www.theatlantic.com/"},
        {"New", "https://www.theatlantic.com/"},
        {"Productivity & Tools", "https://subdomain.of.a.rather-long-host-name.example.com/"},
        {"Personal Finance & Banking", "https://127.0.0.1:8080/"},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.category);
        const qreal whole = ChipPainter::categorySize(name, true).width();
        // Collected over the widths of one case. It catches a layout that shortens or drops the
        // chip even where there is plenty of room.
        bool shownWhole = false;
        for (const qreal width : {120, 150, 180, 210, 240, 270, 300, 500}) {
            SCOPED_TRACE(std::string(c.category) + " at " + std::to_string(int(width)));
            const Card card(QString::fromLatin1(c.address), {}, name, width);
            const CardPainter::Geometry& g = card.geometry;
            EXPECT_LE(g.site.right(), card.inner.right() + 0.01);
            // Without a chip only the limit on the site text applies. The check above must
            // therefore come before this line.
            if (g.chip.isEmpty())
                continue;
            EXPECT_LE(g.chip.right(), card.inner.right() + 0.01);
            EXPECT_LE(g.site.right(), g.chip.left());
            // The chip may shrink but never grows past its text, so spare room on a wide card is
            // not added to it.
            EXPECT_LE(g.chip.width(), whole + 0.01);
            const QString shown = ChipPainter::categoryShown(name, true, g.chip.width());
            EXPECT_TRUE(readable(shown, name)) << shown.toStdString();
            shownWhole = shownWhole || shown == name;
            // A chip cut short leaves no room unused: the site text reaches it.
            if (shown != name) {
                // The gap must lie between 3 and 5. A wider one would mean that the name was cut
                // although there was still room for more of it.
                EXPECT_NEAR(g.chip.left() - g.site.right(), 4, 1);
            }
        }
        EXPECT_TRUE(shownWhole) << c.category << ": whole on a wide card";
    }
    // On the narrowest cards of the grid a long name still shows more than its symbol.
    const Card card(QStringLiteral("https://developer.mozilla.org/"), {}, QStringLiteral("Web Development"),
                    210);
    // The loop skips cards without a chip, so it would pass even if the chip vanished at this
    // width; this check rules that out.
    EXPECT_FALSE(card.geometry.chip.isEmpty());
}
