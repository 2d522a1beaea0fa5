#include "import/FirefoxImporter.h"

#include "import/BookmarkFilter.h"
#include "models/Dates.h"
#include "models/Tag.h"
#include "platform/core/ImportError.h"
#include "platform/core/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <sqlite3.h>

#include <memory>

namespace {

// Firefox's own identifier of the folder that holds one folder per tag. Every root identifier of
// Firefox has twelve characters ("root________", "menu________", "toolbar_____", …).
const QString tagsRootGUID = QStringLiteral("tags________");

// Folder levels looked at for one path; also ends a cycle of parent ids.
constexpr int maximumPathDepth = 64;

const char statement[] = "SELECT b.id, b.parent, b.type, IFNULL(b.title, ''), IFNULL(p.url, ''), "
                         "IFNULL(b.dateAdded, 0), IFNULL(b.guid, '')\n"
                         "FROM moz_bookmarks b LEFT JOIN moz_places p ON b.fk = p.id";

struct Row {
    qint64 id = 0;
    qint64 parent = 0;
    int type = 0;
    QString title;
    QString url;
    qint64 added = 0;
    QString guid;
};

constexpr int bookmarkType = 1;
constexpr int folderType = 2;

struct DatabaseCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

ImportError unreadable(std::optional<QString> reason = std::nullopt)
{
    return ImportError::unreadable(QStringLiteral("Firefox bookmarks"), std::move(reason));
}

// The failure of an SQLite call on the copy, with what it says of the database.
ImportError unreadable(sqlite3* database, int result)
{
    const int code = database ? sqlite3_errcode(database) : result;
    switch (code & 0xff) { // the primary code, without its extended part
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return unreadable(UnreadableReason::damaged());
    case SQLITE_ERROR: // no such table or column: a database, but not Firefox's places
        return unreadable(UnreadableReason::notBookmarks());
    default:
        return unreadable(QString::fromUtf8(sqlite3_errstr(code)));
    }
}

QString textColumn(sqlite3* database, sqlite3_stmt* statement, int column)
{
    // The statement's IFNULLs rule out a missing value: none means SQLite failed to make the text,
    // and a read that lost a value is no read.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    if (!text) {
        if (sqlite3_errcode(database) == SQLITE_NOMEM)
            throw unreadable(database, SQLITE_NOMEM);
        return {};
    }
    return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
}

QList<Row> readRows(const QString& path)
{
    sqlite3* rawDatabase = nullptr;
    const int opened =
        sqlite3_open_v2(QFile::encodeName(path).constData(), &rawDatabase, SQLITE_OPEN_READONLY, nullptr);
    std::unique_ptr<sqlite3, DatabaseCloser> database(rawDatabase);
    if (opened != SQLITE_OK)
        throw unreadable(database.get(), opened);

    sqlite3_stmt* rawStatement = nullptr;
    const int prepared = sqlite3_prepare_v2(database.get(), statement, -1, &rawStatement, nullptr);
    std::unique_ptr<sqlite3_stmt, StatementFinalizer> query(rawStatement);
    if (prepared != SQLITE_OK)
        throw unreadable(database.get(), prepared);

    QList<Row> rows;
    int stepped = SQLITE_OK;
    while ((stepped = sqlite3_step(query.get())) == SQLITE_ROW) {
        Row row;
        row.id = sqlite3_column_int64(query.get(), 0);
        row.parent = sqlite3_column_int64(query.get(), 1);
        row.type = sqlite3_column_int(query.get(), 2);
        row.title = textColumn(database.get(), query.get(), 3);
        row.url = textColumn(database.get(), query.get(), 4);
        row.added = sqlite3_column_int64(query.get(), 5);
        row.guid = textColumn(database.get(), query.get(), 6);
        rows.append(std::move(row));
    }
    // An error partway (a damaged or cut-off database) is no end of the data: a part is not the store.
    if (stepped != SQLITE_DONE)
        throw unreadable(database.get(), stepped);
    return rows;
}

QString rootName(const QString& title)
{
    if (title == u"toolbar")
        return QStringLiteral("Bookmarks Toolbar");
    if (title == u"menu")
        return QStringLiteral("Bookmarks Menu");
    if (title == u"unfiled")
        return QStringLiteral("Other Bookmarks");
    if (title == u"mobile")
        return QStringLiteral("Mobile Bookmarks");
    return title;
}

