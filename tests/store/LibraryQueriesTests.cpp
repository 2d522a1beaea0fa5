/*
 * Exercises what the library store answers about its bookmarks: the visible list for a sidebar
 * item, sort order and search text, the counts and tags, the recent set, and the search records
 * behind a search. Most tests take a store from StoreFixture, fill it, set the selection, order or
 * text, and compare titles in order; the tests of the recent set call static functions on a plain
 * list with a given time instead. The cache tests query before and after a change, since a stale
 * answer can only show once an earlier one has been kept.
 */
#include "StoreTestSupport.h"
#include "support/SearchTesting.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Bookmark dates are counted back from this moment while the store reads the fixture's clock. If
// the two drifted apart, the 30-day limit for recently opened bookmarks would shift against the
// test data.
const QDateTime now(QDate(2025, 3, 7), QTime(14, 5, 9), Qt::UTC); // the fixture clock's time

// A day is a flat 86400 seconds, which is exact here because UTC has no daylight saving:
// daysAgo(2) is 14:05:09 on 5 March 2025.
QDateTime daysAgo(double days)
{
    return now.addSecs(static_cast<qint64>(-days * 86400));
}

// A template so that it takes both a QList and a VisibleList; anything that yields bookmarks in a
// range loop will do.
template <typename List> QStringList titles(const List& list)
{
    QStringList result;
    for (const Bookmark& b : list)
        result.append(b.title);
    return result;
}

// A small library touching every sidebar item.
struct QueryLibrary {
    BookmarkCategory work = makeCategory(QStringLiteral("Work"));
    BookmarkCategory home = makeCategory(QStringLiteral("Home"));
    // Held as Beta, Alpha, Gamma, Delta, which is neither name nor date order, so a result in
    // library order can be told from a sorted one. Tests reach into this list by position, so
    // adding a bookmark anywhere but at the end breaks them.
    QList<Bookmark> bookmarks;

    QueryLibrary()
    {
        Bookmark b = makeBookmark(QStringLiteral("https://b.example.com/"), QStringLiteral("Beta"));
        b.categoryID = work.id;
        b.isFavorite = true;
        // Three sources on one bookmark: it counts once under each browser, and as two folded
        // duplicates.
        b.sources = {BrowserKind::safari, BrowserKind::chrome, BrowserKind::firefox};
        b.dateAdded = daysAgo(100);
        b.tags = QStringList{QStringLiteral("work"), QStringLiteral("ideas")};
        Bookmark a = makeBookmark(QStringLiteral("https://a.example.com/"), QStringLiteral("Alpha"));
        a.categoryID = home.id;
        a.sources = {BrowserKind::chrome};
        a.dateAdded = daysAgo(5);
        a.linkCheck = LinkCheck{daysAgo(1), true, QStringLiteral("Not found")};
        Bookmark c = makeBookmark(QStringLiteral("https://c.example.com/"), QStringLiteral("Gamma"));
        // Gamma has no category and no date added, so it is the unsorted one and gets into the
        // recent set only by having been opened.
        c.lastOpened = daysAgo(2);
        c.openCount = 4;
        c.tags = QStringList{QStringLiteral("work")};
        // Checked and found working: the broken list must go by the result, not by the presence of
        // a check.
        c.linkCheck = LinkCheck{daysAgo(1), false, std::nullopt};
        Bookmark d = makeBookmark(QStringLiteral("https://d.example.com/"), QStringLiteral("Delta"));
        d.categoryID = work.id;
        d.dateAdded = daysAgo(50);
        bookmarks = {b, a, c, d};
    }

    // The bookmarks name the two categories by id, so both lists must come from the same
    // QueryLibrary.
    void fill(LibraryStore& store) const
    {
        store.setCategories({work, home});
        store.setBookmarks(bookmarks);
    }
};

} // namespace

