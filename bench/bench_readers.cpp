// Reading and writing 100,000 bookmarks: bookmark HTML, a Chromium "Bookmarks" file, a Firefox
// places database, and the HTML export. Also 50 MB bookmark HTML files whose headings or links are
// never closed, which must read in about the time of a well-formed file of that size.
#include "LibraryGenerator.h"

#include "export/HTMLExporter.h"
#include "import/ChromiumImporter.h"
#include "import/FirefoxImporter.h"
#include "import/HTMLBookmarkParser.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <map>

namespace {

// Times reading and writing of one generated library in several bookmark formats. The library and
// its HTML export are each built once, on first use, and shared by the benchmarks, while the
// Chromium file and the Firefox database are derived from the same bookmarks, so the readers work
// on comparable content. Each reader's input is prepared ahead of its timed loop. Results go
// through DoNotOptimize so that the compiler can't drop the work being measured.
constexpr int bookmarkCount = 100000;

const LibrarySnapshot& library()
{
    static const LibrarySnapshot snapshot = LibraryGenerator::make(bookmarkCount);
    return snapshot;
}

const QString& exportedHTML()
{
    static const QString html =
        HTMLExporter::exportLibrary(library().bookmarks, library().categories, "Tidewell");
    return html;
}

QByteArray chromiumFile()
{
    // Groups by the last path element alone: folders of the same name under different parents
    // become one, and the tree is a single level deep.
    std::map<QString, QJsonArray> folders;
    for (const Bookmark& bookmark : library().bookmarks) {
        const QString folder =
            bookmark.originalPath.isEmpty() ? QStringLiteral("Misc") : bookmark.originalPath.last();
        // Chromium counts microseconds from 1601, and 11644473600 is the number of seconds from
        // then to 1970. A bookmark without a date gets (1600000000 + 11644473600) * 1000000 =
        // 13244473600000000, which needs 64 bits.
        const qint64 microseconds =
            ((bookmark.dateAdded ? bookmark.dateAdded->toSecsSinceEpoch() : 1600000000) + 11644473600LL) *
            1000000LL;
        folders[folder].append(QJsonObject{{"type", "url"},
                                           {"name", bookmark.title},
                                           {"url", bookmark.url.absoluteString()},
                                           {"date_added", QString::number(microseconds)}});
    }
    QJsonArray children;
    for (auto& [name, items] : folders)
        children.append(QJsonObject{{"type", "folder"}, {"name", name}, {"children", items}});
    const QJsonObject roots{{"bookmark_bar", QJsonObject{{"type", "folder"}, {"children", children}}},
                            {"other", QJsonObject{{"type", "folder"}, {"children", QJsonArray()}}}};
    return QJsonDocument(QJsonObject{{"roots", roots}, {"version", 1}}).toJson(QJsonDocument::Compact);
}

void makePlaces(const QString& path)
{
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    // The five fixed rows take ids 1 to 5, so later entries are numbered from 6; new folders hang
    // under 3 (toolbar) and tag folders under 4 (tags). BEGIN stays open until the COMMIT at the
    // end, which spares a disk sync for every insert.
    sqlite3_exec(
        db,
        "CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url LONGVARCHAR);"
        "CREATE TABLE moz_bookmarks (id INTEGER PRIMARY KEY, type INTEGER, fk INTEGER, parent INTEGER,"
        " title LONGVARCHAR, dateAdded INTEGER, guid TEXT);"
        "BEGIN;"
        "INSERT INTO moz_bookmarks VALUES (1, 2, NULL, 0, '', 0, 'root________'),"
        " (2, 2, NULL, 1, 'menu', 0, 'menu________'), (3, 2, NULL, 1, 'toolbar', 0, 'toolbar_____'),"
        " (4, 2, NULL, 1, 'tags', 0, 'tags________'), (5, 2, NULL, 1, 'unfiled', 0, 'unfiled_____');",
        nullptr, nullptr, nullptr);
    sqlite3_stmt* place = nullptr;
    sqlite3_stmt* entry = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO moz_places (id, url) VALUES (?, ?)", -1, &place, nullptr);
    sqlite3_prepare_v2(
        db, "INSERT INTO moz_bookmarks (type, fk, parent, title, dateAdded) VALUES (?, ?, ?, ?, ?)", -1,
        &entry, nullptr);
    // Adds one row (type 2 is a folder, 1 a bookmark) and returns its id, which callers use as the
    // parent of further rows. An fk of 0 is stored as NULL. Bindings survive a reset, so all five
    // are set on every call. SQLITE_TRANSIENT makes SQLite copy the text, which is often a
    // temporary of the caller.
    auto insertEntry = [&](int type, qint64 fk, qint64 parent, const QByteArray& title, qint64 added) {
        sqlite3_bind_int(entry, 1, type);
        if (fk)
            sqlite3_bind_int64(entry, 2, fk);
        else
            sqlite3_bind_null(entry, 2);
        sqlite3_bind_int64(entry, 3, parent);
        sqlite3_bind_text(entry, 4, title.constData(), static_cast<int>(title.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(entry, 5, added);
        sqlite3_step(entry);
        sqlite3_reset(entry);
        return sqlite3_last_insert_rowid(db);
    };
    std::map<QString, qint64> folders;
    std::map<QString, qint64> tagFolders;
    qint64 placeID = 0;
    for (const Bookmark& bookmark : library().bookmarks) {
        const QString folder =
            bookmark.originalPath.isEmpty() ? QStringLiteral("Misc") : bookmark.originalPath.last();
        if (!folders.count(folder))
            folders[folder] = insertEntry(2, 0, 3, folder.toUtf8(), 0);
        const QByteArray url = bookmark.url.absoluteString().toUtf8();
        // Numbering the places here gives the entries below their fk without a query. Bookmarks
        // sharing a URL still get a place each.
        sqlite3_bind_int64(place, 1, ++placeID);
        sqlite3_bind_text(place, 2, url.constData(), static_cast<int>(url.size()), SQLITE_TRANSIENT);
        sqlite3_step(place);
        sqlite3_reset(place);
        // Firefox keeps microseconds: 1600000000000 ms becomes 1600000000000000. No date becomes
        // 0.
        const qint64 added = bookmark.dateAdded ? bookmark.dateAdded->toMSecsSinceEpoch() * 1000 : 0;
        insertEntry(1, placeID, folders[folder], bookmark.title.toUtf8(), added);
        for (const QString& tag : bookmark.tags.value_or(QStringList())) {
            if (!tagFolders.count(tag))
                tagFolders[tag] = insertEntry(2, 0, 4, tag.toUtf8(), 0);
            // A tag is a further untitled entry for the same place, inside the tag's folder: a
            // bookmark with two tags has one place and three entries.
            insertEntry(1, placeID, tagFolders[tag], QByteArray(), 0);
        }
    }
    // Statements must be finalized before the close, since sqlite3_close refuses a connection that
    // still has some.
    sqlite3_finalize(place);
    sqlite3_finalize(entry);
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// About 50 MB of bookmark HTML (UTF-16 in memory: about 100 MB).
QString largeHTML()
{
    // Whole copies are appended until the text reaches 52,428,800 UTF-16 units of two bytes each,
    // so the result can exceed that by up to one copy.
    const QString& one = exportedHTML();
    QString html;
    while (html.size() * 2 < 100 * 1024 * 1024)
        html += one;
    return html;
}

void BM_ReadHTML(benchmark::State& state)
{
    const QString& html = exportedHTML();
    for (auto _ : state)
        benchmark::DoNotOptimize(HTMLBookmarkParser::parse(html, BrowserKind::file));
    // Parses once more, outside the timed loop, just to count the bookmarks.
    state.counters["bookmarks"] =
        static_cast<double>(HTMLBookmarkParser::parse(html, BrowserKind::file).size());
}
BENCHMARK(BM_ReadHTML)->Unit(benchmark::kMillisecond);

void BM_ExportHTML(benchmark::State& state)
{
    // Calls the exporter itself, because exportedHTML() would hand back the stored document after
    // its first call.
    for (auto _ : state)
        benchmark::DoNotOptimize(
            HTMLExporter::exportLibrary(library().bookmarks, library().categories, "Tidewell"));
    // TIDEWELL_BENCH_EXPORT_TO=<file> keeps the document, e.g. to time another program importing it.
    if (const QString target = qEnvironmentVariable("TIDEWELL_BENCH_EXPORT_TO"); !target.isEmpty()) {
        QFile file(target);
        if (file.open(QIODevice::WriteOnly))
            file.write(exportedHTML().toUtf8());
    }
}
BENCHMARK(BM_ExportHTML)->Unit(benchmark::kMillisecond);

void BM_ReadChromium(benchmark::State& state)
{
    const QByteArray data = chromiumFile();
    for (auto _ : state)
        benchmark::DoNotOptimize(ChromiumImporter::parse(data, BrowserKind::chrome));
    state.counters["bookmarks"] =
        static_cast<double>(ChromiumImporter::parse(data, BrowserKind::chrome).size());
}
BENCHMARK(BM_ReadChromium)->Unit(benchmark::kMillisecond);

void BM_ReadFirefox(benchmark::State& state)
{
    // Deletes the database when the function returns, so it has to outlive the last read.
    QTemporaryDir folder;
    const QString database = folder.filePath("places.sqlite");
    makePlaces(database);
    for (auto _ : state)
        benchmark::DoNotOptimize(FirefoxImporter::read(database, folder.path()));
    state.counters["bookmarks"] = static_cast<double>(FirefoxImporter::read(database, folder.path()).size());
}
BENCHMARK(BM_ReadFirefox)->Unit(benchmark::kMillisecond);

// 0: well formed; 1: no heading is ever closed; 2: no link is ever closed; 3: an early "<a" and
// "<h3" without ">" and nothing after them closed.
void BM_ReadLargeHTML(benchmark::State& state)
{
    QString html = largeHTML();
    switch (state.range(0)) {
    case 1:
        // The match is case-sensitive and relies on the exporter's uppercase tags.
        html.remove(QStringLiteral("</H3>"));
        break;
    case 2:
        html.remove(QStringLiteral("</A>"));
        break;
    case 3:
        // Must come before the prepend, or the new opening would lose the ">" of its own
        // "<DL><p>".
        html.remove(u'>');
        html.prepend(QStringLiteral("<DL><p><a <h3 "));
        break;
    default:
        break;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(HTMLBookmarkParser::parse(html, BrowserKind::file));
    // Taken after the edits, so the cases that remove text report a smaller size.
    state.counters["MB"] = static_cast<double>(html.size()) / (1024 * 1024);
}
// Runs cases 0 to 3 with two passes each, instead of letting the library choose a count for such
// large inputs.
BENCHMARK(BM_ReadLargeHTML)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

BENCHMARK_MAIN();
