/*
 * Keeps one result for each kind of library query, held under the library version or a fuller key
 * that includes it. Search records can also be built on a pool thread: prepareRecords starts a
 * build, and adoptRecordsBuild takes its result in, called by a coroutine when the build finishes
 * or by records when a read comes first. Outdated records and collation keys stay in place,
 * because the next ones are built from them.
 */
#include "store/SearchCache.h"

#include "platform/core/BackgroundPool.h"

#include <QCoroFuture>
#include <QLocale>
#include <QtConcurrent/QtConcurrentRun>

const VisibleList* SearchCache::visibleList(const VisibleKey& key) const
{
    return m_visibleList && m_visibleList->first == key ? &m_visibleList->second : nullptr;
}

void SearchCache::keepVisibleList(VisibleKey key, const VisibleList& list)
{
    // Only one list is held: this ends pointers that visibleList gave to the old one.
    m_visibleList.emplace(std::move(key), list);
}

const SearchCache::Counts* SearchCache::counts(quint64 version) const
{
    return m_counts && m_counts->first == version ? &m_counts->second : nullptr;
}

void SearchCache::keepCounts(quint64 version, Counts counts) const
{
    m_counts.emplace(version, std::move(counts));
}

void SearchCache::keepSearch(VisibleKey key, SearchRanker::Search search)
{
    m_lastSearch.emplace(std::move(key), std::move(search));
}

const SearchRanker::Records& SearchCache::records(quint64 version, const QList<Bookmark>& bookmarks)
{
    if (m_records && m_records->first == version)
        return m_records->second;
    adoptRecordsBuild();
    // The build just adopted may be for this very version; an older one serves as the base below.
    if (m_records && m_records->first == version)
        return m_records->second;
    // Most changes touch a few bookmarks: the records of the others are taken over.
    SearchRanker::Records previous = m_records ? std::move(m_records->second) : SearchRanker::Records();
    m_records.emplace(version, SearchRanker::Records(bookmarks, std::move(previous)));
    return m_records->second;
}

void SearchCache::prepareRecords(quint64 version, const QList<Bookmark>& bookmarks)
{
    if ((m_records && m_records->first == version) || (m_recordsBuild && m_recordsBuild->version == version))
        return;
    // The list is shared, not copied: the main thread's next change detaches from it.
    QFuture<std::shared_ptr<SearchRanker::Records>> records =
        QtConcurrent::run(BackgroundPool::instance(),
                          [bookmarks] { return std::make_shared<SearchRanker::Records>(bookmarks); });
    // With build 1 running for version 7, a call for version 8 stores serial 2; when build 1
    // finishes, awaitRecords finds 2 and leaves the newer build alone.
    m_recordsBuild = RecordsBuild{version, ++m_recordsBuilds, records};
    awaitRecords(QPointer<SearchCache>(this), m_recordsBuilds, records);
}

QCoro::Task<> SearchCache::awaitRecords(QPointer<SearchCache> cache, quint64 serial,
                                        QFuture<std::shared_ptr<SearchRanker::Records>> records)
{
    co_await records;
    // By now the cache may be gone, or a read may have adopted this build already.
    if (cache && cache->m_recordsBuild && cache->m_recordsBuild->serial == serial)
        cache->adoptRecordsBuild();
}

void SearchCache::adoptRecordsBuild()
{
    if (!m_recordsBuild)
        return;
    // Taken out of the member first, since the records are moved out of their shared pointer
    // below: a build can be adopted only once.
    RecordsBuild build = std::move(*m_recordsBuild);
    m_recordsBuild.reset();
    build.records.waitForFinished();
    // Records of an older version still serve: the next read takes over those that hold.
    if (!m_records || m_records->first < build.version)
        m_records.emplace(build.version, std::move(*build.records.result()));
}

QFuture<void> SearchCache::recordsReady() const
{
    // Shares the state of the build, so it can finish before the records are adopted.
    if (m_recordsBuild)
        return QFuture<void>(m_recordsBuild->records);
    return QtFuture::makeReadyFuture();
}

std::optional<quint64> SearchCache::recordsVersion() const
{
    return m_records ? std::optional<quint64>(m_records->first) : std::nullopt;
}

std::shared_ptr<const CollationKeys> SearchCache::collationKeys(CollationKeys::Text text, quint64 version,
                                                                const QList<Bookmark>& bookmarks)
{
    KeysCache& cache = text == CollationKeys::Text::displayTitle ? m_nameKeys : m_hostKeys;
    // The order of texts depends on the locale, so a new default locale remakes the keys even at
    // the same version.
    if (cache && cache->first == version && cache->second->locale() == QLocale().name())
        return cache->second;
    // Keys of texts that did not change are taken over, along with their order.
    const std::shared_ptr<const CollationKeys> previous = cache ? cache->second : nullptr;
    cache.emplace(version, std::make_shared<const CollationKeys>(text, bookmarks, previous.get()));
    return cache->second;
}

void SearchCache::forget(Part part)
{
    switch (part) {
    case Part::visibleList:
        m_visibleList.reset();
        break;
    case Part::counts:
        m_counts.reset();
        break;
    case Part::records:
        // A build under way is left alone, and the next read may adopt it.
        m_records.reset();
        break;
    case Part::nameKeys:
        m_nameKeys.reset();
        break;
    }
}
