/*
 * Checks the decisions behind the collection view as plain function calls, with no widget created.
 * Most functions are fed from tables of inputs and expected values: headers, count texts, empty
 * states, overlays, grid columns, key handling and clicks. The last test follows one bookmark
 * through several states and checks the look computed for each. Categories and bookmarks come from
 * ViewFixture, expected colours from Palette.
 */
#include "ViewFixture.h"
#include "ui/theme/Palette.h"
#include "ui/views/CollectionPresenter.h"

#include <gtest/gtest.h>

using namespace CollectionPresenter;

TEST(CollectionHeaderTest, EachSidebarItemHasItsHeader)
{
    // Colour indexes outside the palette wrap around in both directions: 14 is expected as colour
    // 2 and -1 as colour 11, which fits a cycle of twelve.
    BookmarkCategory empty = ViewFixture::category(QStringLiteral("Tools"), QStringLiteral("hammer"), 14);
    BookmarkCategory described = ViewFixture::category(QStringLiteral("Reading"), QStringLiteral("book"), -1,
                                                       QStringLiteral("Long reads."));
    const QList<BookmarkCategory> categories{empty, described};
    struct Case {
        std::optional<SidebarItem> item;
        Header header;
    };
    // No selected item reads the same as the All Bookmarks item. A category id that is not in the
    // list, as after a deletion, gets a neutral "Category" header instead of failing. A category
    // without a description has no text, and for a source the name and symbol come from the
    // browser kind itself.
    const Case cases[] = {
        {std::nullopt, {"All Bookmarks", "square.grid.2x2", Palette::accent(), std::nullopt}},
        {SidebarItem::all(), {"All Bookmarks", "square.grid.2x2", Palette::accent(), std::nullopt}},
        {SidebarItem::category(empty.id), {"Tools", "hammer", Palette::color(2), std::nullopt}},
        {SidebarItem::category(described.id),
         {"Reading", "book", Palette::color(11), QStringLiteral("Long reads.")}},
        {SidebarItem::category(QUuid::createUuid()), {"Category", "folder", Palette::accent(), std::nullopt}},
        {SidebarItem::source(BrowserKind::allCases()[0]),
         {BrowserKind::allCases()[0].displayName(), BrowserKind::allCases()[0].symbol(), Palette::accent(),
          "Everything imported from " + BrowserKind::allCases()[0].displayName() + "."}},
        {SidebarItem::tag("rust"),
         {"#rust", "tag", Palette::accent(),
          QStringLiteral("Bookmarks you tagged #rust. Search with #rust to find them from anywhere.")}},
        {SidebarItem::favorites(),
         {"Favorites", "star", Palette::yellow(), QStringLiteral("Star bookmarks to keep them here.")}},
        {SidebarItem::recent(),
         {"Recent", "clock", Palette::teal(),
          QStringLiteral("Your 50 newest bookmarks, plus anything you opened in the last 30 days.")}},
        {SidebarItem::unsorted(),
         {"Unsorted", "tray", Palette::gray(),
          QStringLiteral("Waiting for a home. Re-organize or drag them onto a category.")}},
        {SidebarItem::broken(),
         {"Broken Links", "exclamationmark.triangle", Palette::red(),
          QStringLiteral(
              "These pages are gone: the site answered \"not found\" or no longer exists. Select and delete "
              "them, or keep any you still want.")}},
    };
    // The expected title is printed on failure, since the rows have no names of their own.
    for (const Case& c : cases)
        EXPECT_EQ(header(c.item, categories), c.header) << c.header.title.toStdString();
}

TEST(CollectionHeaderTest, CountsAndTitles)
{
    // A fixed locale keeps the thousands separator in "1,234" independent of the machine's
    // settings.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(countText(1, english), "1 bookmark");
    EXPECT_EQ(countText(0, english), "0 bookmarks");
    EXPECT_EQ(countText(1234, english), "1,234 bookmarks");
    // Without a description the line is the count alone, with no separator left dangling at its
    // end.
    EXPECT_EQ(countLine(2, std::nullopt, english), "2 bookmarks");
    EXPECT_EQ(countLine(2, QStringLiteral("Tools."), english), "2 bookmarks · Tools.");
    // Only the header's title goes into the window title, so the colour and the description can
    // stay empty here.
    EXPECT_EQ(windowTitle({"Favorites", "star", {}, {}}, 1, english), "Favorites — 1 bookmark");
}

