// The library queries of the store: the visible list, the sidebar counts and tags, the recent set
// and the search records, computed on the main thread when read and cached by library version.

#include "store/LibraryStore.h"

#include "models/Text.h"
#include "platform/core/Clock.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <utility>
#include <vector>

namespace {

constexpr qint64 distantPast = std::numeric_limits<qint64>::min();
constexpr int recentDays = 30;

qint64 timeKey(const std::optional<QDateTime>& date)
{
    return date && date->isValid() ? date->toMSecsSinceEpoch() : distantPast;
}

// Now minus 30 calendar days where the person lives; the distant past when that has no date.
qint64 recentCutoff(const QDateTime& now, const QTimeZone& zone)
{
    if (!now.isValid())
        return distantPast;
    const QDateTime cutoff = (zone.isValid() ? now.toTimeZone(zone) : now.toLocalTime()).addDays(-recentDays);
    return cutoff.isValid() ? cutoff.toMSecsSinceEpoch() : distantPast;
}

// Where the newest `keep` of some dates end: every later date is in, and of the dates exactly at the
// cut only as many as there are places left, the first ones met. Only the date at the cut matters,
// so a selection stands in for a full sort.
class NewestCut {
public:
    // 1 <= keep <= dates.size()
    NewestCut(std::vector<qint64> dates, size_t keep)
    {
        std::nth_element(dates.begin(), dates.begin() + static_cast<std::ptrdiff_t>(keep - 1), dates.end(),
                         std::greater<>());
        m_threshold = dates[keep - 1];
        const auto later = static_cast<size_t>(
            std::count_if(dates.cbegin(), dates.cend(), [this](qint64 date) { return date > m_threshold; }));
        m_tiedPlaces = keep - later;
    }

    // Asked in library order, once for each dated bookmark: whether it is among the newest.
    bool takes(qint64 date)
    {
        if (date > m_threshold)
            return true;
        if (date == m_threshold && m_tiedPlaces > 0) {
            --m_tiedPlaces;
            return true;
        }
        return false;
    }

private:
    qint64 m_threshold = 0;
    size_t m_tiedPlaces = 0;
};

// The newest `newest` bookmarks by date added, as positions: a stable sort by date, newest first,
// cut after `newest` (ties at the cut go to the first in library order).
std::vector<qsizetype> newestBlock(const QList<Bookmark>& bookmarks, qsizetype newest)
{
    std::vector<qsizetype> dated;
    for (qsizetype i = 0; i < bookmarks.size(); ++i)
        if (bookmarks[i].dateAdded)
            dated.push_back(i);
    const auto keep =
        static_cast<size_t>(std::clamp<qsizetype>(newest, 0, static_cast<qsizetype>(dated.size())));
    if (keep == 0)
        return {};
    if (keep < dated.size()) {
        // Only the first `keep` of the stable order are needed: take them in library order, then sort.
        std::vector<qint64> dates;
        dates.reserve(dated.size());
        for (qsizetype i : dated)
            dates.push_back(timeKey(bookmarks[i].dateAdded));
        NewestCut cut(std::move(dates), keep);
        std::vector<qsizetype> block;
        block.reserve(keep);
        for (qsizetype i : dated)
            if (cut.takes(timeKey(bookmarks[i].dateAdded)))
                block.push_back(i);
        dated = std::move(block);
    }
    std::stable_sort(dated.begin(), dated.end(), [&](qsizetype a, qsizetype b) {
        return timeKey(bookmarks[a].dateAdded) > timeKey(bookmarks[b].dateAdded);
    });
    return dated;
}

} // namespace

QList<Bookmark> LibraryStore::recent(const QList<Bookmark>& bookmarks, qsizetype newest, const QDateTime& now,
                                     const QTimeZone& zone)
{
    return VisibleList(bookmarks, recentPositions(bookmarks, newest, now, zone)).toList();
}

QList<qsizetype> LibraryStore::recentPositions(const QList<Bookmark>& bookmarks, qsizetype newest,
                                               const QDateTime& now, const QTimeZone& zone)
{
    const qint64 cutoff = recentCutoff(now, zone);
    std::vector<qsizetype> set = newestBlock(bookmarks, newest);
    std::vector<bool> inSet(static_cast<size_t>(bookmarks.size()), false);
    for (qsizetype i : set)
        inSet[static_cast<size_t>(i)] = true;
    for (qsizetype i = 0; i < bookmarks.size(); ++i)
        if (!inSet[static_cast<size_t>(i)] && timeKey(bookmarks[i].lastOpened) > cutoff)
            set.push_back(i);

    auto activity = [&](qsizetype i) {
        const Bookmark& b = bookmarks[i];
        return b.lastOpened ? timeKey(b.lastOpened) : timeKey(b.dateAdded);
    };
    std::stable_sort(set.begin(), set.end(),
                     [&](qsizetype a, qsizetype b) { return activity(a) > activity(b); });
    return QList<qsizetype>(set.begin(), set.end());
}

