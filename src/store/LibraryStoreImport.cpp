// Import of detected sources: reading them off the main thread, and the merge by canonical URL
// key through which every raw bookmark enters the library.

#include "import/ChromiumImporter.h"
#include "import/FirefoxImporter.h"
#include "import/HTMLBookmarkParser.h"
#include "import/SafariImporter.h"
#include "models/Text.h"
#include "platform/core/BackgroundPool.h"
#include "platform/core/Clock.h"
#include "platform/core/FileSystem.h"
#include "store/BrowserSources.h"
#include "store/LibraryStore.h"

#include <QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>
#include <utility>

namespace {

// A folder path whose names are cut to a length a person can read; the list itself (often shared
// by a folder's bookmarks) when none is longer.
QStringList readablePath(QStringList path)
{
    for (qsizetype i = 0; i < path.size(); ++i)
        if (std::as_const(path)[i].size() > Text::longestName)
            path[i] = Text::cutToLongestName(std::as_const(path)[i]);
    return path;
}

// What the user reads about a store that could not be read.
ImportError failure(const DetectedSource& source, int error)
{
    const QString what = source.kind == BrowserKind::file ? QFileInfo(source.fileURL).fileName()
                                                          : source.browserName + QStringLiteral(" bookmarks");
    if (error == EACCES || error == EPERM)
        return ImportError::permissionDenied(source.kind);
    if (error == ENOENT || error == ENOTDIR)
        return ImportError::notFound(what);
    return ImportError::unreadable(what);
}

QList<RawBookmark> readSource(const DetectedSource& source, BookmarkFilter::Refused& refused)
{
    if (source.kind == BrowserKind::firefox)
        return FirefoxImporter::read(source.fileURL, QString(), &refused);

    const FileSystem::ReadResult read = FileSystem::readFile(source.fileURL);
    if (!read.ok())
        throw failure(source, read.error);
    const QByteArray& bytes = read.bytes;

    if (source.kind == BrowserKind::safari) {
        const std::optional<PlistValue> root = SafariImporter::propertyList(bytes);
        if (!root || !root->isDictionary())
            throw failure(source, 0);
        QList<RawBookmark> raw;
        SafariImporter::walk(*root, {}, true, raw, &refused);
        return raw;
    }
    if (source.kind == BrowserKind::file) {
        std::optional<QList<RawBookmark>> read =
            HTMLBookmarkParser::parseUTF8(bytes, BrowserKind::file, &refused);
        if (!read)
            throw failure(source, 0); // not UTF-8
        return std::move(*read);
    }
    return ChromiumImporter::parse(bytes, source.kind, &refused);
}

} // namespace

void LibraryStore::setDetectedSources(const QList<DetectedSource>& sources)
{
    assign(m_detectedSources, sources, &LibraryStore::detectedSourcesChanged);
}

QCoro::Task<> LibraryStore::discover()
{
    co_await m_browserSources->discover(*this);
}

bool LibraryStore::SourcesRead::failed(const QString& path) const
{
    for (const auto& [failedPath, error] : failures)
        if (failedPath == path)
            return true;
    return false;
}

LibraryStore::SourcesRead LibraryStore::readSourcesReporting(const QList<DetectedSource>& sources)
{
    SourcesRead result;
    for (const DetectedSource& source : sources) {
        try {
            // A source that fails counts nothing of what it read before failing.
            BookmarkFilter::Refused refused;
            QList<RawBookmark> read = readSource(source, refused);
            result.refused += refused;
            if (result.bookmarks.isEmpty())
                result.bookmarks = std::move(read); // the first source's list itself, no copy
            else
                result.bookmarks.append(std::move(read));
        } catch (const ImportError& error) {
            result.failures.append({source.fileURL, error});
        } catch (const std::exception&) {
            result.failures.append({source.fileURL, failure(source, 0)});
        }
    }
    return result;
}

QList<RawBookmark> LibraryStore::readSources(const QList<DetectedSource>& sources)
{
    return readSourcesReporting(sources).bookmarks;
}

QString LibraryStore::importToast(const QString& sentence, const BookmarkFilter::Refused& refused)
{
    if (refused.tooLong == 0)
        return sentence;
    return sentence + QStringLiteral("; ") + QLocale().toString(qint64(refused.tooLong)) +
           (refused.tooLong == 1 ? QStringLiteral(" address was") : QStringLiteral(" addresses were")) +
           QStringLiteral(" too long to keep");
}

void LibraryStore::showImportToast(const QString& symbol, const QString& sentence,
                                   const BookmarkFilter::Refused& refused)
{
    BookmarkFilter::Refused carried = takeImportRefusals();
    carried += refused;
    showToast(symbol, importToast(sentence, refused));
    if (carried.tooLong > 0)
        m_importRefusals = ImportRefusals{m_toast->id, carried};
}

BookmarkFilter::Refused LibraryStore::takeImportRefusals()
{
    const std::optional<ImportRefusals> refusals = std::exchange(m_importRefusals, std::nullopt);
    if (!refusals || !m_toast || m_toast->id != refusals->toast)
        return {};
    return refusals->refused;
}

std::optional<QDateTime> LibraryStore::modificationDate(const QString& path)
{
    return DetectedSource::storeDate(path);
}

QSet<QString> LibraryStore::libraryKeys() const
{
    QSet<QString> keys = m_deletedKeys;
    keys.reserve(m_deletedKeys.size() + m_bookmarks.size());
    for (const Bookmark& bookmark : std::as_const(m_bookmarks))
        keys.insert(bookmark.url.dedupKey());
    return keys;
}