TEST(CollectionHeaderTest, EmptyStatesAndOverlays)
{
    // During a search the section's name does not matter: "Favorites" is passed in but appears
    // only in the text for a section that is really empty.
    EXPECT_EQ(emptyState(true, "Favorites"),
              (EmptyState{"No Matches", "magnifyingglass",
                          "Try a site name, a word from the title, or a category."}));
    EXPECT_EQ(emptyState(false, "Favorites"),
              (EmptyState{"Nothing in Favorites Yet", "sparkles",
                          "Bookmarks will show up here as you add and organize them."}));
    // A selection takes precedence over the broken links bar, although the section and its count
    // would call for that one. Without a selection the bar needs both the Broken Links section and
    // at least one bookmark.
    EXPECT_EQ(overlay(true, SidebarItem::broken(), 3), Overlay::selectionBar);
    EXPECT_EQ(overlay(false, SidebarItem::broken(), 3), Overlay::brokenLinksBar);
    EXPECT_EQ(overlay(false, SidebarItem::broken(), 0), Overlay::none);
    EXPECT_EQ(overlay(false, SidebarItem::all(), 3), Overlay::none);
}

TEST(GridColumnsTest, FollowTheWidth)
{
    // A view without any width still has one column, so row arithmetic has a usable number to work
    // with.
    EXPECT_EQ(columns(0), 1);
    // 433 and 434 are the two sides of the step to a second column, so a shift of the limit by a
    // single unit is noticed.
    EXPECT_EQ(columns(433), 1);
    EXPECT_EQ(columns(434), 2);
    EXPECT_EQ(columns(700), 3);
}