TEST(LibraryQueries, TheVisibleListFollowsTheSidebarItem)
{
    StoreFixture fixture;
    auto store = fixture.makeStore(true);
    const QueryLibrary library;
    library.fill(*store);

    struct Case {
        // No item at all shows the whole library, just as the item for all does.
        std::optional<SidebarItem> item;
        SortOrder order;
        QStringList expected;
    };
    // In recency order the later of the date added and the last opening counts: Gamma 2 days,
    // Alpha 5, Delta 50, Beta 100. Tags are matched with case, so "Work" finds nothing where
    // "work" finds two.
    const Case cases[] = {
        {SidebarItem::all(), SortOrder::imported, {"Beta", "Alpha", "Gamma", "Delta"}},
        {std::nullopt, SortOrder::name, {"Alpha", "Beta", "Delta", "Gamma"}},
        {SidebarItem::favorites(), SortOrder::imported, {"Beta"}},
        // Recency order with the order as imported; other orders sort the same bookmarks.
        {SidebarItem::recent(), SortOrder::imported, {"Gamma", "Alpha", "Delta", "Beta"}},
        {SidebarItem::recent(), SortOrder::name, {"Alpha", "Beta", "Delta", "Gamma"}},
        {SidebarItem::unsorted(), SortOrder::imported, {"Gamma"}},
        {SidebarItem::broken(), SortOrder::imported, {"Alpha"}},
        {SidebarItem::category(library.work.id), SortOrder::newest, {"Delta", "Beta"}},
        {SidebarItem::source(BrowserKind::chrome), SortOrder::imported, {"Beta", "Alpha"}},
        {SidebarItem::tag(QStringLiteral("work")), SortOrder::mostOpened, {"Gamma", "Beta"}},
        {SidebarItem::tag(QStringLiteral("Work")), SortOrder::imported, {}},
    };
    for (const Case& c : cases) {
        // One store serves all cases, so each also checks that the list kept for the previous
        // selection and order is not handed out again.
        store->setSelection(c.item);
        store->setSortOrder(c.order);
        EXPECT_EQ(titles(store->visibleBookmarks()), c.expected) << rawValue(c.order).toStdString();
    }
}

TEST(LibraryQueries, SearchTextRanksAndIgnoresTheSortOrder)
{
    StoreFixture fixture;
    auto store = fixture.makeStore(true);
    QueryLibrary library;
    // Position 3 is Delta, which now shares the beginning "alpha" with another title.
    library.bookmarks[3].title = QStringLiteral("Alphabet soup");
    library.fill(*store);
    store->setSortOrder(SortOrder::name);

    // Spaces and tabs are trimmed away, which leaves no search, so the chosen sort order still
    // applies.
    store->setSearchText(QStringLiteral(" \t "));
    EXPECT_EQ(titles(store->visibleBookmarks()), QStringList({"Alpha", "Alphabet soup", "Beta", "Gamma"}));

    // "alpha" begins both titles; "Alpha" is broken but that changes nothing here; ties in library order.
    store->setSearchText(QStringLiteral("  alpha "));
    EXPECT_EQ(titles(store->visibleBookmarks()), QStringList({"Alpha", "Alphabet soup"}));
    store->setSortOrder(SortOrder::newest);
    EXPECT_EQ(titles(store->visibleBookmarks()), QStringList({"Alpha", "Alphabet soup"}));

    // A filter-only query keeps the narrowed list's order: library order, or recency under recent.
    store->setSearchText(QStringLiteral("#work"));
    EXPECT_EQ(titles(store->visibleBookmarks()), QStringList({"Beta", "Gamma"}));
    // Under recent, Gamma (opened 2 days ago) goes before Beta (added 100 days ago), the reverse
    // of library order.
    store->setSelection(SidebarItem::recent());
    EXPECT_EQ(titles(store->visibleBookmarks()), QStringList({"Gamma", "Beta"}));

    // A line break is not trimmed: the text is searched, and matches nothing.
    store->setSelection(SidebarItem::all());
    store->setSearchText(QStringLiteral(" \n "));
    EXPECT_TRUE(store->visibleBookmarks().isEmpty());
}

