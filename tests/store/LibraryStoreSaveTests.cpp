#include "ImportTestSupport.h"
#include "StoreTestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <new>
#include <sys/file.h>
#include <unistd.h>

TEST(LibraryStoreSave, ABurstOfEditsGivesOneWriteOfTheLastStateAfterTheLastEdit)
{
    StoreFixture fixture;
    auto store = fixture.loadedStore();
    ASSERT_TRUE(store);

    QDateTime lastCall;
    for (int i = 0; i < 5; ++i) {
        store->setBookmarks(store->bookmarks() +
                            QList<Bookmark>{makeBookmark(QStringLiteral("https://e%1.example/").arg(i))});
        lastCall = fixture.clock->now();
        store->scheduleSave();
        fixture.scheduler->advance(300ms);
        fixture.clock->advance(300);
    }
    EXPECT_FALSE(fixture.folder.exists(Persistence::libraryFileName));

    fixture.scheduler->advance(99ms); // 399 ms after the last edit
    QCoreApplication::processEvents();
    EXPECT_FALSE(fixture.folder.exists(Persistence::libraryFileName));
    fixture.scheduler->advance(1ms);
    ASSERT_TRUE(runUntil([&] { return fixture.saves == 1; }));

    const std::optional<LibrarySnapshot> written = fixture.readLibrary();
    ASSERT_TRUE(written);
    EXPECT_EQ(written->bookmarks, store->bookmarks());
    EXPECT_EQ(written->version, 1);
    EXPECT_EQ(written->lastImported,
              lastCall.addMSecs(-lastCall.time().msec())); // the file keeps whole seconds
    // Written as the file keeps them: deleted keys and synced sources always, sync blocks only when any.
    EXPECT_EQ(written->deletedKeys, QStringList());
    EXPECT_EQ(written->syncedSources, (QMap<QString, QDateTime>()));
    EXPECT_FALSE(written->syncBlockedKeys);

    // The index refresh follows the last change by 5 s, once.
    fixture.scheduler->advance(4600ms);
    EXPECT_EQ(fixture.spotlight->updates.size(), 1);
    EXPECT_EQ(fixture.spotlight->updates.last().bookmarks.size(), 5);
    EXPECT_EQ(fixture.scheduler->pendingCount(), 0);
    EXPECT_EQ(fixture.saves, 1);
}

TEST(LibraryStoreSave, AFailedWriteIsToldOncePerRunOfFailuresAndRetriedAtTheNextChange)
{
    StoreFixture fixture;
    auto store = fixture.loadedStore();
    ASSERT_TRUE(store);
    // A folder where the library file belongs makes every write fail, also for root.
    ASSERT_TRUE(QDir(fixture.folder.path()).mkdir(Persistence::libraryFileName));

    auto edit = [&](const QString& address) {
        store->setBookmarks(store->bookmarks() + QList<Bookmark>{makeBookmark(address)});
        store->scheduleSave();
        return fixture.runSave();
    };

    ASSERT_TRUE(edit("https://a.example/"));
    EXPECT_EQ(fixture.failedSaves, 1);
    ASSERT_TRUE(store->toast());
    EXPECT_EQ(store->toast()->message, "Couldn't save your library");
    EXPECT_EQ(store->toast()->symbol, "exclamationmark.triangle");
    EXPECT_FALSE(store->toast()->actionTitle);
    const QUuid firstToast = store->toast()->id;

    ASSERT_TRUE(edit("https://b.example/"));
    EXPECT_EQ(fixture.failedSaves, 2);
    ASSERT_TRUE(store->toast());
    EXPECT_EQ(store->toast()->id, firstToast); // the same run of failures: no second toast

    ASSERT_TRUE(QDir(fixture.folder.path()).rmdir(Persistence::libraryFileName));
    ASSERT_TRUE(edit("https://c.example/"));
    EXPECT_EQ(fixture.failedSaves, 2);
    EXPECT_EQ(fixture.readLibrary()->bookmarks.size(), 3); // the retry carries every change

    fixture.scheduler->advance(3s); // the toast has gone by now
    QFile::remove(fixture.libraryPath());
    ASSERT_TRUE(QDir(fixture.folder.path()).mkdir(Persistence::libraryFileName));
    ASSERT_TRUE(edit("https://d.example/"));
    ASSERT_TRUE(store->toast()); // a new run of failures is told again
    EXPECT_NE(store->toast()->id, firstToast);
}

