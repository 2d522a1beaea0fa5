/*
 * Feeds the sidebar's presenter functions hand-made counts, flags, bookmarks and categories, and
 * compares the rows, labels and enabled states they return; no widget is built here. Where the
 * result depends on the time or on number formatting, the test passes in its own moment or a US
 * English locale, so the expected strings don't change with the machine's clock or language. The
 * tests share no state and can run in any order. Their edge cases sit on either side of a
 * threshold, such as 20 and 21 bookmarks or 134 and 135, so changing a limit means changing the
 * numbers here.
 */
#include "ui/library/SidebarPresenter.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace SidebarPresenter;

namespace {

// Keeps the rows' order, so comparing the result with a list of titles also checks the sequence in
// the sidebar.
QStringList titles(const QList<LibraryRow>& rows)
{
    QStringList result;
    for (const LibraryRow& row : rows)
        result.append(row.title);
    return result;
}

// The parse result is dereferenced unchecked, so the address must be valid. The id is the one a
// new Bookmark gets, and the drop test relies on these ids being different.
Bookmark bookmark(const QString& address)
{
    Bookmark result;
    result.url = *URL::fromString(address);
    return result;
}

} // namespace

TEST(SidebarPresenterTest, LibraryRowsFollowCountsCategoriesAndLinkChecks)
{
    struct Case {
        qsizetype unsorted, broken;
        bool hasCategories, checking;
        QStringList expected;
    };
    // These three rows are expected in every case, even with no count of their own; the optional
    // ones follow them.
    const QStringList base{QStringLiteral("All Bookmarks"), QStringLiteral("Favorites"),
                           QStringLiteral("Recent")};
    // In the fifth case there are 2 broken links, but a check is running, so "Checking" stands in
    // for "Broken Links". The last case shows that "Checking" needs neither broken links nor
    // categories.
    const Case cases[] = {
        {0, 0, true, false, base},
        {3, 0, true, false, base + QStringList{QStringLiteral("Unsorted")}},
        {3, 0, false, false, base}, // no categories: no Unsorted row
        {0, 2, true, false, base + QStringList{QStringLiteral("Broken Links")}},
        {1, 2, true, true, base + QStringList{QStringLiteral("Unsorted"), QStringLiteral("Checking")}},
        {0, 0, false, true, base + QStringList{QStringLiteral("Checking")}},
    };
    for (const Case& c : cases) {
        // Favorites and Recent are left out on purpose: the check of the second row's count
        // depends on it.
        QHash<SidebarItem, qsizetype> counts{{SidebarItem::unsorted(), c.unsorted},
                                             {SidebarItem::broken(), c.broken},
                                             {SidebarItem::all(), 9}};
        const QList<LibraryRow> rows = libraryRows(counts, c.hasCategories, c.checking);
        EXPECT_EQ(titles(rows), c.expected) << c.unsorted << c.broken << c.hasCategories << c.checking;
        EXPECT_EQ(rows[0].count, 9);
        EXPECT_EQ(rows[1].count, 0); // absent counts read 0 and still show
        // The "Checking" row comes last and carries no sidebar item, so code that reads a row's
        // item must allow for none.
        if (c.checking) {
            EXPECT_FALSE(rows.last().item.has_value());
        }
    }
}

TEST(SidebarPresenterTest, SectionsShowOnlyWithTagsAndSeveralBrowsers)
{
    EXPECT_FALSE(showsTags({}));
    EXPECT_TRUE(showsTags({QStringLiteral("a")}));
    // One browser is not enough for the section, while a single tag is enough for the tags.
    EXPECT_FALSE(showsBrowsers({BrowserKind::allCases()[0]}));
    EXPECT_TRUE(showsBrowsers({BrowserKind::allCases()[0], BrowserKind::allCases()[1]}));
}

