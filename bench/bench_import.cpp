// Import of a 100,000-bookmark Chromium file into a library of 100,000 other bookmarks (read,
// merge, save), and a browser sync check when no imported file has changed (file dates only).
#include "LibraryGenerator.h"

#include "import/DetectedSource.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Settings.h"
#include "store/BrowserSources.h"
#include "store/LibraryFile.h"
#include "store/LibraryStore.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int bookmarkCount = 100000;

QByteArray chromiumFile(const LibrarySnapshot& source)
{
    QJsonArray children;
    for (const Bookmark& bookmark : source.bookmarks)
        children.append(QJsonObject{{"type", "url"}, {"name", bookmark.title}, {"url", bookmark.url.absoluteString()},
                                    {"date_added", "13300000000000000"}});
    const QJsonObject roots{{"bookmark_bar", QJsonObject{{"type", "folder"}, {"children", children}}}};
    return QJsonDocument(QJsonObject{{"checksum", "0"}, {"roots", roots}, {"version", 1}}).toJson(QJsonDocument::Compact);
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
        FileSystem::writeAtomically(setUp.folder.filePath(QStringLiteral("library.json")), LibraryFile::encode(snapshot));
    }
    state.counters["created"] = static_cast<double>(created);
}
BENCHMARK(BM_ImportChromiumIntoLibrary)->Unit(benchmark::kMillisecond)->Iterations(3);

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
    FileSystem::writeAtomically(folder.filePath(QStringLiteral("library.json")), LibraryFile::encode(snapshot));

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