TEST(LibraryQueries, OpenCountsOfAnyValueGiveABonusFromNoneToTen)
{
    // A hand-edited file may hold any 64-bit count: a count below none gives no bonus, one above
    // ten the bonus of ten, whatever the words weigh and however the search is read.
    StoreFixture fixture;
    auto store = fixture.makeStore(true);
    const qint64 lowest = std::numeric_limits<qint64>::min(), highest = std::numeric_limits<qint64>::max();
    struct Entry {
        qint64 openCount;
        const char* title;
    };
    // The first word of each title names the bonus expected. Several counts would go wrong in 32
    // bits: -2147483660 would wrap to 2147483636 and earn ten, 4294967295 would become -1 and earn
    // none, and 2147483635 would overflow once a word's weight above 12 is added to it.
    const Entry entries[] = {{lowest, "Zero lowest"},
                             {-2147483660, "Zero below 32 bits"},
                             {3, "Three"},
                             {-1, "Zero minus one"},
                             {highest, "Ten highest"},
                             {4294967295, "Ten at 32 bits"},
                             {2147483647 - 12, "Ten near 31 bits"},
                             {lowest + 1, "Zero lowest but one"},
                             {11, "Ten eleven"},
                             {0, "Zero none"}};
    QList<Bookmark> bookmarks;
    for (const Entry& entry : entries) {
        // The shared beginning and the shared host make each query match all ten entries alike,
        // which leaves the bonus as the only difference in rank.
        Bookmark bookmark = makeBookmark(QStringLiteral("https://example.com/%1").arg(bookmarks.size()),
                                         QStringLiteral("Example page: ") + QLatin1String(entry.title));
        bookmark.openCount = entry.openCount;
        bookmarks.append(bookmark);
    }
    store->setBookmarks(bookmarks);
    // The four with a bonus of ten come first, then "Three", then the five without a bonus. Inside
    // each group the order is that of the library, so a count of -1 neither rises above nor sinks
    // below a count of 0.
    const QStringList expected{
        "Ten highest", "Ten at 32 bits",     "Ten near 31 bits", "Ten eleven",          "Three",
        "Zero lowest", "Zero below 32 bits", "Zero minus one",   "Zero lowest but one", "Zero none"};
    // All queries go through the same store, so a query may build on the result kept from the one
    // before. The order of the query list below therefore matters: "e" to "example" is the typing
    // case.
    auto ranked = [&](const QString& query) {
        store->setSearchText(query);
        QStringList result;
        for (const Bookmark& b : store->visibleBookmarks())
            result.append(b.title.mid(QStringLiteral("Example page: ").size()));
        return result;
    };
    // Typed a letter at a time (each search narrows the last), a word at once, a word found only
    // by the typo-tolerant reading, and a word with a filter.
    for (const QString& query :
         QStringList{"e", "ex", "exa", "exam", "example", "example page", "exmaple", "site:example page"})
        EXPECT_EQ(ranked(query), expected) << query.toStdString();
}