qsizetype LibraryStore::merge(QList<RawBookmark> raw, bool fromSync)
{
    QList<Bookmark> bookmarks = m_bookmarks; // shared until the first change
    QHash<QString, qsizetype> index;
    index.reserve(bookmarks.size() + raw.size());
    for (qsizetype i = 0; i < bookmarks.size(); ++i)
        index.insert(bookmarks.at(i).url.dedupKey(), i); // the later of two equal keys wins

    QSet<QString> blocked = m_syncBlockedKeys;
    bool changed = false;
    qsizetype created = 0;
    const bool own = raw.isDetached(); // then each new bookmark takes its texts over
    for (qsizetype position = 0; position < raw.size(); ++position) {
        const RawBookmark& item = std::as_const(raw)[position];
        const QString key = item.url.dedupKey();
        if (m_deletedKeys.contains(key))
            continue;
        if (!m_deletedKeys.isEmpty() && m_deletedKeys.contains(item.url.legacyDedupKey()))
            continue;
        if (blocked.contains(key)) {
            if (fromSync)
                continue;
            blocked.remove(key); // the user brought it in again
        }

        if (const auto found = index.constFind(key); found != index.cend()) {
            const Bookmark& existing = bookmarks.at(*found);
            const bool addSource = !existing.sources.contains(item.source);
            const bool takeTitle = existing.title.isEmpty() && !item.title.isEmpty();
            const bool takeDate =
                item.dateAdded && (!existing.dateAdded || *item.dateAdded < *existing.dateAdded);
            if (!addSource && !takeTitle && !takeDate)
                continue;
            Bookmark& bookmark = bookmarks[*found];
            bookmark.sources.insert(item.source);
            if (takeTitle)
                bookmark.title = Text::cutToLongestName(item.title);
            if (takeDate)
                bookmark.dateAdded = item.dateAdded;
            changed = true;
            continue;
        }

        if (created == 0) {
            bookmarks.reserve(bookmarks.size() + raw.size() - position); // grown once
            if (m_pendingUndo)
                m_pendingUndo->addedKeys.reserve(m_pendingUndo->addedKeys.size() + raw.size() - position);
        }
        Bookmark& bookmark = bookmarks.emplaceBack(); // made in place: the list was grown above
        bookmark.sources.insert(item.source);
        bookmark.dateAdded = item.dateAdded;
        // Names enter cut to a length a person can read (a tag is shorter already), whatever a
        // reader or a page gave.
        if (own) {
            RawBookmark& taken = raw[position];
            bookmark.title = Text::cutToLongestName(taken.title);
            bookmark.url = std::move(taken.url);
            bookmark.originalPath = readablePath(std::move(taken.path));
            if (!taken.tags.isEmpty())
                bookmark.tags = std::move(taken.tags);
        } else {
            bookmark.title = Text::cutToLongestName(item.title);
            bookmark.url = item.url;
            bookmark.originalPath = readablePath(item.path);
            if (!item.tags.isEmpty())
                bookmark.tags = item.tags;
        }
        if (m_pendingUndo)
            m_pendingUndo->addedKeys.append({bookmark.id, bookmark.url.absoluteString(), key});
        index.insert(key, bookmarks.size() - 1);
        ++created;
        changed = true;
    }

    if (changed)
        setBookmarks(bookmarks);
    setSyncBlockedKeys(blocked);
    scheduleSave();
    return created;
}

QCoro::Task<qsizetype> LibraryStore::importSources(QList<DetectedSource> sources)
{
    QPointer<LibraryStore> self(this);
    setImporting(true);
    // A named future: GCC 12 destroys lambda temporaries of a co_await expression twice.
    QFuture<SourcesRead> reading =
        QtConcurrent::run(BackgroundPool::instance(), [sources] { return readSourcesReporting(sources); });
    SourcesRead read = co_await reading;
    if (!self)
        co_return 0;
    read = reading.takeResult(); // the future's own list, so that merging moves its bookmarks

    beginUndo(QStringLiteral("Import"));
    const qsizetype created = merge(std::move(read.bookmarks), false);
    // A source that could not be read is not recorded, so the next sync check reads it again.
    QMap<QString, QDateTime> synced = m_syncedSources;
    for (const DetectedSource& source : std::as_const(sources))
        if (!read.failed(source.fileURL))
            synced.insert(source.fileURL, modificationDate(source.fileURL).value_or(m_clockSource->now()));
    setSyncedSources(synced);
    scheduleSave();

    if (!sources.isEmpty() && read.failures.size() == sources.size()) {
        // Nothing could be read: say why rather than "already in your library".
        showToast(QStringLiteral("exclamationmark.triangle"),
                  read.failures.first().second.errorDescription());
    } else if (created >= 1) {
        showImportToast(QStringLiteral("square.and.arrow.down"),
                        QStringLiteral("Imported ") + QLocale().toString(qint64(created)) +
                            QStringLiteral(" new bookmarks"),
                        read.refused);
    } else if (read.refused.tooLong > 0) {
        // Not "everything was already in your library": something was left out.
        showImportToast(QStringLiteral("square.and.arrow.down"), QStringLiteral("Imported no new bookmarks"),
                        read.refused);
    } else {
        showToast(QStringLiteral("square.and.arrow.down"),
                  QStringLiteral("Everything was already in your library"));
    }
    finishPendingUndo();
    setImporting(false);
    co_return created;
}