TEST(LibraryStoreSave, ASaveStillWaitingIsWrittenWhenTheStoreGoesAway)
{
    StoreFixture fixture;
    auto store = fixture.loadedStore();
    ASSERT_TRUE(store);
    store->setBookmarks({makeBookmark("https://a.example/")});
    store->scheduleSave();
    fixture.scheduler->advance(100ms);

    store.reset();
    ASSERT_TRUE(fixture.readLibrary());
    EXPECT_EQ(fixture.readLibrary()->bookmarks.size(), 1);
    fixture.scheduler->advance(1s); // the cancelled delay does not write again
}

TEST(LibraryStoreSave, FlushingWritesOnlyASaveThatIsStillWaiting)
{
    StoreFixture fixture;
    auto store = fixture.loadedStore();
    ASSERT_TRUE(store);
    store->flushPendingSave();
    EXPECT_FALSE(fixture.folder.exists(Persistence::libraryFileName));

    store->setBookmarks({makeBookmark("https://a.example/")});
    store->scheduleSave();
    store->flushPendingSave();
    EXPECT_EQ(fixture.readLibrary()->bookmarks.size(), 1);
    EXPECT_TRUE(store->saveWork()->isCancelled());
}

TEST(LibraryStoreSave, PreviewModeNeverLoadsOrWritesTheLibrary)
{
    StoreFixture fixture;
    LibrarySnapshot library;
    library.bookmarks = {makeBookmark("https://a.example/")};
    fixture.writeLibrary(library);
    const QByteArray file = fixture.folder.read(Persistence::libraryFileName);

    auto store = fixture.makeStore(true);
    QCoreApplication::processEvents();
    EXPECT_FALSE(store->hasLoaded());
    EXPECT_TRUE(store->bookmarks().isEmpty());

    store->setBookmarks({makeBookmark("https://b.example/")});
    store->scheduleSave();
    store->scheduleSpotlightUpdate();
    store->showFirstRunTipLater();
    EXPECT_EQ(fixture.scheduler->pendingCount(), 0);
    store.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(fixture.folder.read(Persistence::libraryFileName), file);
    EXPECT_EQ(fixture.folder.entries(), QStringList{Persistence::libraryFileName});
    EXPECT_FALSE(fixture.settings->contains(LibraryStore::shownFirstRunTipKey));
}

TEST(LibraryStoreSave, ASaveBeforeTheLoadHasEndedIsDropped)
{
    StoreFixture fixture;
    auto store = fixture.makeStore();
    store->setBookmarks({makeBookmark("https://early.example/")});
    store->scheduleSave();
    EXPECT_FALSE(store->saveWork());
}