TEST(LibraryQueries, CachesFollowTheLibraryVersionAndTheCategories)
{
    StoreFixture fixture;
    auto store = fixture.makeStore(true);
    const QueryLibrary library;
    library.fill(*store);

    store->setSearchText(QStringLiteral("work"));
    // "Gamma" (11 + 4 opens) and "Beta" (11 + 3 as a favourite) carry the tag "work"; "Delta" is
    // in the category "Work" (5).
    EXPECT_EQ(titles(store->visibleBookmarks()), QStringList({"Gamma", "Beta", "Delta"}));
    const quint64 version = store->libraryVersion();
    // Only the address is kept, to see later whether the same object is still in use.
    const SearchRanker::Records* records = &store->searchRecords();

    // Renaming the category changes the result without a new library version.
    store->updateCategories(
        [](QList<BookmarkCategory>& categories) { categories[0].name = QStringLiteral("Job"); });
    // Delta matched through the category's name alone, so it drops out once that name is "Job".
    EXPECT_EQ(titles(store->visibleBookmarks()), QStringList({"Gamma", "Beta"}));
    EXPECT_EQ(store->libraryVersion(), version);
    EXPECT_EQ(&store->searchRecords(), records); // the records were not rebuilt

    // A change of any bookmark rebuilds what depends on the library.
    EXPECT_EQ(store->allCounts().value(SidebarItem::favorites()), 1);
    store->updateBookmarks([](QList<Bookmark>& bookmarks) {
        bookmarks[2].isFavorite = true;
        bookmarks[2].title = QStringLiteral("Work notes");
    });
    EXPECT_EQ(store->allCounts().value(SidebarItem::favorites()), 2);
    EXPECT_EQ(titles(store->visibleBookmarks()), QStringList({"Work notes", "Beta"}));

    // Records of bookmarks whose texts did not change are taken over, not rebuilt.
    store->updateBookmarks([](QList<Bookmark>& bookmarks) { bookmarks[1].openCount = 9; });
    // Bookmark 1 got a new open count and its record is still among the four taken over, because a
    // record depends on the texts only.
    EXPECT_EQ(store->searchRecords().reused(), 4);
    // The title is kept in lower case in the record.
    EXPECT_EQ(SearchRanker::RecordsTesting::find(store->searchRecords(), store->bookmarks()[2].id)->title(),
              QStringLiteral("work notes"));

    // A list handed out never changes afterwards.
    const VisibleList before = store->visibleBookmarks();
    store->updateBookmarks(
        [](QList<Bookmark>& bookmarks) { bookmarks[0].title = QStringLiteral("Work again"); });
    // Beta is called "Work again" in the store by now; the list handed out still shows the library
    // as it was when asked.
    EXPECT_EQ(titles(before), QStringList({"Work notes", "Beta"}));
}

// The windows query the store from the change signal itself: what they read there is the new
// library, never a cache of the one before.
TEST(LibraryQueries, TheChangeSignalSeesTheNewLibrary)
{
    StoreFixture fixture;
    auto store = fixture.makeStore(true);
    const QueryLibrary library;
    store->setCategories({library.work, library.home});
    // The two queries before the connection matter: they fill the caches with the answers for an
    // empty library, which the slot would see if the signal came before the caches were dropped.
    EXPECT_TRUE(store->visibleBookmarks().isEmpty()); // cached for the empty library
    EXPECT_EQ(store->allCounts().value(SidebarItem::all()), 0);

    // No size can be -1, so the checks below also fail if the slot never runs.
    qsizetype visible = -1;
    qsizetype counted = -1;
    // Sender and receiver live in the same thread, so the slot runs inside the call that changes
    // the library, and the values can be checked right after it.
    QObject::connect(store.get(), &LibraryStore::bookmarksChanged, store.get(), [&] {
        visible = store->visibleBookmarks().size();
        counted = store->allCounts().value(SidebarItem::all());
    });
    store->setBookmarks(library.bookmarks);
    EXPECT_EQ(visible, 4);
    EXPECT_EQ(counted, 4);
    // The slot itself filled the caches during the first change; this second one shows that those
    // are dropped as well.
    store->updateBookmarks([](QList<Bookmark>& bookmarks) { bookmarks.removeLast(); });
    EXPECT_EQ(visible, 3);
    EXPECT_EQ(counted, 3);
}

