/*
 * Checks the figures drawn from a list of bookmarks (total, sites, years, categories, oldest,
 * browsers) and the daily pick of old links worth another look. Each test builds its bookmarks in
 * memory with at(), passes them to the LibraryInsights constructor or to rediscover(), and
 * compares the answer with values worked out by hand. The time zone is passed in wherever
 * bookmarks are counted or picked, so the expected years and days do not depend on the zone of the
 * machine running the tests.
 */
#include "store/LibraryInsights.h"

#include "models/SeededGenerator.h"

#include "StoreTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The address serves as the title too, so a test can tell bookmarks apart by title alone.
Bookmark at(const QString& address, std::optional<QDateTime> added = std::nullopt)
{
    Bookmark b = makeBookmark(address, address);
    b.dateAdded = added;
    return b;
}

// Noon keeps the date the same in zones less than twelve hours away: 12:00 UTC on 1 June is 20:00
// on 1 June in Taipei. Only a test of a year's edge needs another hour.
QDateTime utc(int year, int month, int day, int hour = 12)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0), Qt::UTC);
}

} // namespace

TEST(LibraryInsights, AnEmptyLibrary)
{
    const LibraryInsights insights({}, {}, 8, QTimeZone::utc());
    EXPECT_EQ(insights.total, 0);
    EXPECT_EQ(insights.sites, 0);
    // The first year and the oldest bookmark are unset in an empty library, not 0 or a default
    // bookmark.
    EXPECT_FALSE(insights.firstYear);
    EXPECT_TRUE(insights.perYear.isEmpty());
    EXPECT_TRUE(insights.topSites.isEmpty());
    EXPECT_TRUE(insights.categories.isEmpty());
    EXPECT_FALSE(insights.oldest);
    EXPECT_EQ(insights.browsers, 0);
    // The two numbers are the least age in years and the most links to pick.
    EXPECT_TRUE(LibraryInsights::rediscover({}, 3, 3, utc(2025, 1, 1)).isEmpty());
}

TEST(LibraryInsights, YearsSitesCategoriesAndTheOldest)
{
    BookmarkCategory big = makeCategory(QStringLiteral("Big"));
    BookmarkCategory empty = makeCategory(QStringLiteral("Empty"));
    BookmarkCategory first = makeCategory(QStringLiteral("First"));
    BookmarkCategory second = makeCategory(QStringLiteral("Second"));

    QList<Bookmark> library{
        at(QStringLiteral("https://www.b.example/1"), utc(2022, 6, 1)),
        at(QStringLiteral("https://b.example/2"), utc(2019, 3, 1)),
        at(QStringLiteral("https://a.example/1"), utc(2019, 3, 1)), // as old as the one before
        at(QStringLiteral("https://a.example/2")),
        at(QStringLiteral("https://c.example/1"), utc(2020, 12, 31, 23) /* still 2020 in UTC */),
    };
    // All five share one source, so the browser count of 1 below shows that distinct browsers are
    // counted, not bookmarks.
    for (qsizetype i = 0; i < library.size(); ++i)
        library[i].sources = {BrowserKind::safari};
    // "Second" is met in the library before "First", yet the result lists "First" ahead of it:
    // equal counts follow the category list.
    library[0].categoryID = second.id;
    library[1].categoryID = big.id;
    library[2].categoryID = big.id;
    library[3].categoryID = first.id;
    library[4].categoryID = QUuid::createUuid(); // names no category

    // Taipei is 8 hours ahead: 23:00 UTC on 31 December 2020 is already 2021 there.
    const QTimeZone taipei("Asia/Taipei");
    const LibraryInsights insights(library, {big, empty, first, second}, 2, taipei);
    EXPECT_EQ(insights.total, 5);
    EXPECT_EQ(insights.sites, 3);
    EXPECT_EQ(insights.firstYear, 2019);
    // The undated bookmark belongs to no year, so the counts add up to 4, not 5. The years run
    // without gaps from first to last, which is why 2020 appears with 0.
    EXPECT_EQ(insights.perYear,
              (QList<LibraryInsights::YearCount>{{2019, 2}, {2020, 0}, {2021, 1}, {2022, 1}}));
    // Both sites have two bookmarks; a.example comes first by name although b.example is met
    // first. The limit of 2 cuts off c.example.
    EXPECT_EQ(insights.topSites, (QList<LibraryInsights::SiteCount>{{"a.example", 2}, {"b.example", 2}}));
    EXPECT_EQ(insights.categories,
              (QList<LibraryInsights::CategoryCount>{{big, 2}, {first, 1}, {second, 1}}));
    ASSERT_TRUE(insights.oldest);
    // Entries 1 and 2 carry the same date, and the first in library order wins.
    EXPECT_EQ(insights.oldest->id, library[1].id);
    EXPECT_EQ(insights.browsers, 1);

    // Read in UTC, the c.example bookmark moves from 2021 back to 2020. With no categories passed
    // in, none are listed, though the bookmarks still hold category ids.
    const LibraryInsights inUtc(library, {}, 8, QTimeZone::utc());
    EXPECT_EQ(inUtc.perYear, (QList<LibraryInsights::YearCount>{{2019, 2}, {2020, 1}, {2021, 0}, {2022, 1}}));
    EXPECT_EQ(inUtc.topSites.size(), 3);
    EXPECT_TRUE(inUtc.categories.isEmpty());
}

