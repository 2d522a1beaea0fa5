#pragma once

#include "models/Bookmark.h"
#include "models/BookmarkCategory.h"
#include "store/Collation.h"
#include "store/SearchRanker.h"
#include "store/SidebarItem.h"
#include "store/SortOrder.h"
#include "store/VisibleList.h"

#include <QCoroTask>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

// What the library queries of a LibraryStore keep between reads, each valid for the library version
// it was made for: the visible list, the counts, the search records (made off the main
// thread when asked for ahead), the last search, and the collation keys of the name and site orders.
// The store owns it and asks it from its queries (LibraryStoreQueries.cpp); main thread only.
class SearchCache : public QObject {
public:
    // The key of the visible list.
    struct VisibleKey {
        quint64 version = 0;
        std::optional<SidebarItem> selection;
        QString search;
        SortOrder sort = SortOrder::imported;
        QList<BookmarkCategory> categories;
        friend bool operator==(const VisibleKey&, const VisibleKey&) = default;
    };
    using LastSearch = std::pair<VisibleKey, SearchRanker::Search>;
    // What forget() drops.
    enum class Part { visibleList, counts, records, nameKeys };

    // The visible list kept for `key`; null when it was kept for another key or none was.
    const VisibleList* visibleList(const VisibleKey& key) const;
    void keepVisibleList(VisibleKey key, const VisibleList& list);

    // What the library counts for the windows, in one pass: the count beside each sidebar row, and
    // the tallies read at every change of state (the organize card, the command states).
    struct Counts {
        QHash<SidebarItem, qsizetype> sidebar;
        qsizetype unsorted = 0;     // without a category, not placed there by hand
        QList<BrowserKind> sources; // the browser kinds present, in declaration order
    };
    // The counts kept for a library version; null when none were. Kept from const queries too.
    const Counts* counts(quint64 version) const;
    void keepCounts(quint64 version, Counts counts) const;

    // The last search of the visible list: a keystroke that extends it searches only its matches.
    const std::optional<LastSearch>& lastSearch() const { return m_lastSearch; }
    void keepSearch(VisibleKey key, SearchRanker::Search search);

    // The search records of `bookmarks`, the library at `version`: those kept, or those being made
    // off the main thread (waited for), or made now, taking over the records that still hold.
    const SearchRanker::Records& records(quint64 version, const QList<Bookmark>& bookmarks);
    // Starts making the records of `bookmarks` off the main thread, unless those of `version` are
    // kept or being made.
    void prepareRecords(quint64 version, const QList<Bookmark>& bookmarks);
    // Finishes when the records being made off the main thread are made; a finished future when
    // none are being made.
    QFuture<void> recordsReady() const;
    // The library version of the records kept; nothing when none are.
    std::optional<quint64> recordsVersion() const;

    // The collation keys of the display titles or of the hosts of `bookmarks`, the library at
    // `version`, in the default locale; keys of texts that did not change are taken over.
    std::shared_ptr<const CollationKeys> collationKeys(CollationKeys::Text text, quint64 version,
                                                       const QList<Bookmark>& bookmarks);

    // Drops a cache, so that the next read makes it again (as the first read of a library would).
    void forget(Part part);

private:
    // Search records being made off the main thread for a library version.
    struct RecordsBuild {
        quint64 version = 0;
        quint64 serial = 0;
        QFuture<std::shared_ptr<SearchRanker::Records>> records;
    };
    using KeysCache = std::optional<std::pair<quint64, std::shared_ptr<const CollationKeys>>>;

    // Waits for the records being made, and keeps them unless newer ones are at hand.
    void adoptRecordsBuild();
    static QCoro::Task<> awaitRecords(QPointer<SearchCache> cache, quint64 serial,
                                      QFuture<std::shared_ptr<SearchRanker::Records>> records);

    mutable std::optional<std::pair<quint64, Counts>> m_counts;
    std::optional<std::pair<VisibleKey, VisibleList>> m_visibleList;
    std::optional<std::pair<quint64, SearchRanker::Records>> m_records;
    std::optional<LastSearch> m_lastSearch;
    KeysCache m_nameKeys;
    KeysCache m_hostKeys;
    std::optional<RecordsBuild> m_recordsBuild;
    quint64 m_recordsBuilds = 0;
};