TEST(LibraryQueries, CountsTagsAndSources)
{
    StoreFixture fixture;
    auto store = fixture.makeStore(true);
    // These five items have an entry even at 0. The whole hash is compared, so a surplus entry
    // fails the test as much as a wrong count.
    QHash<SidebarItem, qsizetype> empty{{SidebarItem::all(), 0},
                                        {SidebarItem::favorites(), 0},
                                        {SidebarItem::recent(), 0},
                                        {SidebarItem::unsorted(), 0},
                                        {SidebarItem::broken(), 0}};
    EXPECT_EQ(store->allCounts(), empty);
    EXPECT_TRUE(store->allTags().isEmpty());

    QueryLibrary library;
    // Without category, date or opening, this one is counted as unsorted but not as recent.
    Bookmark none = makeBookmark(QStringLiteral("https://e.example.com/"), QStringLiteral("Epsilon"));
    none.tags = QStringList{QStringLiteral("\u00e9t\u00e9"), QStringLiteral("zoo"), QStringLiteral("Zoo")};
    library.bookmarks.append(none); // no sources at all
    library.fill(*store);
    // Recent is 4 of 5: Beta, Alpha and Delta have a date and Gamma was opened. Unsorted is Gamma
    // and Epsilon. "zoo" and "Zoo" stay two tags.
    const QHash<SidebarItem, qsizetype> expected{
        {SidebarItem::all(), 5},
        {SidebarItem::favorites(), 1},
        {SidebarItem::recent(), 4},
        {SidebarItem::unsorted(), 2},
        {SidebarItem::broken(), 1},
        {SidebarItem::category(library.work.id), 2},
        {SidebarItem::category(library.home.id), 1},
        {SidebarItem::source(BrowserKind::safari), 1},
        {SidebarItem::source(BrowserKind::chrome), 2},
        {SidebarItem::source(BrowserKind::firefox), 1},
        {SidebarItem::tag(QStringLiteral("work")), 2},
        {SidebarItem::tag(QStringLiteral("ideas")), 1},
        {SidebarItem::tag(QStringLiteral("\u00e9t\u00e9")), 1},
        {SidebarItem::tag(QStringLiteral("zoo")), 1},
        {SidebarItem::tag(QStringLiteral("Zoo")), 1},
    };
    EXPECT_EQ(store->allCounts(), expected);
    // The order is by character code, not by alphabet: capital Z comes before all small letters,
    // and the accented e after z.
    EXPECT_EQ(store->allTags(), QStringList({"Zoo", "ideas", "work", "zoo", "\u00e9t\u00e9"}));
    EXPECT_EQ(store->sourcesInLibrary(),
              QList<BrowserKind>({BrowserKind::safari, BrowserKind::chrome, BrowserKind::firefox}));
    // Each bookmark adds its sources beyond the first: Beta 3 - 1 = 2, Alpha 1 - 1 = 0. One
    // without sources must add 0, not -1, or the sum would fall below 2.
    EXPECT_EQ(store->duplicateCountFolded(), 2);

    // "ideas" was on Beta only and disappears, while "work" survives through Gamma.
    store->updateBookmarks([](QList<Bookmark>& bookmarks) {
        bookmarks[1].tags.reset();
        bookmarks[0].tags.reset();
    });
    EXPECT_EQ(store->allTags(), QStringList({"Zoo", "work", "zoo", "\u00e9t\u00e9"}));
}

TEST(LibraryQueries, TheRecentSetHoldsTheNewestAndTheRecentlyOpened)
{
    QList<Bookmark> library;
    // The dates lie 100 to 159 days back, so none of these is recent by age; only a place among
    // the newest brings one in.
    for (int i = 0; i < 60; ++i) {
        Bookmark b = makeBookmark(QStringLiteral("https://example.com/%1").arg(i), QString::number(i));
        b.dateAdded = daysAgo(100 + i); // "0" is the newest
        library.append(b);
    }
    const QTimeZone utc = QTimeZone::utc();
    // The list is captured by reference, so later calls see the changes made to it in between.
    auto recentTitles = [&](qsizetype newest) {
        return titles(LibraryStore::recent(library, newest, now, utc));
    };

    QStringList fifty;
    for (int i = 0; i < 50; ++i)
        fifty.append(QString::number(i));
    EXPECT_EQ(recentTitles(50), fifty);

    // 10 days is inside the 30-day limit and 31 is outside, so "55" joins the fifty newest and
    // "56" does not.
    library[55].lastOpened = daysAgo(10);
    library[56].lastOpened = daysAgo(31);
    // "55" leads because its opening 10 days ago is later than any date added.
    EXPECT_EQ(recentTitles(50), QStringList{"55"} + fifty);
    EXPECT_EQ(LibraryStore::recentCount(library, 50, now, utc), 51);

    Bookmark undated = makeBookmark(QStringLiteral("https://example.com/u"), QStringLiteral("u"));
    library.append(undated);
    // Neither dated nor opened, the new bookmark does not count, although it is in the library.
    EXPECT_EQ(LibraryStore::recentCount(library, 50, now, utc), 51);
    library.last().lastOpened = daysAgo(29);
    // Opened 29 days ago, "u" comes after "55" and before "0", which was added 100 days ago.
    EXPECT_EQ(recentTitles(50).mid(0, 2), QStringList({"55", "u"}));

    // Newest 0: only what was opened after the cutoff.
    EXPECT_EQ(recentTitles(0), QStringList({"55", "u"}));
    EXPECT_EQ(LibraryStore::recentCount(library, 0, now, utc), 2);
}