TEST(LibraryStoreSave, WhileTheLibraryCannotBeWrittenTheStoreSaysWhyAndTriesAgainEveryThirtySeconds)
{
    StoreFixture fixture;
    auto store = fixture.loadedStore();
    ASSERT_TRUE(store);
    QList<bool> problemShown;
    QObject::connect(store.get(), &LibraryStore::saveProblemChanged,
                     [&] { problemShown.append(store->saveProblem().has_value()); });
    ASSERT_TRUE(QDir(fixture.folder.path()).mkdir(Persistence::libraryFileName)); // fails for root too

    store->setBookmarks({makeBookmark("https://a.example/")});
    store->scheduleSave();
    ASSERT_TRUE(fixture.runSave());
    ASSERT_TRUE(store->saveProblem());
    EXPECT_FALSE(store->saveProblem()->isEmpty());

    const auto retry = [&](std::chrono::milliseconds wait) {
        const int before = fixture.saves;
        fixture.scheduler->advance(wait);
        return runUntil([&] { return fixture.saves > before; });
    };
    const std::chrono::milliseconds failedAt = fixture.scheduler->now();
    fixture.scheduler->advance(5s); // the search-index refresh
    EXPECT_EQ(fixture.scheduler->pendingCount(), 1);
    EXPECT_EQ(fixture.scheduler->nextDue(),
              failedAt + LibraryStore::saveRetryInterval - fixture.scheduler->now());
    ASSERT_TRUE(retry(25s));
    EXPECT_EQ(fixture.failedSaves, 2);
    EXPECT_TRUE(store->saveProblem());

    // An edit meanwhile is in the next attempt; the first success clears the problem and the retries.
    store->setBookmarks(store->bookmarks() + QList<Bookmark>{makeBookmark("https://b.example/")});
    ASSERT_TRUE(QDir(fixture.folder.path()).rmdir(Persistence::libraryFileName));
    ASSERT_TRUE(retry(30s));
    EXPECT_FALSE(store->saveProblem());
    EXPECT_EQ(fixture.readLibrary()->bookmarks.size(), 2);
    EXPECT_EQ(problemShown, (QList<bool>{true, false}));
    EXPECT_EQ(fixture.scheduler->pendingCount(), 0) << "no attempts once saved";
}

TEST(LibraryStoreSave, BeforeQuittingWhatIsNotOnDiskIsWrittenAndTheOutcomeTold)
{
    StoreFixture fixture;
    auto store = fixture.loadedStore();
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->saveBeforeQuit());
    EXPECT_EQ(fixture.saves, 0) << "nothing to write";

    store->setBookmarks({makeBookmark("https://a.example/")});
    store->scheduleSave(); // still waiting in its delay
    EXPECT_TRUE(store->saveBeforeQuit());
    EXPECT_EQ(fixture.readLibrary()->bookmarks.size(), 1);

    ASSERT_TRUE(QFile::remove(fixture.libraryPath()));
    ASSERT_TRUE(QDir(fixture.folder.path()).mkdir(Persistence::libraryFileName));
    store->setBookmarks(store->bookmarks() + QList<Bookmark>{makeBookmark("https://b.example/")});
    store->scheduleSave();
    EXPECT_FALSE(store->saveBeforeQuit());
    EXPECT_TRUE(store->saveProblem());
    EXPECT_FALSE(store->saveBeforeQuit()) << "still failing: asked again";

    ASSERT_TRUE(QDir(fixture.folder.path()).rmdir(Persistence::libraryFileName));
    EXPECT_TRUE(store->saveBeforeQuit()) << "the library after a failed write is written";
    EXPECT_FALSE(store->saveProblem());
    EXPECT_EQ(fixture.readLibrary()->bookmarks.size(), 2);
}

// A save that cannot allocate the encoded library is a failed save like any other: the window says
// why, the store tries again, and the process goes on with every edit in memory.
TEST(LibraryStoreSave, RunningOutOfMemoryWhileSavingIsAFailedSave)
{
    StoreFixture fixture;
    auto memoryShort = std::make_shared<std::atomic<bool>>(true);
    fixture.persistence = [memoryShort](const QString& folder, std::shared_ptr<Clock> clock) {
        Persistence::Setup setup;
        setup.encode = [memoryShort](const LibrarySnapshot& snapshot) {
            if (*memoryShort)
                throw std::bad_alloc();
            return LibraryFile::encode(snapshot);
        };
        return std::make_unique<Persistence>(folder, std::move(clock), setup);
    };
    auto store = fixture.loadedStore();
    ASSERT_TRUE(store);

    store->setBookmarks({makeBookmark("https://a.example/")});
    store->scheduleSave();
    ASSERT_TRUE(fixture.runSave());
    EXPECT_EQ(fixture.failedSaves, 1);
    EXPECT_EQ(store->saveProblem(), QStringLiteral("Not enough memory to write the library file."));
    ASSERT_TRUE(store->toast());
    EXPECT_EQ(store->toast()->message, "Couldn't save your library");
    EXPECT_FALSE(store->saveBeforeQuit()) << "quitting now would lose the edit";

    *memoryShort = false;
    const int before = fixture.saves;
    fixture.scheduler->advance(LibraryStore::saveRetryInterval);
    ASSERT_TRUE(runUntil([&] { return fixture.saves > before; }));
    EXPECT_FALSE(store->saveProblem());
    EXPECT_EQ(fixture.readLibrary()->bookmarks.size(), 1);
}