TEST(SidebarPresenterTest, DropsMatchExactAddressesAndCarryTheSelection)
{
    const QList<Bookmark> library{bookmark(QStringLiteral("https://a.example/")),
                                  bookmark(QStringLiteral("https://b.example/x")),
                                  bookmark(QStringLiteral("https://c.example/"))};
    // Matching is by the exact address: the same one with a slash added at its end is refused
    // below.
    const QUrl b(QStringLiteral("https://b.example/x"));
    // Not in the library: refused.
    EXPECT_FALSE(resolveDrop(library, {QUrl(QStringLiteral("https://b.example/x/"))}, {}));
    // A drop without addresses gives no result either, rather than a result with an empty id list.
    EXPECT_FALSE(resolveDrop(library, {}, {}));
    // An unselected bookmark moves alone; the selection stays.
    auto drop = resolveDrop(library, {b}, {library[0].id, library[2].id});
    ASSERT_TRUE(drop);
    EXPECT_EQ(drop->ids, QList<QUuid>{library[1].id});
    EXPECT_FALSE(drop->clearsSelection);
    // A selected one carries the whole selection, in library order.
    drop = resolveDrop(library, {b}, {library[2].id, library[1].id});
    ASSERT_TRUE(drop);
    EXPECT_EQ(drop->ids, (QList<QUuid>{library[1].id, library[2].id}));
    EXPECT_TRUE(drop->clearsSelection);
}

TEST(SidebarPresenterTest, CategoryMenuEntries)
{
    // The names are set in list order, and the merge targets must keep that order while leaving
    // out the category the menu belongs to.
    BookmarkCategory one, two, three;
    one.name = QStringLiteral("One");
    one.colorIndex = 4;
    two.name = QStringLiteral("Two");
    three.name = QStringLiteral("Three");
    const QList<BookmarkCategory> all{one, two, three};
    // The count for "Open All" is looked up under the category's own sidebar item.
    CategoryMenu menu = categoryMenu(one, all, {{SidebarItem::category(one.id), 21}});
    ASSERT_EQ(menu.colorLabels.size(), 12);
    EXPECT_EQ(menu.colorLabels.first(), QStringLiteral("Color 1"));
    EXPECT_EQ(menu.colorLabels.last(), QStringLiteral("Color 12"));
    // Labels count from 1, but this is the category's colorIndex passed on unchanged.
    EXPECT_EQ(menu.checkedColor, 4);
    EXPECT_EQ(menu.openAllLabel, QStringLiteral("Open All 21 in Browser"));
    EXPECT_TRUE(menu.openAllEnabled);
    ASSERT_EQ(menu.mergeTargets.size(), 2);
    EXPECT_EQ(menu.mergeTargets[0].id, two.id);
    EXPECT_EQ(menu.mergeTargets[1].id, three.id);

    // With no count given, the number reads 0, which turns off both opening and copying. As the
    // only category, it has nothing to merge into.
    menu = categoryMenu(two, {two}, {});
    EXPECT_EQ(menu.openAllLabel, QStringLiteral("Open All 0 in Browser"));
    EXPECT_FALSE(menu.openAllEnabled);
    EXPECT_FALSE(menu.copyEnabled);
    EXPECT_TRUE(menu.mergeTargets.isEmpty());

    // Up to 20 bookmarks open without a question; 21 is the first number that asks.
    EXPECT_FALSE(opensAllWithConfirmation(20));
    EXPECT_TRUE(opensAllWithConfirmation(21));
    EXPECT_EQ(confirmOpenAllMessage(25, QStringLiteral("News")),
              QStringLiteral("Open 25 bookmarks from News?"));
    EXPECT_EQ(confirmOpenAllButton(25), QStringLiteral("Open 25 Tabs"));
}