qsizetype LibraryStore::recentCount(const QList<Bookmark>& bookmarks, qsizetype newest, const QDateTime& now,
                                    const QTimeZone& zone)
{
    const qint64 cutoff = recentCutoff(now, zone);
    std::vector<qint64> dates;
    for (const Bookmark& bookmark : bookmarks)
        if (bookmark.dateAdded)
            dates.push_back(timeKey(bookmark.dateAdded));
    const auto n =
        static_cast<size_t>(std::clamp<qsizetype>(newest, 0, static_cast<qsizetype>(dates.size())));
    std::optional<NewestCut> cut;
    if (n > 0)
        cut.emplace(std::move(dates), n);
    qsizetype count = 0;
    for (const Bookmark& bookmark : bookmarks) {
        if ((cut && bookmark.dateAdded && cut->takes(timeKey(bookmark.dateAdded))) ||
            timeKey(bookmark.lastOpened) > cutoff)
            ++count;
    }
    return count;
}

const SearchRanker::Records& LibraryStore::searchRecords()
{
    return m_searchCache.records(m_libraryVersion, m_bookmarks);
}

void LibraryStore::prepareSearchRecords()
{
    m_searchCache.prepareRecords(m_libraryVersion, m_bookmarks);
}

QFuture<void> LibraryStore::searchRecordsReady() const
{
    return m_searchCache.recordsReady();
}

std::shared_ptr<const CollationKeys> LibraryStore::collationKeys(CollationKeys::Text text)
{
    return m_searchCache.collationKeys(text, m_libraryVersion, m_bookmarks);
}

const SearchCache::Counts& LibraryStore::counts() const
{
    if (const SearchCache::Counts* kept = m_searchCache.counts(m_libraryVersion))
        return *kept;
    m_searchCache.keepCounts(m_libraryVersion, countsOf(m_bookmarks, clock().now()));
    return *m_searchCache.counts(m_libraryVersion);
}

QHash<SidebarItem, qsizetype> LibraryStore::allCounts()
{
    return counts().sidebar;
}

SearchCache::Counts LibraryStore::countsOf(const QList<Bookmark>& bookmarks, const QDateTime& now)
{
    // Counted in plain tables first; the sidebar keys are made once per distinct value.
    SearchCache::Counts result;
    qsizetype favorites = 0, unsorted = 0, broken = 0;
    std::array<qsizetype, BrowserKind::count> sources{};
    QHash<QUuid, qsizetype> categories;
    QHash<QString, qsizetype> tags;
    for (const Bookmark& bookmark : bookmarks) {
        if (bookmark.isFavorite)
            ++favorites;
        if (bookmark.categoryID) {
            ++categories[*bookmark.categoryID];
        } else {
            ++unsorted;
            if (!bookmark.isManuallyPlaced) // what an organize run may still file
                ++result.unsorted;
        }
        if (bookmark.linkCheck && bookmark.linkCheck->broken)
            ++broken;
        bookmark.sources.forEach(
            [&sources](BrowserKind kind) { ++sources[static_cast<size_t>(kind.index())]; });
        if (bookmark.tags)
            for (const QString& tag : *bookmark.tags)
                ++tags[tag];
    }

    QHash<SidebarItem, qsizetype>& counts = result.sidebar;
    counts.reserve(5 + categories.size() + BrowserKind::count + tags.size());
    counts.insert(SidebarItem::all(), bookmarks.size());
    counts.insert(SidebarItem::favorites(), favorites);
    counts.insert(SidebarItem::recent(), recentCount(bookmarks, recentNewest, now));
    counts.insert(SidebarItem::unsorted(), unsorted);
    counts.insert(SidebarItem::broken(), broken);
    for (auto it = categories.cbegin(); it != categories.cend(); ++it)
        counts.insert(SidebarItem::category(it.key()), it.value());
    for (BrowserKind kind : BrowserKind::allCases())
        if (sources[static_cast<size_t>(kind.index())] > 0) {
            counts.insert(SidebarItem::source(kind), sources[static_cast<size_t>(kind.index())]);
            result.sources.append(kind);
        }
    for (auto it = tags.cbegin(); it != tags.cend(); ++it)
        counts.insert(SidebarItem::tag(it.key()), it.value());
    return result;
}

QStringList LibraryStore::allTags()
{
    const QHash<SidebarItem, qsizetype> counts = allCounts();
    QStringList tags;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.key().kind() == SidebarItem::Kind::tag)
            tags.append(it.key().tagText());
    std::sort(tags.begin(), tags.end(),
              [](const QString& a, const QString& b) { return Text::compareCanonical(a, b) < 0; });
    return tags;
}

QList<BrowserKind> LibraryStore::sourcesInLibrary() const
{
    return counts().sources;
}

