#pragma once

#include "models/Bookmark.h"
#include "models/LibrarySnapshot.h"
#include "platform/core/Settings.h"
#include "platform/testing/FakeClock.h"
#include "platform/testing/ManualScheduler.h"
#include "platform/testing/RecordingSpotlightIndex.h"
#include "store/BrowserSources.h"
#include "store/LibraryFile.h"
#include "store/LibraryStore.h"
#include "store/OrganizeRuns.h"
#include "store/Persistence.h"
#include "support/AsyncTestSupport.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

using namespace std::chrono_literals;

inline Bookmark makeBookmark(const QString& address, const QString& title = QString())
{
    Bookmark bookmark;
    bookmark.url = *URL::fromString(address);
    bookmark.title = title;
    return bookmark;
}

inline BookmarkCategory makeCategory(const QString& name, const QString& symbol = QStringLiteral("star"))
{
    BookmarkCategory category;
    category.name = name;
    category.symbol = symbol;
    return category;
}

// Every part of the library an undo step restores, compared one by one for readable failures.
inline void expectSameLibrary(const LibraryState& actual, const LibraryState& expected)
{
    EXPECT_EQ(actual.bookmarks, expected.bookmarks);
    EXPECT_EQ(actual.categories, expected.categories);
    EXPECT_EQ(actual.deletedKeys, expected.deletedKeys);
    EXPECT_EQ(actual.syncBlockedKeys, expected.syncBlockedKeys);
    EXPECT_EQ(actual.syncedSources, expected.syncedSources);
}

// A store over a temporary library folder, in virtual time.
struct StoreFixture {
    TempFolder folder;
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<Settings> settings = Settings::inMemory();
    std::shared_ptr<RecordingSpotlightIndex> spotlight = std::make_shared<RecordingSpotlightIndex>();
    std::shared_ptr<SymbolPicker> symbolPicker;                                     // none: the store's own
    std::shared_ptr<LinkChecker> linkChecker;                                       // none: the store's own
    std::shared_ptr<BrowserSources> browserSources = BrowserSources::unavailable(); // nothing found, no loop
    std::shared_ptr<OrganizeRuns> organizeRuns;                                     // none: the store's own
    std::shared_ptr<Pasteboard> pasteboard;                             // none: an empty clipboard
    std::shared_ptr<Workspace> workspace;                               // none: opens nothing
    std::function<QCoro::Task<std::optional<QString>>(QUrl)> pageTitle; // none: the web
    // Makes the store's Persistence; none: the store's own on the folder.
    std::function<std::unique_ptr<Persistence>(const QString& folder, std::shared_ptr<Clock> clock)>
        persistence;
    // The library's lock the store takes before it writes; none: it writes without one.
    std::shared_ptr<LibraryLock> libraryLock;
    // The store finds its library folder as the application does (TIDEWELL_LIBRARY_DIR) instead of
    // being handed the fixture's.
    bool folderAsTheApplication = false;
    int saves = 0;
    int failedSaves = 0;

    QString libraryPath() const { return folder.file(Persistence::libraryFileName); }

    void writeLibrary(const LibrarySnapshot& snapshot,
                      const QString& name = Persistence::libraryFileName) const
    {
        folder.write(name, LibraryFile::encode(snapshot));
    }

    std::optional<LibrarySnapshot> readLibrary() const
    {
        return LibraryFile::decode(folder.read(Persistence::libraryFileName));
    }

    std::unique_ptr<LibraryStore> makeStore(bool preview = false)
    {
        LibraryStore::Dependencies dependencies;
        if (!folderAsTheApplication)
            dependencies.libraryFolder = folder.path();
        dependencies.clock = clock;
        dependencies.scheduler = scheduler;
        dependencies.settings = settings;
        dependencies.spotlight = spotlight;
        dependencies.symbolPicker = symbolPicker;
        dependencies.linkChecker = linkChecker;
        dependencies.browserSources = browserSources;
        dependencies.organizeRuns = organizeRuns;
        dependencies.pasteboard = pasteboard;
        dependencies.workspace = workspace;
        dependencies.pageTitle = pageTitle;
        dependencies.persistence = persistence;
        dependencies.libraryLock = libraryLock;
        auto store = std::make_unique<LibraryStore>(preview, std::move(dependencies));
        QObject::connect(store.get(), &LibraryStore::saveFinished, [this](bool written) {
            ++saves;
            if (!written)
                ++failedSaves;
        });
        return store;
    }

    // A store whose start-up load has ended.
    std::unique_ptr<LibraryStore> loadedStore()
    {
        auto store = makeStore();
        bool finished = false;
        const QMetaObject::Connection connection =
            QObject::connect(store.get(), &LibraryStore::loadFinished, [&finished] { finished = true; });
        const bool loaded = runUntil([&] { return finished; });
        QObject::disconnect(connection);
        return loaded ? std::move(store) : nullptr;
    }

    // Lets the scheduled save run and waits until it has been written.
    bool runSave()
    {
        const int before = saves;
        scheduler->advance(400ms);
        return runUntil([&] { return saves > before; });
    }
};