TEST(SidebarPresenterTest, StatusCardBadgeAndButtons)
{
    const QDateTime now(QDate(2026, 3, 7), QTime(12, 0), Qt::UTC);
    // The model's badge needs both the automatic preference and a true flag; either one missing
    // gives the built-in rules.
    EXPECT_EQ(engineBadge(EnginePreference::builtIn, true).text, QStringLiteral("Built-in rules"));
    EXPECT_EQ(engineBadge(EnginePreference::automatic, false).text, QStringLiteral("Built-in rules"));
    EXPECT_EQ(engineBadge(EnginePreference::automatic, true).text, QStringLiteral("Apple Intelligence"));
    EXPECT_EQ(engineBadge(EnginePreference::automatic, true).symbol, QStringLiteral("apple.intelligence"));

    // Fixes the thousands separator as a comma, which "1,234" and "1,200/3,400" below rely on.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // A new library: only the prominent Organize button, whatever is unsorted.
    StatusCard card =
        statusCard(EnginePreference::automatic, false, std::nullopt, now, 40, false, false, english);
    // The 40 unsorted bookmarks are ignored because the first of the two flags before the locale,
    // whether there are categories, is false.
    EXPECT_FALSE(card.sortLabel);
    EXPECT_FALSE(card.lastRun);
    EXPECT_EQ(card.organizeLabel, QStringLiteral("Organize"));
    EXPECT_TRUE(card.organizeProminent);
    // Categories and new bookmarks: Sort is the prominent one.
    card = statusCard(EnginePreference::automatic, false, now.addDays(-1), now, 1234, true, false, english);
    EXPECT_EQ(card.sortLabel, QStringLiteral("Sort 1,234 New"));
    EXPECT_EQ(card.organizeLabel, QStringLiteral("Re-organize…"));
    EXPECT_FALSE(card.organizeProminent);
    EXPECT_EQ(card.lastRun, QStringLiteral("Organized yesterday"));
    // During a run: no Sort button, Organize disabled.
    card = statusCard(EnginePreference::automatic, false, std::nullopt, now, 5, true, true, english);
    // There are 5 unsorted bookmarks and there are categories, so it is the second flag, a run in
    // progress, that removes the button.
    EXPECT_FALSE(card.sortLabel);
    EXPECT_FALSE(card.organizeEnabled);
    EXPECT_EQ(linkCheckProgressText(1200, 3400, english), QStringLiteral("1,200/3,400"));
}

TEST(SidebarPresenterTest, RelativeDates)
{
    const QDateTime now = QDateTime(QDate(2026, 3, 7), QTime(12, 0)); // local time
    // Each case is an offset from the same moment, so the steps between units can be read off: 20
    // seconds is still "now", 60 seconds is a minute, 14 days are counted in weeks and 400 days as
    // one year. The last case lies in the future and takes the "in …" form.
    const std::pair<QDateTime, QString> cases[] = {
        {now.addSecs(-20), QStringLiteral("now")},
        {now.addSecs(-60), QStringLiteral("1 minute ago")},
        {now.addSecs(-5 * 60), QStringLiteral("5 minutes ago")},
        {now.addSecs(-3 * 3600), QStringLiteral("3 hours ago")},
        {now.addDays(-1), QStringLiteral("yesterday")},
        {now.addDays(-3), QStringLiteral("3 days ago")},
        {now.addDays(-14), QStringLiteral("2 weeks ago")},
        {now.addDays(-400), QStringLiteral("1 year ago")},
        {now.addSecs(2 * 3600), QStringLiteral("in 2 hours")},
    };
    for (const auto& [date, text] : cases)
        EXPECT_EQ(relativeDate(date, now), text);
}