qsizetype LibraryStore::duplicateCountFolded() const
{
    qsizetype folded = 0;
    for (const Bookmark& bookmark : std::as_const(m_bookmarks))
        folded += std::max(bookmark.sources.size() - 1, 0);
    return folded;
}

VisibleList LibraryStore::visibleBookmarks()
{
    VisibleKey key{m_libraryVersion, m_selection, m_searchText, m_sortOrder, m_categories};
    if (const VisibleList* kept = m_searchCache.visibleList(key))
        return *kept;
    VisibleList list = computeVisible();
    m_searchCache.keepVisibleList(std::move(key), list);
    return list;
}

VisibleList LibraryStore::computeVisible()
{
    // A search that extends the last one reads only that one's exact matches: no candidates are
    // listed. Sort order plays no part in a search, so it is left out of the key.
    const QString query = Text::trimmedSpacesAndTabs(m_searchText);
    VisibleKey searchKey{m_libraryVersion, m_selection, query, SortOrder::imported, m_categories};
    const std::optional<SearchCache::LastSearch>& lastSearch = m_searchCache.lastSearch();
    // A key that leaves the trimmed query as it was (a space, a tab) has its answer already.
    if (!query.isEmpty() && lastSearch && lastSearch->first == searchKey)
        return VisibleList(m_bookmarks, lastSearch->second.ranked);
    if (!query.isEmpty() && lastSearch && lastSearch->second.narrowable &&
        lastSearch->first.version == searchKey.version &&
        lastSearch->first.selection == searchKey.selection &&
        lastSearch->first.categories == searchKey.categories &&
        SearchRanker::narrows(lastSearch->first.search, query)) {
        std::optional<SearchRanker::Search> found = SearchRanker::searchNarrowed(
            m_bookmarks, lastSearch->second, lastSearch->first.search, query, m_categories, searchRecords());
        if (found) { // else the typo-tolerant reading looks beyond the exact matches, below
            VisibleList list(m_bookmarks, found->ranked);
            m_searchCache.keepSearch(std::move(searchKey), std::move(*found));
            return list;
        }
    }

    // Everything works on positions in the library: no bookmark is copied.
    const SidebarItem item = m_selection.value_or(SidebarItem::all());
    auto keep = [this](auto&& test) {
        QList<qsizetype> kept;
        const QList<Bookmark>& library = m_bookmarks; // a non-const read would copy the shared list
        for (qsizetype i = 0; i < library.size(); ++i)
            if (test(library[i]))
                kept.append(i);
        return kept;
    };

    QList<qsizetype> narrowed;
    switch (item.kind()) {
    case SidebarItem::Kind::all:
        narrowed.resize(m_bookmarks.size());
        std::iota(narrowed.begin(), narrowed.end(), qsizetype(0));
        break;
    case SidebarItem::Kind::favorites:
        narrowed = keep([](const Bookmark& b) { return b.isFavorite; });
        break;
    case SidebarItem::Kind::recent:
        narrowed = recentPositions(m_bookmarks, recentNewest, clock().now());
        break;
    case SidebarItem::Kind::unsorted:
        narrowed = keep([](const Bookmark& b) { return !b.categoryID.has_value(); });
        break;
    case SidebarItem::Kind::broken:
        narrowed = keep([](const Bookmark& b) { return b.linkCheck && b.linkCheck->broken; });
        break;
    case SidebarItem::Kind::category:
        narrowed = keep([id = item.categoryID()](const Bookmark& b) { return b.categoryID == id; });
        break;
    case SidebarItem::Kind::source:
        narrowed =
            keep([kind = item.sourceKind()](const Bookmark& b) { return kind && b.sources.contains(*kind); });
        break;
    case SidebarItem::Kind::tag:
        narrowed =
            keep([&tag = item.tagText()](const Bookmark& b) { return b.tags && b.tags->contains(tag); });
        break;
    }

    if (!query.isEmpty()) {
        SearchRanker::Search found =
            SearchRanker::search(m_bookmarks, narrowed, query, m_categories, searchRecords());
        VisibleList list(m_bookmarks, found.ranked);
        m_searchCache.keepSearch(std::move(searchKey), std::move(found));
        return list;
    }
    if (m_selection == SidebarItem::recent() && m_sortOrder == SortOrder::imported)
        return VisibleList(m_bookmarks, narrowed);
    if (m_sortOrder == SortOrder::imported && item.kind() == SidebarItem::Kind::all)
        return VisibleList(m_bookmarks);
    // The name and site orders read texts made once per library version.
    SortTexts texts;
    if (m_sortOrder == SortOrder::site)
        texts.records = &searchRecords();
    if (m_sortOrder == SortOrder::name)
        texts.names = &nameKeys();
    return VisibleList(m_bookmarks, sortedPositions(m_sortOrder, m_bookmarks, narrowed, texts));
}
