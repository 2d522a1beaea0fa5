/*
 * A single pass over the bookmarks tallies hosts, categories and sources and collects the dates,
 * and the steps after it turn those tallies into the sorted lists and totals of the struct. The
 * dates are sorted into years by comparing instants with the boundaries between years, worked out
 * in the given zone. rediscover() stands apart from the statistics: it filters the bookmarks by
 * age and link state, then shuffles what is left with a seed taken from dayInEra(). Both work from
 * their arguments alone, apart from the system's local time, which stands in for an invalid zone.
 */
#include "store/LibraryInsights.h"

#include "models/SeededGenerator.h"
#include "models/Text.h"

#include <QHash>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

// Falls back to local time for an invalid zone, just as yearStart() does. The two must agree, or
// the first and last year would be read in one zone and the boundaries between them set in
// another.
QDateTime inZone(const QDateTime& date, const QTimeZone& zone)
{
    return zone.isValid() ? date.toTimeZone(zone) : date.toLocalTime();
}

// The instant a year begins in the zone.
qint64 yearStart(int year, const QTimeZone& zone)
{
    const QDateTime start = zone.isValid() ? QDateTime(QDate(year, 1, 1), QTime(0, 0), zone)
                                           : QDateTime(QDate(year, 1, 1), QTime(0, 0), Qt::LocalTime);
    return start.toMSecsSinceEpoch();
}

} // namespace

LibraryInsights::LibraryInsights(const QList<Bookmark>& bookmarks,
                                 const QList<BookmarkCategory>& categoryList, int topSiteCount,
                                 const QTimeZone& zone)
    : total(bookmarks.size())
{
    // Sites, in first-appearance order so the host sort below sees a stable input.
    QHash<QString, qsizetype> hostCounts;
    // A size hint only, assuming about four bookmarks to a site; the hash grows if there are more
    // sites.
    hostCounts.reserve(bookmarks.size() / 4);
    QHash<QUuid, qsizetype> categoryCounts;
    BrowserKindSet kinds;
    std::vector<qint64> dates;
    dates.reserve(static_cast<size_t>(bookmarks.size()));
    // A position is kept instead of a copy, so just the final winner is copied. It stays -1 when
    // no bookmark has a valid date, and the strict comparison below keeps the earlier position
    // among equal dates.
    qsizetype oldestAt = -1;
    qint64 oldestDate = std::numeric_limits<qint64>::max();
    for (qsizetype i = 0; i < bookmarks.size(); ++i) {
        const Bookmark& bookmark = bookmarks[i];
        ++hostCounts[bookmark.host()];
        if (bookmark.categoryID)
            ++categoryCounts[*bookmark.categoryID];
        kinds.unite(bookmark.sources);
        if (bookmark.dateAdded && bookmark.dateAdded->isValid()) {
            const qint64 date = bookmark.dateAdded->toMSecsSinceEpoch();
            dates.push_back(date);
            if (date < oldestDate) {
                oldestDate = date;
                oldestAt = i;
            }
        }
    }

    sites = hostCounts.size();
    std::vector<std::pair<QString, qsizetype>> hosts;
    hosts.reserve(static_cast<size_t>(hostCounts.size()));
    // The hash gives out its entries in no fixed order. The comparison below settles equal counts
    // by host, so the result does not depend on that order.
    for (auto it = hostCounts.cbegin(); it != hostCounts.cend(); ++it)
        hosts.emplace_back(Text::composed(it.key()), it.value());
    // A negative count keeps nothing, and a count beyond the number of hosts keeps them all: 8
    // asked of 5 hosts gives 5. This holds the middle iterator of the sort within range.
    const auto keep = std::min<size_t>(hosts.size(), static_cast<size_t>(std::max(topSiteCount, 0)));
    // Only the first `keep` entries end up in order; the rest are left in an unspecified one and
    // must not be read as a ranking.
    std::partial_sort(hosts.begin(), hosts.begin() + static_cast<std::ptrdiff_t>(keep), hosts.end(),
                      [](const auto& a, const auto& b) {
                          return a.second != b.second ? a.second > b.second
                                                      : Text::compareCodePoints(a.first, b.first) < 0;
                      });
    for (size_t i = 0; i < keep; ++i)
        topSites.append(SiteCount{hosts[i].first, hosts[i].second});

    // Years: the local year of each date, found among the instants at which the years begin, which
    // costs one time-zone conversion per year instead of one per bookmark.
    if (!dates.empty()) {
        const auto [earliest, latest] = std::minmax_element(dates.cbegin(), dates.cend());
        const int first = inZone(QDateTime::fromMSecsSinceEpoch(*earliest, Qt::UTC), zone).date().year();
        const int last = inZone(QDateTime::fromMSecsSinceEpoch(*latest, Qt::UTC), zone).date().year();
        firstYear = first;
        std::vector<int> years;     // every year from the first to the last
        std::vector<qint64> starts; // the instant each of them begins, the first excepted
        for (int year = first; year <= last; ++year) {
            if (year == 0)
                continue; // the proleptic Gregorian calendar has no year 0
            if (!years.empty())
                starts.push_back(yearStart(year, zone));
            years.push_back(year);
        }
        // One slot for each year, found by the number of starts at or before the date. With years
        // 2021 to 2023 the starts are those of 2022 and 2023: a date in mid-2022 has passed one,
        // so it lands in slot 1. A date exactly at a start counts for the new year, and anything
        // before the first start falls in slot 0.
        std::vector<qsizetype> counts(years.size(), 0);
        for (qint64 date : dates)
            ++counts[static_cast<size_t>(std::upper_bound(starts.cbegin(), starts.cend(), date) -
                                         starts.cbegin())];
        for (size_t i = 0; i < years.size(); ++i)
            perYear.append(YearCount{years[i], counts[i]});
    }

    for (const BookmarkCategory& category : categoryList) {
        // Counts for an ID that is not in the list are dropped here, so the category counts need
        // not add up to the total.
        const qsizetype count = categoryCounts.value(category.id, 0);
        if (count > 0)
            categories.append(CategoryCount{category, count});
    }
    std::stable_sort(categories.begin(), categories.end(),
                     [](const CategoryCount& a, const CategoryCount& b) { return a.count > b.count; });

    if (oldestAt >= 0)
        oldest = bookmarks[oldestAt];
    kinds.remove(BrowserKind::file); // pasted links and bookmark files: sources, but no browser
    browsers = kinds.size();
}