namespace {

// A store whose library is kept in `unsaved` when a session ends with changes it cannot save.
void keepUnsavedIn(StoreFixture& fixture, const QString& unsaved)
{
    fixture.persistence = [unsaved](const QString& folder, std::shared_ptr<Clock> clock) {
        Persistence::Setup setup;
        setup.unsavedFolders = {unsaved};
        return std::make_unique<Persistence>(folder, std::move(clock), setup);
    };
}

} // namespace

// A session that ends (the session manager's signal: nothing may be asked) while the library file
// cannot be written keeps the whole library in a file of its own, once for each state of it.
TEST(LibraryStoreSave, ASessionEndingWhileSavesFailKeepsTheLibraryInAFileOfItsOwn)
{
    StoreFixture fixture;
    const QString unsaved = fixture.folder.file(QStringLiteral("state/Tidewell"));
    keepUnsavedIn(fixture, unsaved);
    auto store = fixture.loadedStore();
    ASSERT_TRUE(store);
    LibraryStore::SessionEnd end = store->saveAtSessionEnd();
    EXPECT_TRUE(end.saved) << "nothing to write";
    EXPECT_TRUE(end.keptAt.isEmpty());

    ASSERT_TRUE(QDir(fixture.folder.path()).mkdir(Persistence::libraryFileName)); // every write fails
    store->setBookmarks({makeBookmark("https://a.example/"), makeBookmark("https://b.example/")});
    store->scheduleSave(); // still waiting in its delay
    end = store->saveAtSessionEnd();
    EXPECT_FALSE(end.saved);
    EXPECT_FALSE(end.reason.isEmpty());
    EXPECT_EQ(end.keptAt, unsaved + QStringLiteral("/library-unsaved-2025-03-07T14-05-09.json"));
    const std::optional<LibrarySnapshot> kept = LibraryFile::decode(
        fixture.folder.read(QStringLiteral("state/Tidewell/") + QFileInfo(end.keptAt).fileName()));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->bookmarks, store->bookmarks());

    // Asked again (a second signal) with nothing changed: nothing more is written.
    fixture.clock->advance(5000);
    EXPECT_EQ(store->saveAtSessionEnd().keptAt, end.keptAt);
    EXPECT_EQ(QDir(unsaved).entryList(QDir::Files).size(), 1);

    store->setBookmarks(store->bookmarks() + QList<Bookmark>{makeBookmark("https://c.example/")});
    store->scheduleSave();
    const LibraryStore::SessionEnd later = store->saveAtSessionEnd();
    EXPECT_NE(later.keptAt, end.keptAt);
    EXPECT_EQ(LibraryFile::decode(
                  fixture.folder.read(QStringLiteral("state/Tidewell/") + QFileInfo(later.keptAt).fileName()))
                  ->bookmarks.size(),
              3);
}