// An empty outcome means that the grid leaves the key to others. The expected index is the card
// that gets the focus or is acted on.
TEST(GridKeysTest, KeyTable)
{
    using K = KeyOutcome::Kind;
    struct Case {
        Key key;
        qsizetype n;
        std::optional<qsizetype> focus;
        KeyOutcome outcome;
    };
    // Index arithmetic at the edges, with three columns and indexes 0 to 6: down from 4 would be
    // 7, past the end, so the focus stays at 4, while down from 3 reaches 6. Up from 2 would be -1
    // and goes to 0, not back to 2. Right at 6 and left at 0 stay where they are. A focus of 9
    // among 7 cards is out of range, so an arrow starts again at 0.
    const Case cases[] = {
        // Nothing visible: every key passes on.
        {Key::up, 0, std::nullopt, {}},
        {Key::ret, 0, std::nullopt, {}},
        {Key::space, 0, 0, {}},
        // No focus: arrows focus the first card, Return and Space pass on.
        {Key::right, 7, std::nullopt, {K::focus, 0}},
        {Key::up, 7, std::nullopt, {K::focus, 0}},
        {Key::ret, 7, std::nullopt, {}},
        {Key::space, 7, std::nullopt, {}},
        // A focus no longer in the list counts as none.
        {Key::down, 7, 9, {K::focus, 0}},
        {Key::ret, 7, 2, {K::open, 2}},
        {Key::space, 7, 2, {K::toggleFavorite, 2}},
        {Key::right, 7, 6, {K::focus, 6}},
        {Key::left, 7, 0, {K::focus, 0}},
        // Three columns, seven cards.
        {Key::down, 7, 4, {K::focus, 4}},
        {Key::down, 7, 3, {K::focus, 6}},
        {Key::up, 7, 2, {K::focus, 0}},
        {Key::up, 7, 5, {K::focus, 2}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(handleKey(c.key, c.n, c.focus, 3), c.outcome) << int(c.key) << " n=" << c.n;
}

// The card that takes the place of the first that left, else the one before it.
TEST(GridKeysTest, FocusAfterRemoval)
{
    struct Case {
        const char* name;
        QString left; // one letter per card: x left, . stays
        std::optional<qsizetype> focus;
    };
    // The indexes refer to the list before the removal. In ".x.xx." the first card to leave is 1
    // and the next one that stays is 2. In ".xx.x" the search from 1 passes over 2 and ends at 3.
    // In "...xx" nothing stays after 3, so the card before it, 2, is taken. With nothing removed
    // or nothing remaining there is no answer.
    const Case cases[] = {
        {"one in the middle", QStringLiteral("..x.."), 3},
        {"the first", QStringLiteral("x...."), 1},
        {"the last", QStringLiteral("....x"), 3},
        {"the last two", QStringLiteral("...xx"), 2},
        {"several apart", QStringLiteral(".x.xx."), 2},
        {"a run, then the rest after it", QStringLiteral(".xx.x"), 3},
        {"nothing left", QStringLiteral("....."), std::nullopt},
        {"everything left", QStringLiteral("xxx"), std::nullopt},
        {"an empty list", QString(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The callback answers whether a card stays, not whether it leaves, hence the comparison
        // with unequal.
        EXPECT_EQ(focusAfterRemoval(c.left.size(), [&c](qsizetype i) { return c.left[i] != u'x'; }), c.focus);
    }
}

TEST(CardClickTest, ModifiersDecide)
{
    // The first flag wins when both modifiers are set. The third flag turns a click without
    // modifiers from opening into toggling.
    EXPECT_EQ(click(true, true, false), ClickAction::extendSelection);
    EXPECT_EQ(click(false, true, false), ClickAction::toggleSelection);
    EXPECT_EQ(click(false, false, false), ClickAction::open);
    EXPECT_EQ(click(false, false, true), ClickAction::toggleSelection);
}

TEST(CardLookTest, StatesAndContent)
{
    using O = CardLook::Overlay;
    Bookmark b = ViewFixture::bookmark(QStringLiteral("https://www.example.com/a"), QStringLiteral("A"));
    const QColor accent = Palette::accent();
    const BookmarkCategory c = ViewFixture::category(QStringLiteral("Dev"), QStringLiteral("tag"), 4);

    // The flags are, in order, selected, focused, hovered and shown in the Broken Links section.
    // With none set and no category, the colour comes from the host.
    CardLook plain = cardLook(b, std::nullopt, false, false, false, false, accent);
    EXPECT_EQ(plain.overlay, O::none);
    EXPECT_FALSE(plain.showsStar);
    EXPECT_EQ(plain.baseColor, Palette::hostColor("example.com"));
    EXPECT_EQ(plain.tint, Palette::withAlpha(Palette::hostColor("example.com"), 0.05));
    EXPECT_EQ(plain.siteText, "example.com");
    EXPECT_EQ(plain.accessibleLabel, "A, example.com");

    CardLook hovered = cardLook(b, c, false, true, true, false, accent);
    EXPECT_EQ(hovered.overlay, O::focusRing);
    // The star is offered on a card that is not a favourite, but as an outline; shown and filled
    // are separate states.
    EXPECT_TRUE(hovered.showsStar);
    EXPECT_FALSE(hovered.starFilled);
    // With a category, its colour replaces the host's as the base of the tint, and the tint is
    // stronger than the 0.05 of the card at rest.
    EXPECT_EQ(hovered.tint, Palette::withAlpha(Palette::color(4), 0.16));

    CardLook selected = cardLook(b, c, true, false, false, false, accent);
    EXPECT_EQ(selected.overlay, O::selected);
    // A selected card is tinted with the accent colour, whatever category it belongs to.
    EXPECT_EQ(selected.tint, Palette::withAlpha(accent, 0.28));
    // With the focus it stays selected and shows the focus ring too.
    const CardLook focusedSelected = cardLook(b, c, true, true, false, false, accent);
    EXPECT_EQ(focusedSelected.overlay, O::selectedFocusRing);
    EXPECT_TRUE(focusedSelected.selected());
    EXPECT_EQ(focusedSelected.tint, selected.tint);

    // The bookmark changes from here on. The looks above were computed before and keep their
    // values.
    b.isFavorite = true;
    b.tags = QStringList{"a", "b", "c", "d", "e"};
    b.linkCheck = LinkCheck{QDateTime(), true, QStringLiteral("Page not found (404)")};
    CardLook rich = cardLook(b, std::nullopt, false, false, false, true, accent);
    EXPECT_TRUE(rich.showsStar);
    EXPECT_TRUE(rich.starFilled);
    EXPECT_EQ(rich.chipTags, (QStringList{"a", "b"}));
    // Two of the five tags become chips and the other three are counted. The help text and the
    // accessible label still name all five, so nothing is lost by shortening.
    EXPECT_EQ(rich.moreTags, 3);
    EXPECT_EQ(rich.tagsHelp, "#a #b #c #d #e");
    // In the Broken Links section the reason takes the place of the host, which moves to the help
    // text so that the site can still be identified.
    EXPECT_EQ(rich.siteText, "Page not found (404)");
    EXPECT_TRUE(rich.siteInRed);
    EXPECT_EQ(rich.siteHelp, "example.com");
    EXPECT_EQ(rich.brokenBadge, QStringLiteral("Page not found (404)"));
    EXPECT_EQ(rich.accessibleLabel, "A, example.com, tagged a, b, c, d, e");

    // Outside the Broken Links section the host stays; without a reason there is no badge.
    EXPECT_EQ(cardLook(b, std::nullopt, false, false, false, false, accent).siteText, "example.com");
    // The link still counts as broken, only the explanation is gone. The text must then fall back
    // to the host rather than stay empty.
    b.linkCheck->reason.reset();
    CardLook noReason = cardLook(b, std::nullopt, false, false, false, true, accent);
    EXPECT_FALSE(noReason.brokenBadge);
    EXPECT_EQ(noReason.siteText, "example.com");

    // An international name reads in Unicode; its colour is still the host's.
    const Bookmark international =
        ViewFixture::bookmark(QStringLiteral("https://www.xn--bcher-kva.de/a"), QStringLiteral("B"));
    const CardLook read = cardLook(international, std::nullopt, false, false, false, false, accent);
    EXPECT_EQ(read.siteText, QString::fromUtf8("bücher.de"));
    EXPECT_EQ(read.siteHelp, QString::fromUtf8("bücher.de"));
    EXPECT_EQ(read.accessibleLabel, QString::fromUtf8("B, bücher.de"));
    // The colour is looked up with the encoded host, not the readable one; using the displayed
    // name could give the site another colour.
    EXPECT_EQ(read.baseColor, Palette::hostColor("xn--bcher-kva.de"));
}
