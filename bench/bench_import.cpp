// Import of a 100,000-bookmark Chromium file into a library of 100,000 other bookmarks (read,
// merge, save), of a 100,000-entry bookmark HTML file into a new library as a person waits for it,
// and a browser sync check when no imported file has changed (file dates only).
#include "LibraryGenerator.h"
#include "RealisticLibrary.h"
#include "Reference.h"

#include "import/DetectedSource.h"
#include "import/HTMLBookmarkParser.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Settings.h"
#include "platform/core/UndoManager.h"
#include "store/BrowserSources.h"
#include "store/LibraryFile.h"
#include "store/LibraryStore.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstring>

namespace {

constexpr int bookmarkCount = 100000;

QByteArray chromiumFile(const LibrarySnapshot& source)
{
    QJsonArray children;
    for (const Bookmark& bookmark : source.bookmarks)
        children.append(QJsonObject{{"type", "url"},
                                    {"name", bookmark.title},
                                    {"url", bookmark.url.absoluteString()},
                                    {"date_added", "13300000000000000"}});
    const QJsonObject roots{{"bookmark_bar", QJsonObject{{"type", "folder"}, {"children", children}}}};
    return QJsonDocument(QJsonObject{{"checksum", "0"}, {"roots", roots}, {"version", 1}})
        .toJson(QJsonDocument::Compact);
}

// A different seed gives other addresses: nearly every imported bookmark is new.
struct ImportSetUp {
    QTemporaryDir folder;
    LibrarySnapshot library = LibraryGenerator::make(bookmarkCount, 1);
    DetectedSource source;

    ImportSetUp()
    {
        source.kind = BrowserKind::chrome;
        source.browserName = QStringLiteral("Chrome");
        source.fileURL = folder.filePath(QStringLiteral("Bookmarks"));
        FileSystem::writeAtomically(source.fileURL, chromiumFile(LibraryGenerator::make(bookmarkCount, 2)));
    }
};

LibraryStore::Dependencies quietDependencies(const QString& folder)
{
    LibraryStore::Dependencies dependencies;
    dependencies.libraryFolder = folder;
    dependencies.settings = Settings::inMemory();
    dependencies.browserSources = BrowserSources::unavailable();
    return dependencies;
}

void BM_ImportChromiumIntoLibrary(benchmark::State& state)
{
    static ImportSetUp setUp;
    qsizetype created = 0;
    for (auto _ : state) {
        state.PauseTiming();
        LibraryStore store(true, quietDependencies(setUp.folder.path()));
        store.setBookmarks(setUp.library.bookmarks);
        state.ResumeTiming();

        const QList<RawBookmark> raw = LibraryStore::readSources({setUp.source});
        created = store.merge(raw, false);
        LibrarySnapshot snapshot;
        snapshot.bookmarks = store.bookmarks();
        FileSystem::writeAtomically(setUp.folder.filePath(QStringLiteral("library.json")),
                                    LibraryFile::encode(snapshot));
    }
    state.counters["created"] = static_cast<double>(created);
}
BENCHMARK(BM_ImportChromiumIntoLibrary)->Unit(benchmark::kMillisecond)->Iterations(3);

// The least a reader of the file does: read it and find every "<A " in it.
QByteArray readAndScan(const QString& file)
{
    const QByteArray bytes = *FileSystem::readAll(file);
    qsizetype links = 0;
    for (const char* at = bytes.constData();
         (at = static_cast<const char*>(std::memchr(at, '<', static_cast<size_t>(bytes.constEnd() - at))));
         ++at)
        if (bytes.constEnd() - at > 2 && (at[1] | 0x20) == 'a' && at[2] == ' ')
            ++links;
    benchmark::DoNotOptimize(links);
    return bytes;
}

// "Import a File…" of a browser's bookmark HTML export into a new library, end to end: read,
// decode, parse, merge as one undo step, then the save the import schedules, written at once.
// Reference: read the same file, find every "<A " in it, write its bytes atomically with fsync.
void import_html(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("bookmarks.html"));
    FileSystem::writeAtomically(file, RealisticLibrary::bookmarkHTML(count));
    state.counters["file_MB"] = static_cast<double>(QFileInfo(file).size()) / 1e6;

    const Reference::Figure reference = Reference::median(5, [&] {
        const QByteArray bytes = readAndScan(file);
        FileSystem::writeAtomically(folder.filePath(QStringLiteral("copy.html")), bytes);
    });