TEST(LibraryInsights, OnlyBrowsersCountAsBrowsers)
{
    // A pasted link or an imported bookmarks file is a source, but no browser.
    const struct {
        // One set per bookmark. The expected number is the size of their union without file:
        // {chrome, file} and {chrome} unite to {chrome, file}, which leaves 1. An empty set adds
        // nothing.
        QList<BrowserKindSet> sources;
        qsizetype browsers;
    } cases[] = {
        {{{BrowserKind::chrome}, {BrowserKind::firefox}, {BrowserKind::file}}, 2},
        {{{BrowserKind::chrome, BrowserKind::file}, {BrowserKind::chrome}}, 1},
        {{{BrowserKind::file}, {BrowserKind::file}}, 0},
        {{{BrowserKind::safari, BrowserKind::brave}, {BrowserKind::otherChromium}, {}}, 3},
    };
    for (const auto& c : cases) {
        QList<Bookmark> library;
        for (const BrowserKindSet& sources : c.sources) {
            library.append(at(QStringLiteral("https://example.org/%1").arg(library.size())));
            library.last().sources = sources;
        }
        EXPECT_EQ(LibraryInsights(library, {}, 8, QTimeZone::utc()).browsers, c.browsers);
    }
}

TEST(LibraryInsights, RediscoverPicksOldWorkingLinksForTheWholeDay)
{
    const QTimeZone zone("Europe/Paris");
    // Paris is two hours ahead of UTC in June, so this moment is 22:30 UTC on 9 June while the
    // evening is 21:30 UTC on 10 June. The day must be taken in the given zone for both to give
    // the same picks.
    const QDateTime morning(QDate(2025, 6, 10), QTime(0, 30), zone);
    const QDateTime evening(QDate(2025, 6, 10), QTime(23, 30), zone);
    const QDateTime cutoff = morning.addYears(-3);

    QList<Bookmark> library{
        at(QStringLiteral("https://example.com/exactly-three-years"), cutoff),
        at(QStringLiteral("https://example.com/a-second-older"), cutoff.addSecs(-1)),
        at(QStringLiteral("https://example.com/undated")),
        at(QStringLiteral("https://example.com/broken"), cutoff.addYears(-2)),
        at(QStringLiteral("https://example.com/checked-fine"), cutoff.addYears(-1)),
    };
    // Old enough, but a failed check keeps it out; the entry below was checked without failure and
    // stays in.
    library[3].linkCheck = LinkCheck{cutoff, true, QStringLiteral("Not found")};
    library[4].linkCheck = LinkCheck{cutoff, false, std::nullopt};

    const QList<Bookmark> picks = LibraryInsights::rediscover(library, 3, 3, morning, zone);
    QStringList titles;
    for (const Bookmark& b : picks)
        titles.append(b.title);
    // The picks come shuffled, so they are sorted before comparing.
    titles.sort();
    EXPECT_EQ(titles,
              QStringList({"https://example.com/a-second-older", "https://example.com/checked-fine"}));

    // The same all day, in the same shuffled order, while no bookmark crosses the cutoff; only one
    // when one is asked for.
    library.removeFirst();
    // The entry dated exactly at the morning's cutoff had to go first: by evening the cutoff is 23
    // hours later and would let it in. These ten bring the candidates to twelve for three places.
    for (int i = 0; i < 10; ++i)
        library.append(at(QStringLiteral("https://example.com/old-%1").arg(i), cutoff.addYears(-4)));
    const QList<Bookmark> early = LibraryInsights::rediscover(library, 3, 3, morning, zone);
    EXPECT_EQ(early.size(), 3);
    EXPECT_EQ(LibraryInsights::rediscover(library, 3, 3, evening, zone), early);
    EXPECT_EQ(LibraryInsights::rediscover(library, 3, 1, evening, zone), early.mid(0, 1));

    // The order is the seeded shuffle of the candidates by the day's number.
    QList<Bookmark> candidates;
    // Candidates are gathered in library order, because a seeded shuffle gives the same result
    // only for the same starting order.
    for (const Bookmark& b : library)
        if (b.dateAdded && *b.dateAdded < cutoff && !(b.linkCheck && b.linkCheck->broken))
            candidates.append(b);
    SeededGenerator(static_cast<std::uint64_t>(LibraryInsights::dayInEra(QDate(2025, 6, 10))))
        .shuffle(candidates);
    EXPECT_EQ(early, candidates.mid(0, 3));
    EXPECT_EQ(LibraryInsights::dayInEra(QDate(1, 1, 1)), 1);
    EXPECT_EQ(LibraryInsights::dayInEra(QDate(2025, 6, 11)),
              LibraryInsights::dayInEra(QDate(2025, 6, 10)) + 1);
}

