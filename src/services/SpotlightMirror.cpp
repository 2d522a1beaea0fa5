/*
 * Replaces one domain of the system's search index with an item per bookmark, and skips the work
 * while the stored fingerprint matches the library. A refresh deletes the domain, indexes the new
 * items from the deletion's callback, and posts the result back to the mirror's own thread, where
 * the fingerprint is stored only on success. A generation number taken at the start of each
 * refresh tells a late result from the newest one.
 */
#include "services/SpotlightMirror.h"

#include "platform/core/Settings.h"

#include <QHash>
#include <QPointer>
#include <QRandomGenerator>

namespace {

// The fingerprint and the items both take their names from here, so a duplicate category id
// resolves alike in both.
QHash<QUuid, QString> categoryNames(const QList<BookmarkCategory>& categories)
{
    QHash<QUuid, QString> names;
    for (const BookmarkCategory& category : categories)
        if (!names.contains(category.id)) // the first category of an id wins
            names.insert(category.id, category.name);
    return names;
}

// An id that matches no listed category gives none, just like a bookmark without a category.
std::optional<QString> categoryOf(const Bookmark& bookmark, const QHash<QUuid, QString>& names)
{
    if (!bookmark.categoryID)
        return std::nullopt;
    const auto found = names.constFind(*bookmark.categoryID);
    return found == names.cend() ? std::nullopt : std::optional<QString>(*found);
}

// Drawn once, on first use, and kept until the process ends. Fingerprints are therefore comparable
// only within one run: after a restart the stored one practically never matches, and the first
// update rebuilds the index.
size_t processSeed()
{
    static const size_t seed = size_t(QRandomGenerator::system()->generate64());
    return seed;
}

} // namespace

SpotlightMirror::SpotlightMirror(std::shared_ptr<SearchIndex> index, std::shared_ptr<Settings> settings)
    : m_index(std::move(index)), m_settings(std::move(settings))
{
}

SpotlightMirror::~SpotlightMirror() = default;

bool SpotlightMirror::isEnabled(const Settings& settings)
{
    return settings.boolean(enabledKey).value_or(true);
}

qint64 SpotlightMirror::fingerprint(const QList<Bookmark>& bookmarks,
                                    const QList<BookmarkCategory>& categories)
{
    const QHash<QUuid, QString> names = categoryNames(categories);
    size_t hash = processSeed();
    for (const Bookmark& bookmark : bookmarks) {
        const std::optional<QString> category = categoryOf(bookmark, names);
        // Each bookmark's hash seeds the next, so a changed order also changes the result. Hashing
        // has_value() separately keeps a missing category distinct from one with an empty name.
        hash = qHashMulti(hash, bookmark.id, bookmark.title, bookmark.url.absoluteString(),
                          category.has_value(), category.value_or(QString()));
    }
    // The mask leaves 0 to 9007199254740991, so the signed result is never negative.
    return qint64(quint64(hash) & ((quint64(1) << 53) - 1));
}

SearchableItem SpotlightMirror::item(const Bookmark& bookmark, const std::optional<QString>& category)
{
    SearchableItem item;
    // bookmarkID() parses this text back into the id when a search result is chosen, so the two
    // must stay in step.
    item.uniqueIdentifier = bookmark.id.toString(QUuid::WithoutBraces).toUpper();
    item.domainIdentifier = domain;
    item.contentType = SearchIndex::urlContentType;
    item.title = bookmark.displayTitle();
    const QString host = bookmark.host();
    item.contentDescription = category ? host + QStringLiteral(" \u00B7 ") + *category : host;
    item.url = bookmark.url.absoluteString();
    item.keywords.append(host);
    if (category)
        item.keywords.append(*category);
    item.keywords += bookmark.originalPath;
    if (bookmark.tags)
        item.keywords += *bookmark.tags;
    item.addedDate = bookmark.dateAdded;
    return item;
}

std::optional<QUuid> SpotlightMirror::bookmarkID(const UserActivity& activity)
{
    if (activity.activityType != SearchIndex::searchableItemActionType)
        return std::nullopt;
    const QVariant identifier = activity.userInfo.value(SearchIndex::searchableItemIdentifierKey);
    // QVariant would convert other types, such as a number, to text; only a real string is
    // accepted. Text that is no UUID parses to the null id and gives none below.
    if (identifier.typeId() != QMetaType::QString)
        return std::nullopt;
    const QUuid id = QUuid::fromString(identifier.toString());
    return id.isNull() ? std::nullopt : std::optional<QUuid>(id);
}

void SpotlightMirror::update(const QList<Bookmark>& bookmarks, const QList<BookmarkCategory>& categories)
{
    if (!m_index->isIndexingAvailable())
        return; // nothing changes, the stored fingerprint included
    // Counted before the switch is looked at, so an update that finds mirroring off also outdates
    // the refreshes still running.
    const quint64 generation = ++m_generation;
    if (!isEnabled(*m_settings)) {
        m_index->deleteAllItems({domain}, [](std::optional<QString>) {});
        // Zero reads like a missing fingerprint in the comparison below, so switching mirroring on
        // again leads to a full refresh.
        m_settings->setInteger(fingerprintKey, 0);
        return;
    }
    const qint64 current = fingerprint(bookmarks, categories);
    if (m_settings->integer(fingerprintKey).value_or(0) == current)
        return; // the index is current

    const QHash<QUuid, QString> names = categoryNames(categories);
    // Built before the deletion starts, because the callbacks may run after the lists passed in
    // are gone.
    QList<SearchableItem> items;
    items.reserve(bookmarks.size());
    for (const Bookmark& bookmark : bookmarks)
        items.append(item(bookmark, categoryOf(bookmark, names)));

    // Held weakly, so a pending callback does not keep the index alive; if it is gone by then,
    // nothing is indexed.
    const std::weak_ptr<SearchIndex> index = m_index;
    // Points at a member of this mirror, so it turns null when the mirror is destroyed.
    const QPointer<QObject> home(&m_mainThread);
    m_index->deleteAllItems(
        {domain}, [index, home, items, generation, current, this](std::optional<QString>) {
            // Indexing follows whether or not the deletion worked.
            const std::shared_ptr<SearchIndex> alive = index.lock();
            if (!alive)
                return;
            alive->indexItems(items, [home, generation, current, this](std::optional<QString> error) {
                if (!home)
                    return;
                // The mirror's members are touched only inside the queued call, which runs on the
                // thread of m_mainThread and which Qt drops if that object is destroyed first.
                QMetaObject::invokeMethod(
                    home.data(),
                    [this, generation, current, failed = error.has_value()] {
                        indexed(generation, current, failed);
                    },
                    Qt::QueuedConnection);
            });
        });
}

void SpotlightMirror::indexed(quint64 generation, qint64 fingerprint, bool failed)
{
    // Tested before the generation, so even an outdated refresh that ends with mirroring off
    // removes what it indexed.
    if (!isEnabled(*m_settings)) {
        // Mirroring was switched off while this refresh ran: what it indexed must go again.
        m_index->deleteAllItems({domain}, [](std::optional<QString>) {});
        return;
    }
    // If refresh 2 starts while 1 is running, the result of 1 stops here and its fingerprint is
    // not stored.
    if (generation != m_generation)
        return; // a newer refresh decides what the index holds
    if (!failed)
        m_settings->setInteger(fingerprintKey, fingerprint); // after an error the next refresh tries again
}