    Reference::Timings timings, importing, saving;
    qsizetype imported = 0;
    int run = 0;
    for (auto _ : state) {
        const QString libraryFolder = folder.filePath(QStringLiteral("library%1").arg(run++));
        auto store = std::make_unique<LibraryStore>(false, quietDependencies(libraryFolder));
        UndoManager undo; // the window's history, as in the application: the import is one step
        store->setUndoManager(&undo);
        QElapsedTimer waited;
        waited.start();
        while (!store->hasLoaded() && waited.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        timings.time(state, [&] {
            importing.add(Reference::measure([&] { imported = QCoro::waitFor(store->importHTML(file)); }));
            saving.add(Reference::measure([&] { store->flushPendingSave(); }));
        });
        store.reset();
    }
    state.counters["imported"] = static_cast<double>(imported);
    // The part before the save (read, decode, parse, merge, undo step) and the save on its own.
    state.counters["import_cpu_ms"] = importing.median().cpu * 1e3;
    state.counters["import_ms"] = importing.median().wall * 1e3;
    state.counters["save_cpu_ms"] = saving.median().cpu * 1e3;
    state.counters["save_ms"] = saving.median().wall * 1e3;
    Reference::report(state, timings.median(), reference);
}
BENCHMARK(import_html)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The import's work before the save, phase by phase (process CPU, one run each): read the file,
// parse it (its bytes read in place as UTF-8), merge the bookmarks into a new library. Reference:
// read + tag scan.
void import_html_phases(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("bookmarks.html"));
    FileSystem::writeAtomically(file, RealisticLibrary::bookmarkHTML(count));
    const Reference::Figure reference = Reference::median(5, [&] { readAndScan(file); });

    Reference::Timings reading, parsing, merging, total;
    int run = 0;
    for (auto _ : state) {
        auto store = std::make_unique<LibraryStore>(
            false, quietDependencies(folder.filePath(QStringLiteral("library%1").arg(run++))));
        QElapsedTimer waited;
        waited.start();
        while (!store->hasLoaded() && waited.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        QByteArray bytes;
        QList<RawBookmark> raw;
        total.time(state, [&] {
            reading.add(Reference::measure([&] { bytes = *FileSystem::readAll(file); }));
            parsing.add(
                Reference::measure([&] { raw = *HTMLBookmarkParser::parseUTF8(bytes, BrowserKind::file); }));
            merging.add(Reference::measure([&] { store->merge(std::move(raw), false); }));
        });
        store.reset();
    }
    state.counters["read_cpu_ms"] = reading.median().cpu * 1e3;
    state.counters["parse_cpu_ms"] = parsing.median().cpu * 1e3;
    state.counters["merge_cpu_ms"] = merging.median().cpu * 1e3;
    Reference::report(state, total.median(), reference);
}
BENCHMARK(import_html_phases)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_SyncCheckWithoutChanges(benchmark::State& state)
{
    const int files = static_cast<int>(state.range(0));
    QTemporaryDir folder;
    LibrarySnapshot snapshot = LibraryGenerator::make(bookmarkCount, 1);
    QMap<QString, QDateTime> synced;
    QList<DetectedSource> detected;
    for (int i = 0; i < files; ++i) {
        DetectedSource source;
        source.kind = BrowserKind::chrome;
        source.fileURL = folder.filePath(QStringLiteral("Bookmarks%1").arg(i));
        FileSystem::writeAtomically(source.fileURL, "{}");
        synced.insert(source.fileURL, *FileSystem::modificationDate(source.fileURL));
        detected.append(source);
    }
    snapshot.syncedSources = synced;
    FileSystem::writeAtomically(folder.filePath(QStringLiteral("library.json")),
                                LibraryFile::encode(snapshot));

    LibraryStore store(false, quietDependencies(folder.path()));
    QElapsedTimer waited;
    waited.start();
    while (!store.hasLoaded() && waited.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    store.setDetectedSources(detected);

    for (auto _ : state)
        QCoro::waitFor(store.checkForBrowserChanges());
    state.counters["files"] = files;
}
BENCHMARK(BM_SyncCheckWithoutChanges)->Arg(1)->Arg(20)->Unit(benchmark::kMicrosecond);

} // namespace