TEST(SidebarPresenterTest, SheetTextRules)
{
    EXPECT_EQ(trimHorizontal(QStringLiteral(" \tName \t")), QStringLiteral("Name"));
    EXPECT_EQ(trimHorizontal(QStringLiteral("\nName\n")), QStringLiteral("\nName\n")); // newlines stay
    // A name of nothing but spaces can't be confirmed; spaces around a letter don't matter.
    EXPECT_FALSE(canConfirm(QStringLiteral("   ")));
    EXPECT_TRUE(canConfirm(QStringLiteral(" a ")));

    BookmarkCategory original;
    original.name = QStringLiteral("Old");
    original.symbol = QStringLiteral("globe");
    original.colorIndex = 5;
    // Stands in for the check of symbol names and accepts only "star", so even the original's
    // "globe" would fail it. That shows the old symbol is kept without being checked again.
    auto valid = [](const QString& s) { return s == QStringLiteral("star"); };
    // The summary loses the newlines around it as well as the spaces, unlike text that goes
    // through trimHorizontal.
    BookmarkCategory edited = editedCategory(original, QStringLiteral("  New  "), QStringLiteral("nonsense"),
                                             QStringLiteral("\n\n About \n\n"), valid);
    // The id must survive the edit, since it is what identifies the category elsewhere, as in its
    // sidebar item.
    EXPECT_EQ(edited.id, original.id);
    EXPECT_EQ(edited.name, QStringLiteral("New"));
    EXPECT_EQ(edited.symbol, QStringLiteral("globe")); // unknown symbol: the old one stays
    EXPECT_EQ(edited.summary, QStringLiteral("About"));
    EXPECT_EQ(edited.colorIndex, 5);
    EXPECT_EQ(editedCategory(original, QStringLiteral("N"), QStringLiteral("star"), {}, valid).symbol,
              QStringLiteral("star"));
}

TEST(SidebarPresenterTest, ReorganizeQuestionEstimatesMinutes)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // The expected texts fit 90 bookmarks a minute, rounded, with at least 1 minute: 44 / 90 is
    // 0.49 and is raised to 1, 134 / 90 is 1.49 and gives 1, 135 / 90 is 1.5 and gives 2, and 900
    // / 90 is 10.
    const std::pair<int, QString> cases[] = {{44, QStringLiteral("about 1 minute.")},
                                             {134, QStringLiteral("about 1 minute.")},
                                             {135, QStringLiteral("about 2 minutes.")},
                                             {900, QStringLiteral("about 10 minutes.")}};
    for (const auto& [count, text] : cases) {
        QList<Bookmark> list(count);
        // This extra bookmark makes the 134 case telling: if it were counted, 135 would give
        // "about 2 minutes."
        list.append(Bookmark());
        list.last().isManuallyPlaced = true; // placed by hand: not refiled, not counted
        const ReorganizeQuestion question = reorganizeQuestion(list, true, english);
        EXPECT_EQ(question.message, QStringLiteral("Re-organize all %1 bookmarks?").arg(count));
        EXPECT_TRUE(question.details.contains(text)) << question.details.toStdString();
    }
    // The counts above are too small for a separator, so this one checks the grouping in the
    // message.
    EXPECT_EQ(reorganizeQuestion(QList<Bookmark>(1500), true, english).message,
              QStringLiteral("Re-organize all 1,500 bookmarks?"));
}

TEST(SidebarPresenterTest, TheRuleSorterIsAskedAboutWithoutADuration)
{
    // The rules file 60,000 bookmarks in well under a second; the model's pace would say 667 minutes.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const ReorganizeQuestion question = reorganizeQuestion(QList<Bookmark>(60000), false, english);
    EXPECT_EQ(question.message, QStringLiteral("Re-organize all 60,000 bookmarks?"));
    // Compared as a whole, so that a duration anywhere in the text would fail the test.
    EXPECT_EQ(question.details,
              QStringLiteral(
                  "Tidewell designs new categories from scratch and files everything again. Bookmarks you "
                  "placed by hand stay where they are, and you can restore the current arrangement "
                  "afterwards from the Library menu."));
    // The same list with the flag set does get an estimate: 60,000 / 90 is 666.7, rounded to 667.
    EXPECT_TRUE(
        reorganizeQuestion(QList<Bookmark>(60000), true, english).details.contains("about 667 minutes."));
}