// Julian day numbers turn the distance into a plain subtraction; the 1 added makes 2 January of
// year 1 day 2. An invalid date gives 0.
qint64 LibraryInsights::dayInEra(const QDate& date)
{
    if (!date.isValid())
        return 0;
    return date.toJulianDay() - QDate(1, 1, 1).toJulianDay() + 1;
}

QList<Bookmark> LibraryInsights::rediscover(const QList<Bookmark>& bookmarks, int olderThanYears, int count,
                                            const QDateTime& now, const QTimeZone& zone)
{
    if (!now.isValid() || count <= 0)
        return {};
    const QDateTime local = inZone(now, zone);
    // Calendar years, not spans of 365 days. Where the day is missing in the target year the last
    // of the month is used: 29 February 2024 less 3 years is 28 February 2021.
    const QDateTime cutoff = local.addYears(-olderThanYears);
    if (!cutoff.isValid())
        return {};

    const qint64 cutoffTime = cutoff.toMSecsSinceEpoch();
    // Shuffled as positions: the same permutation as shuffling the bookmarks, without moving them.
    QList<qsizetype> candidates;
    for (qsizetype i = 0; i < bookmarks.size(); ++i) {
        const Bookmark& bookmark = bookmarks[i];
        // A bookmark without a usable date cannot be shown to be old enough, so it is left out, as
        // is one added exactly at the cutoff.
        if (!bookmark.dateAdded || !bookmark.dateAdded->isValid() ||
            bookmark.dateAdded->toMSecsSinceEpoch() >= cutoffTime)
            continue;
        // A link that was never checked stays in; only a check that found it broken rules it out.
        if (bookmark.linkCheck && bookmark.linkCheck->broken)
            continue;
        candidates.append(i);
    }

    // The seed changes at local midnight. The shuffle also depends on the candidates and their
    // order, so adding, removing or reordering old bookmarks can change the picks within a day.
    SeededGenerator generator(static_cast<std::uint64_t>(dayInEra(local.date())));
    generator.shuffle(candidates);
    QList<Bookmark> picks;
    for (qsizetype i = 0; i < std::min<qsizetype>(count, candidates.size()); ++i)
        picks.append(bookmarks[candidates[i]]);
    return picks;
}