// Eleven or more categories are all counted, largest first, equal counts in category order; the
// sheet shows the first ten.
TEST(LibraryInsights, ElevenOrMoreCategoriesAreAllCountedLargestFirst)
{
    QList<BookmarkCategory> categories;
    QList<Bookmark> library;
    // Thirteen categories, one empty. C2 and C12 tie at 2, and C2 must come first by position
    // although "C12" sorts before it as text.
    const int sizes[] = {1, 5, 2, 12, 3, 3, 7, 1, 9, 4, 6, 0, 2};
    for (int i = 0; i < int(std::size(sizes)); ++i) {
        categories.append(makeCategory(QStringLiteral("C%1").arg(i)));
        for (int j = 0; j < sizes[i]; ++j) {
            library.append(at(QStringLiteral("https://c%1.example/%2").arg(i).arg(j)));
            library.last().categoryID = categories.last().id;
        }
    }
    // The limit of 8 applies to sites only; twelve categories are still listed.
    const LibraryInsights insights(library, categories, 8, QTimeZone::utc());
    QStringList order;
    for (const LibraryInsights::CategoryCount& entry : insights.categories)
        order.append(entry.category.name + u'=' + QString::number(entry.count));
    EXPECT_EQ(order, QStringList({"C3=12", "C8=9", "C6=7", "C10=6", "C1=5", "C9=4", "C4=3", "C5=3", "C2=2",
                                  "C12=2", "C0=1", "C7=1"})); // the empty C11 is left out
}

// A year begins at midnight of 1 January where the person lives: a bookmark saved at that moment
// counts in the new year, one saved a second before in the old one, whatever the zone's offset.
TEST(LibraryInsights, ABookmarkSavedAtMidnightOfNewYearCountsInTheNewYear)
{
    // The offsets run from eight hours behind UTC to fourteen ahead, with a half-hour one between.
    for (const char* name :
         {"UTC", "Europe/Berlin", "America/Los_Angeles", "Asia/Kolkata", "Pacific/Kiritimati"}) {
        SCOPED_TRACE(name);
        const QTimeZone zone(name);
        ASSERT_TRUE(zone.isValid());
        const auto newYear = [&zone](int year) { return QDateTime(QDate(year, 1, 1), QTime(0, 0), zone); };
        // Seen in the zone, these fall in 2020, 2021, 2021 and 2022. In Berlin the last one is
        // stored as 23:00 UTC on 31 December 2021 and must still count in 2022.
        const QList<Bookmark> library{
            at(QStringLiteral("https://a.example/"), newYear(2021).addSecs(-1)),
            at(QStringLiteral("https://b.example/"), newYear(2021)),
            at(QStringLiteral("https://c.example/"), newYear(2022).addSecs(-1)),
            // The same moment, written in UTC.
            at(QStringLiteral("https://d.example/"), newYear(2022).toUTC()),
        };
        const LibraryInsights insights(library, {}, 8, zone);
        EXPECT_EQ(insights.firstYear, 2020);
        EXPECT_EQ(insights.perYear, (QList<LibraryInsights::YearCount>{{2020, 1}, {2021, 2}, {2022, 1}}));

        // The earliest bookmark saved exactly at New Year starts the years.
        const LibraryInsights fromMidnight(library.mid(1), {}, 8, zone);
        EXPECT_EQ(fromMidnight.firstYear, 2021);
        EXPECT_EQ(fromMidnight.perYear, (QList<LibraryInsights::YearCount>{{2021, 2}, {2022, 1}}));
    }
}