QList<RawBookmark> bookmarksOf(const QList<Row>& rows, BookmarkFilter::Refused* refused)
{
    QHash<qint64, const Row*> folders;
    std::optional<qint64> tagsRoot;
    for (const Row& row : rows) {
        if (row.type != folderType)
            continue;
        if (!folders.contains(row.id))
            folders.insert(row.id, &row);
        if (!tagsRoot && row.guid == tagsRootGUID)
            tagsRoot = row.id;
    }

    QHash<qint64, QString> tagFolders;
    if (tagsRoot) {
        for (const Row& row : rows)
            if (row.type == folderType && row.parent == *tagsRoot && !tagFolders.contains(row.id))
                tagFolders.insert(row.id, row.title);
    }
    QHash<QString, QStringList> tagsByAddress;
    for (const Row& row : rows) {
        if (row.type != bookmarkType)
            continue;
        const auto folder = tagFolders.constFind(row.parent);
        if (folder == tagFolders.constEnd())
            continue;
        if (std::optional<QString> tag = Tag::normalize(*folder))
            tagsByAddress[row.url].append(*tag);
    }

    // Paths are the same for every bookmark of a folder: work each out once.
    QHash<qint64, QStringList> paths;
    auto pathFor = [&](qint64 id) -> const QStringList& {
        if (auto known = paths.constFind(id); known != paths.constEnd())
            return *known;
        QStringList path;
        qint64 current = id;
        for (int count = 0; count < maximumPathDepth; ++count) {
            const auto folder = folders.constFind(current);
            if (folder == folders.constEnd())
                break;
            const Row& row = **folder;
            if (row.parent == 0 || row.id == 1) // the database's root folder never names anything
                break;
            const QString name = rootName(row.title);
            if (!name.isEmpty())
                path.prepend(name);
            current = row.parent;
        }
        return *paths.insert(id, path);
    };

    QList<RawBookmark> result;
    for (const Row& row : rows) {
        if (row.type != bookmarkType || tagFolders.contains(row.parent))
            continue;
        std::optional<URL> url = BookmarkFilter::makeURL(row.url, refused);
        if (!url)
            continue;
        RawBookmark raw;
        raw.title = row.title;
        raw.url = std::move(*url);
        raw.path = pathFor(row.parent);
        // Refuses what lies outside 1970..9999 as well as 0 and below.
        raw.dateAdded = row.added > 0 ? Dates::fromUnixMicroseconds(row.added) : std::nullopt;
        raw.source = BrowserKind::firefox;
        if (auto tags = tagsByAddress.constFind(row.url); tags != tagsByAddress.constEnd())
            raw.tags = Tag::unique(*tags);
        result.append(std::move(raw));
    }
    return result;
}

} // namespace

QString FirefoxImporter::profilesDirectory()
{
    return QDir::homePath() + QStringLiteral("/Library/Application Support/Firefox/Profiles");
}

QStringList FirefoxImporter::profileDatabases(const QString& profilesFolder)
{
    QStringList databases;
    const QDir folder(profilesFolder);
    for (const QString& entry :
         folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Unsorted)) {
        const QString database = folder.filePath(entry) + QStringLiteral("/places.sqlite");
        if (QFileInfo(database).isFile())
            databases.append(database);
    }
    return databases;
}

QList<FirefoxImporter::Profile> FirefoxImporter::listedProfiles(const QByteArray& profilesIni,
                                                                const QString& root)
{
    QList<Profile> profiles;
    bool inProfile = false;
    Profile current;
    const auto finish = [&] {
        if (inProfile && !current.folder.isEmpty())
            profiles.append(current);
        current = {};
    };
    for (const QByteArray& rawLine : profilesIni.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.startsWith(u'[')) {
            finish();
            inProfile = line.startsWith(u"[Profile") && line.endsWith(u']');
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!inProfile || equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (key == u"Path" && !value.isEmpty())
            // Whether the path is relative is told by the path itself; "IsRelative=" only repeats it.
            current.folder = QDir::cleanPath(QDir::isAbsolutePath(value) ? value : root + u'/' + value);
        else if (key == u"Name")
            current.name = value.isEmpty() ? std::nullopt : std::optional<QString>(value);
    }
    finish();
    return profiles;
}

QList<RawBookmark> FirefoxImporter::read(const QString& database, const QString& workBase,
                                         BookmarkFilter::Refused* refused)
{
    if (!QFileInfo::exists(database))
        throw ImportError::notFound(QStringLiteral("Firefox bookmarks"));
    const QString base = workBase.isEmpty() ? PrivateFolder::defaultBase() : workBase;
    // The copies hold the person's whole browsing history: never leave one behind.
    PrivateFolder::removeLeftovers(base, workFolderPrefix());
    const std::unique_ptr<PrivateFolder> work = PrivateFolder::create(base, workFolderPrefix());
    if (!work)
        throw unreadable();

    const QString copy = QStringLiteral("places.sqlite");
    if (!work->copyIn(database, copy))
        throw unreadable();
    // Without the write-ahead log, changes the browser has not yet checkpointed would be missing.
    for (const char* suffix : {"-wal", "-shm"})
        if (QFileInfo::exists(database + QLatin1String(suffix)))
            work->copyIn(database + QLatin1String(suffix),
                         copy + QLatin1String(suffix)); // a failure is ignored

    return bookmarksOf(readRows(work->file(copy)), refused);
}