TEST(LibraryQueries, TheRecentCutoffCountsCalendarDays)
{
    // Daylight saving time begins on 10 March 2024 in New York: 30 calendar days before noon on
    // 20 March are 719 hours, not 720.
    const QTimeZone york("America/New_York");
    ASSERT_TRUE(york.isValid());
    // 30 calendar days back is noon on 19 February. The clock skips an hour in between, so the
    // span is 30 * 24 - 1 = 719 hours.
    const QDateTime noon(QDate(2024, 3, 20), QTime(12, 0), york);
    Bookmark opened = makeBookmark(QStringLiteral("https://example.com/"), QStringLiteral("opened"));
    // Half an hour before the cutoff. A limit of 720 plain hours would wrongly let this one in, at
    // 719.5 hours. It has no date added, so it cannot enter as one of the newest either.
    opened.lastOpened = noon.addSecs(-719 * 3600 - 1800);
    EXPECT_TRUE(LibraryStore::recent({opened}, 50, noon, york).isEmpty());
    opened.lastOpened = noon.addSecs(-719 * 3600 + 1800);
    EXPECT_EQ(LibraryStore::recent({opened}, 50, noon, york).size(), 1);
}

TEST(LibraryQueries, TheRecentCountMatchesTheRecentSetWhateverTheTies)
{
    // The fixed seed gives the same libraries on each run and platform, since the standard defines
    // this generator's output and the values are taken with % instead of a distribution.
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        QList<Bookmark> library;
        // From 0 to 89 bookmarks, so the empty library occurs too, and the limits below fall on
        // both sides of the size.
        const int size = static_cast<int>(random() % 90);
        for (int i = 0; i < size; ++i) {
            Bookmark b = makeBookmark(QStringLiteral("https://example.com/%1").arg(i), QString::number(i));
            if (random() % 6 != 0)
                b.dateAdded = daysAgo(static_cast<double>(random() % 8)); // many equal dates
            // Up to 59 days back, so openings land on both sides of the 30-day cutoff.
            if (random() % 4 == 0)
                b.lastOpened = daysAgo(static_cast<double>(random() % 60));
            library.append(b);
        }
        for (qsizetype newest : {0, 1, 5, 50, 100}) {
            const QList<Bookmark> set = LibraryStore::recent(library, newest, now, QTimeZone::utc());
            // The count has to agree with the set even where many equal dates meet at the last
            // place.
            EXPECT_EQ(LibraryStore::recentCount(library, newest, now, QTimeZone::utc()), set.size()) << round;
            // A bookmark can qualify twice, by its date and by its opening, and must still appear
            // once.
            QSet<QUuid> ids;
            for (const Bookmark& b : set)
                ids.insert(b.id);
            EXPECT_EQ(ids.size(), set.size()) << "no bookmark twice";
        }
    }
}