// Saving off since the load (a library file that could not be read) and changes made since: they
// count as unsaved, so quitting asks and a session's end keeps them. Without changes nothing is kept.
TEST(LibraryStoreSave, ChangesInASessionWhoseSavingIsOffCountAsUnsaved)
{
    StoreFixture fixture;
    const QString unsaved = fixture.folder.file(QStringLiteral("state"));
    keepUnsavedIn(fixture, unsaved);
    ASSERT_TRUE(QDir(fixture.folder.path()).mkdir(Persistence::libraryFileName)); // no file: never saved over
    auto store = fixture.loadedStore();
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->savesBlocked());
    EXPECT_TRUE(store->saveBeforeQuit());
    EXPECT_TRUE(store->saveAtSessionEnd().saved);
    EXPECT_FALSE(QFileInfo::exists(unsaved));

    const qsizetype added = store->merge(
        {makeRaw(QStringLiteral("https://imported.example/"), QStringLiteral("Imported"))}, false);
    ASSERT_EQ(added, 1);
    EXPECT_FALSE(store->saveBeforeQuit()) << "quitting would lose the import";
    const LibraryStore::SessionEnd end = store->saveAtSessionEnd();
    EXPECT_FALSE(end.saved);
    EXPECT_EQ(end.reason, Persistence::savingOffReason);
    ASSERT_FALSE(end.keptAt.isEmpty());
    EXPECT_EQ(
        LibraryFile::decode(fixture.folder.read(QStringLiteral("state/") + QFileInfo(end.keptAt).fileName()))
            ->bookmarks.size(),
        1);
    EXPECT_TRUE(QFileInfo(fixture.libraryPath()).isDir()) << "the library's place is left alone";
}

// A copy that runs without the library's lock file (it could not be made when the copy started)
// takes it before it writes. While another process holds it nothing is written and the save problem
// says so; once it is free the copy takes it and writes. Had the other one written the library in the
// meantime, this copy's library would undo that: it writes nothing more, lets the lock go for a later
// start, and says why. (flock belongs to an open file: a lock taken through another open of
// library.lock is another process's to the store.)
TEST(LibraryStoreSave, WithoutTheLibrarysLockNothingIsWrittenWhileAnotherProcessHoldsIt)
{
    for (const bool otherWrites : {false, true}) {
        SCOPED_TRACE(otherWrites ? "the other process writes the library"
                                 : "the other process only holds it");
        StoreFixture fixture;
        LibrarySnapshot library;
        library.bookmarks = {makeBookmark("https://a.example/"), makeBookmark("https://b.example/")};
        fixture.writeLibrary(library);
        const QByteArray lockPath = QFile::encodeName(fixture.folder.file(LibraryLock::fileName));
        const int other = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(other, 0);
        ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
        fixture.libraryLock = std::make_shared<LibraryLock>(fixture.folder.path());
        auto store = fixture.loadedStore();
        ASSERT_TRUE(store);
        ASSERT_EQ(store->bookmarks().size(), 2);

        store->setBookmarks(store->bookmarks() + QList<Bookmark>{makeBookmark("https://c.example/")});
        store->scheduleSave();
        ASSERT_TRUE(fixture.runSave());
        EXPECT_EQ(store->saveProblem(), Persistence::anotherCopyReason);
        EXPECT_EQ(fixture.readLibrary()->bookmarks.size(), 2);
        EXPECT_EQ(fixture.folder.entries(), (QStringList{"library.json", "library.lock"}));

        if (otherWrites) {
            library.bookmarks.append(makeBookmark("https://other.example/"));
            library.bookmarks.append(makeBookmark("https://another.example/"));
            fixture.writeLibrary(library);
        }
        ::close(other);
        const int before = fixture.saves;
        fixture.scheduler->advance(LibraryStore::saveRetryInterval);
        ASSERT_TRUE(runUntil([&] { return fixture.saves > before; }));
        if (!otherWrites) {
            EXPECT_FALSE(store->saveProblem());
            EXPECT_EQ(fixture.readLibrary()->bookmarks, store->bookmarks());
            EXPECT_TRUE(fixture.libraryLock->holdsFile());
            continue;
        }
        EXPECT_EQ(store->saveProblem(), Persistence::changedElsewhereReason);
        EXPECT_EQ(fixture.readLibrary()->bookmarks.size(), 4);
        EXPECT_FALSE(fixture.libraryLock->holdsFile());
        // Nor at the next change, nor at quit.
        store->setBookmarks(store->bookmarks() + QList<Bookmark>{makeBookmark("https://d.example/")});
        store->scheduleSave();
        ASSERT_TRUE(fixture.runSave());
        EXPECT_FALSE(store->saveBeforeQuit());
        EXPECT_EQ(store->saveProblem(), Persistence::changedElsewhereReason);
        EXPECT_EQ(fixture.readLibrary()->bookmarks, library.bookmarks);
    }
}