TEST(LibraryQueries, TiesAtTheLastPlaceGoToTheFirstInLibraryOrder)
{
    QList<Bookmark> library;
    for (const char* title : {"tied-1", "newer", "tied-2", "tied-3"}) {
        Bookmark b =
            makeBookmark(QStringLiteral("https://example.com/") + QLatin1String(title), QLatin1String(title));
        b.dateAdded = daysAgo(40);
        library.append(b);
    }
    library[1].dateAdded = daysAgo(39);
    // "newer" takes the first place and three tied bookmarks compete for the second; the one
    // earliest in the library gets it.
    EXPECT_EQ(titles(LibraryStore::recent(library, 2, now, QTimeZone::utc())),
              QStringList({"newer", "tied-1"}));
    // The count stops at 2 as well; counting all bookmarks as new as the last one taken would give
    // 4.
    EXPECT_EQ(LibraryStore::recentCount(library, 2, now, QTimeZone::utc()), 2);
    EXPECT_EQ(titles(LibraryStore::recent(library, 3, now, QTimeZone::utc())),
              QStringList({"newer", "tied-1", "tied-2"}));
}

TEST(LibraryQueries, AVisibleListPicksFromTheLibraryWithoutCopying)
{
    const QueryLibrary library;
    const VisibleList all(library.bookmarks);
    // The second argument lists library positions in the order to show: 3 is Delta, 0 is Beta.
    const VisibleList picked(library.bookmarks, {3, 0});
    EXPECT_EQ(all.size(), 4);
    EXPECT_EQ(titles(picked), QStringList({"Delta", "Beta"}));
    // Turns a row of the list back into the bookmark's place in the library.
    EXPECT_EQ(picked.libraryPosition(0), 3);
    EXPECT_EQ(picked.ids(), QList<QUuid>({library.bookmarks[3].id, library.bookmarks[0].id}));
    // Equality goes by the bookmarks shown, not by their positions, which are 0 and 1 in the copy
    // but 3 and 0 in the original.
    EXPECT_EQ(VisibleList(picked.toList()), picked);
    EXPECT_FALSE(picked == all);
    EXPECT_TRUE(VisibleList().isEmpty());
}

TEST(LibraryQueries, SearchRecordsAreMadeAheadAfterTheLoadAndServeLaterVersions)
{
    StoreFixture fixture;
    const QueryLibrary library;
    // The library is written to disk and loaded, because it is the load that starts making the
    // records.
    LibrarySnapshot file;
    file.bookmarks = library.bookmarks;
    file.categories = {library.work, library.home};
    fixture.writeLibrary(file);
    auto store = fixture.loadedStore();
    ASSERT_TRUE(store);
    // Made off the main thread right after the load, and kept without a search asking.
    ASSERT_TRUE(runUntil([&] { return store->searchCache().recordsVersion() == store->libraryVersion(); }));
    // Taken only after the wait above, since searchRecords() brings the records up to date by
    // itself and would hide whether they had been made ahead.
    const SearchRanker::Records* made = &store->searchRecords();
    EXPECT_EQ(made->size(), 4);
    // Nothing came before this load, so there was nothing to take over.
    EXPECT_EQ(made->reused(), 0);

    // Asked for before they are done: the search waits for them instead of making its own.
    store->forgetQueryCache(SearchCache::Part::records);
    // The old records are dropped first, so the search that follows at once finds them still to be
    // made or in the making.
    store->prepareSearchRecords();
    store->setSearchText(QStringLiteral("work"));
    EXPECT_EQ(titles(store->visibleBookmarks()), QStringList({"Gamma", "Beta", "Delta"}));
    EXPECT_EQ(store->searchRecords().size(), 4);

    // Made for a version the library has left: the next version takes over what still holds.
    store->forgetQueryCache(SearchCache::Part::records);
    store->prepareSearchRecords();
    // Changes the library without waiting, so the records requested just before belong to the
    // version now left behind.
    store->updateBookmarks(
        [](QList<Bookmark>& bookmarks) { bookmarks[3].title = QStringLiteral("Work plan"); });
    // Waits for records of any version, not for the current one as above: these were made for the
    // earlier library.
    ASSERT_TRUE(runUntil([&] { return store->searchCache().recordsVersion().has_value(); }));
    // Only the retitled bookmark needs a new record; the other three are taken over from the late
    // arrival.
    EXPECT_EQ(store->searchRecords().reused(), 3);
    EXPECT_EQ(titles(store->visibleBookmarks()), QStringList({"Gamma", "Beta", "Work plan"}));
}
