/*
 * Runs a LibraryStore's browser sync, its bring-back of deleted bookmarks and its discovery of
 * browser stores against bookmark files written into a fake home folder. A typical test rewrites a
 * browser's file, gives it a chosen modification date, waits for a check and then looks at the
 * bookmarks, the toast and the date recorded for that file in syncedSources. That recorded date is
 * what the next check compares with, so a file has to be dated after it is written, because
 * writing sets its own date. A check follows a file when it is both in syncedSources and among the
 * detected sources.
 */
#include "ImportTestSupport.h"

#include "support/PlacesDatabase.h"

#include <gtest/gtest.h>

namespace {

// The sync dates below are offsets from this fixed moment, so the expected values are exact and do
// not depend on the clock.
const QDateTime recorded(QDate(2025, 1, 1), QTime(12, 0), Qt::UTC);

// A library of one bookmark that has imported a Chrome and a Safari store, both recorded at
// `recorded`, and knows them as detected sources.
struct SyncFixture : ImportFixture {
    // The base class is built before these members, so `home` is ready when they write their
    // files. Both files hold the one bookmark the library already has, so reading them unchanged
    // would add nothing.
    QString chrome =
        home.write("chrome/Bookmarks", FakeHome::chromiumBookmarks({{"Kept", "https://kept.example/"}}));
    QString safari =
        home.write("Bookmarks.plist", FakeHome::safariBookmarks({{"Kept", "https://kept.example/"}}));

    SyncFixture() : ImportFixture({makeBookmark("https://kept.example/", "Kept")})
    {
        // Writing left the files with another date. Dated exactly `recorded`, they match the
        // entries set below and count as unchanged until a test moves them.
        touch(chrome, recorded);
        touch(safari, recorded);
        store->setSyncedSources({{chrome, recorded}, {safari, recorded}});
        store->setDetectedSources(
            {makeSource(BrowserKind::chrome, chrome), makeSource(BrowserKind::safari, safari)});
    }

    // Replaces the whole file, then dates it `msecsAfter` past `recorded`. Links left out of the
    // new list stay in the library: a test that writes just A still ends with two bookmarks, Kept
    // and A.
    void changeChrome(const FakeHome::Links& links, qint64 msecsAfter = 5000)
    {
        home.write("chrome/Bookmarks", FakeHome::chromiumBookmarks(links));
        touch(chrome, recorded.addMSecs(msecsAfter));
    }

    // Blocks until the coroutine has finished, so the expectations after it see the final state.
    void check() { QCoro::waitFor(store->checkForBrowserChanges()); }
};

} // namespace

TEST(BrowserSync, AChangedStoreBringsItsNewBookmarksWithOneToast)
{
    SyncFixture f;
    // Newly synced bookmarks are sent to sorting when there is a category to file them under;
    // without this line `sorted` would stay 0.
    f.store->setCategories({makeCategory("News")});
    f.changeChrome(
        {{"Kept", "https://kept.example/"}, {"A", "https://a.example/"}, {"B", "https://b.example/"}});
    // Safari's file gets a new date but the same content. It still counts as a changed store, so
    // the toast names it although both new bookmarks come from Chrome.
    f.home.write("Bookmarks.plist", FakeHome::safariBookmarks({{"Kept", "https://kept.example/"}}));
    ImportFixture::touch(f.safari, recorded.addSecs(60));

    f.check();
    EXPECT_EQ(addresses(f.store->bookmarks()),
              (QStringList{"https://kept.example/", "https://a.example/", "https://b.example/"}));
    EXPECT_EQ(f.toastMessage(), "2 new bookmarks from Chrome & Safari");
    EXPECT_EQ(f.store->toast()->symbol, "arrow.triangle.2.circlepath");
    EXPECT_EQ(f.store->syncedSources().value(f.chrome), recorded.addMSecs(5000));
    EXPECT_EQ(f.store->syncedSources().value(f.safari), recorded.addSecs(60));
    // Two changed stores in one check lead to a single sorting run.
    EXPECT_EQ(f.runs->sorted, 1);
    EXPECT_FALSE(f.undo.canUndo()); // sync records no undo step

    // One more, from one browser; no categories: nothing is filed.
    f.store->setCategories({});
    // The first check recorded Chrome at +5000 ms, so the default offset would look unchanged
    // here; +10000 is clearly later.
    f.changeChrome({{"C", "https://c.example/"}}, 10'000);
    f.check();
    EXPECT_EQ(f.toastMessage(), "1 new bookmark from Chrome");
    // Still the run counted in the first check.
    EXPECT_EQ(f.runs->sorted, 1);
    EXPECT_EQ(f.runs->organized, 0);
}

TEST(BrowserSync, AFileCountsAsChangedOnlyMoreThanASecondAfterItsDate)
{
    SyncFixture f;
    // Half a second is within the tolerance, so the file is not read although its content differs.
    f.changeChrome({{"A", "https://a.example/"}}, 500);
    f.check();
    EXPECT_EQ(f.store->bookmarks().size(), 1);
    // The recorded date must not creep along with ignored changes. Had it moved to +500, the +1500
    // below would be exactly 1000 ms later, which is not more than a second, and A would be
    // missed.
    EXPECT_EQ(f.store->syncedSources().value(f.chrome), recorded);

    // The content was already written above; the date alone now makes the difference, 1500 ms
    // against `recorded`.
    ImportFixture::touch(f.chrome, recorded.addMSecs(1500));
    f.check();
    EXPECT_EQ(f.store->bookmarks().size(), 2);
    EXPECT_EQ(f.store->syncedSources().value(f.chrome), recorded.addMSecs(1500));
}

TEST(BrowserSync, NothingNewMeansNoToastButTheNewDateIsKept)
{
    SyncFixture f;
    f.store->setCategories({makeCategory("News")});
    f.store->setDeletedKeys({"https://gone.example"});
    f.changeChrome({{"Kept", "https://kept.example/"}, {"Gone", "https://gone.example/"}});
    f.check();
    EXPECT_FALSE(f.store->toast());
    EXPECT_EQ(f.runs->sorted, 0);
    EXPECT_EQ(f.store->syncedSources().value(f.chrome), recorded.addMSecs(5000));
    // The new date has to reach the saved library as well, or a store loaded from it would compare
    // with the old date and read the same file again.
    EXPECT_TRUE(f.runSave());
    EXPECT_EQ(f.readLibrary()->syncedSources->value(f.chrome), recorded.addSecs(5));
}

TEST(BrowserSync, AFailedReadKeepsTheOldDateSoTheNextCheckReadsAgain)
{
    SyncFixture f;
    // Stands for a file caught while the browser is still writing it: the date has moved, but the
    // JSON cannot be parsed.
    f.home.write("chrome/Bookmarks", "{ truncated");
    ImportFixture::touch(f.chrome, recorded.addSecs(5));
    // A changed file that discovery does not know is not read and keeps its date too.
    const QString unknown =
        f.home.write("unknown/Bookmarks", FakeHome::chromiumBookmarks({{"U", "https://u.example/"}}));
    QMap<QString, QDateTime> synced = f.store->syncedSources();
    synced.insert(unknown, recorded);
    f.store->setSyncedSources(synced);

    f.check();
    // Had the failed read recorded +5 s, the complete file written below with that same date would
    // look unchanged and A would not arrive.
    EXPECT_EQ(f.store->syncedSources().value(f.chrome), recorded);
    EXPECT_EQ(f.store->syncedSources().value(unknown), recorded);
    EXPECT_EQ(f.store->bookmarks().size(), 1);

    // The browser finishes writing; the next check picks the file up although its date did not move.
    f.home.write("chrome/Bookmarks", FakeHome::chromiumBookmarks({{"A", "https://a.example/"}}));
    ImportFixture::touch(f.chrome, recorded.addSecs(5));
    f.check();
    EXPECT_EQ(f.toastMessage(), "1 new bookmark from Chrome");
}

TEST(BrowserSync, TheCheckWaitsForItsGates)
{
    // One condition that must hold back a sync. `setUp` breaks it on a fixture that would
    // otherwise import A.
    struct Case {
        const char* name;
        std::function<void(SyncFixture&)> setUp;
    };
    const QList<Case> gates = {
        {"autoSync false", [](SyncFixture& f) { f.settings->setBoolean(LibraryStore::autoSyncKey, false); }},
        {"organizing", [](SyncFixture& f) { f.store->organizeRunState().setOrganizing(true); }},
        {"importing", [](SyncFixture& f) { f.store->setImporting(true); }},
        {"empty library", [](SyncFixture& f) { f.store->setBookmarks({}); }},
        {"nothing imported", [](SyncFixture& f) { f.store->setSyncedSources({}); }},
    };
    for (const Case& gate : gates) {
        // A new fixture for each gate, so that a single condition is broken at a time and a
        // failure points to it.
        SyncFixture f;
        gate.setUp(f);
        f.changeChrome({{"A", "https://a.example/"}});
        f.check();
        EXPECT_FALSE(f.store->toast()) << gate.name;
        // The case that empties syncedSources has no entry for Chrome; the default value lets the
        // same expectation cover it.
        EXPECT_EQ(f.store->syncedSources().value(f.chrome, recorded), recorded) << gate.name;
    }

    SyncFixture text; // a stored text is not a Boolean: sync stays on
    text.settings->setString(LibraryStore::autoSyncKey, "false");
    EXPECT_TRUE(text.store->autoSync());
    text.changeChrome({{"A", "https://a.example/"}});
    text.check();
    EXPECT_EQ(text.toastMessage(), "1 new bookmark from Chrome");

    // Before the start-up load has finished.
    SyncFixture early;
    // A second store that has not been loaded. It is given a bookmark, a recorded date and a
    // detected source, so the unfinished load is what keeps it from syncing.
    auto unloaded = early.makeStore();
    unloaded->setBookmarks({makeBookmark("https://kept.example/")});
    unloaded->setSyncedSources({{early.chrome, recorded}});
    unloaded->setDetectedSources({makeSource(BrowserKind::chrome, early.chrome)});
    early.changeChrome({{"A", "https://a.example/"}});
    QCoro::waitFor(unloaded->checkForBrowserChanges());
    EXPECT_EQ(unloaded->bookmarks().size(), 1);
}

TEST(BrowserSync, TheLoopStartsWithTheLoadAndChecksEverySixtySeconds)
{
    // The callback writes Chrome's file before the store loads, so the load's own discovery finds
    // it.
    ImportFixture f({makeBookmark("https://kept.example/")}, true, [](ImportFixture& fixture) {
        fixture.home.write(".config/google-chrome/Default/Bookmarks",
                           FakeHome::chromiumBookmarks({{"A", "https://a.example/"}}));
    });
    ASSERT_TRUE(f.store);
    ASSERT_EQ(f.store->detectedSources().size(), 1);
    ASSERT_TRUE(f.store->syncLoop());
    const QString chrome = f.store->detectedSources()[0].fileURL;
    // Marks the file as imported and unchanged before any time passes. The library does not hold
    // A, so without the matching date the first check would already import it.
    f.store->setSyncedSources({{chrome, recorded}});
    ImportFixture::touch(chrome, recorded);

    f.scheduler->advance(60s);
    EXPECT_TRUE(runUntil([&] { return f.store->bookmarks().size() == 1; })); // nothing changed yet
    f.home.write(".config/google-chrome/Default/Bookmarks",
                 FakeHome::chromiumBookmarks({{"A", "https://a.example/"}, {"B", "https://b.example/"}}));
    ImportFixture::touch(chrome, recorded.addSecs(30));
    // The check at 60 s has run, so the next is due at 120 s. Stopping at 119 s and then adding
    // one second pins the interval from both sides.
    f.scheduler->advance(59s);
    EXPECT_EQ(f.store->bookmarks().size(), 1);
    f.scheduler->advance(1s);
    // The loop starts this check itself and there is no task to wait for, so the test waits for
    // its result. Kept, A and B make three: a changed file is read whole, so A arrives along with
    // B.
    EXPECT_TRUE(runUntil([&] { return f.store->bookmarks().size() == 3; }));
    EXPECT_EQ(f.toastMessage(), "2 new bookmarks from Chrome");
    EXPECT_TRUE(f.scheduler->nextDue().has_value()); // the loop goes on
}

TEST(BrowserSync, TheSignedInAccountsBookmarksAreImportedAndFollowed)
{
    const QString account = ".config/google-chrome/Default/AccountBookmarks";
    ImportFixture f({}, true, [&](ImportFixture& fixture) {
        fixture.home.write(".config/google-chrome/Default/Bookmarks",
                           FakeHome::chromiumBookmarks({{"L", "https://local.example/"}}));
        fixture.home.write(account, FakeHome::chromiumBookmarks({{"A", "https://a.example/"}}));
    });
    ASSERT_TRUE(f.store);
    ASSERT_EQ(f.store->detectedSources().size(), 2);
    // The account's store is listed ahead of the profile's local one, which the next assertion
    // confirms.
    const DetectedSource accountSource = f.store->detectedSources()[0];
    ASSERT_EQ(accountSource.fileURL, f.home.file(account));
    EXPECT_EQ(accountSource.title(), "Chrome \u00B7 Default (account)");

    // Dated before the import, because the import records the date the file has at that time.
    ImportFixture::touch(accountSource.fileURL, recorded);
    QCoro::waitFor(f.store->importSources({accountSource}));
    ASSERT_EQ(addresses(f.store->bookmarks()), (QStringList{"https://a.example/"}));
    ASSERT_EQ(f.store->syncedSources().value(accountSource.fileURL), recorded);

    f.home.write(account,
                 FakeHome::chromiumBookmarks({{"A", "https://a.example/"}, {"B", "https://b.example/"}}));
    ImportFixture::touch(accountSource.fileURL, recorded.addSecs(30));
    QCoro::waitFor(f.store->checkForBrowserChanges());
    EXPECT_EQ(addresses(f.store->bookmarks()), (QStringList{"https://a.example/", "https://b.example/"}));
    EXPECT_EQ(f.toastMessage(), "1 new bookmark from Chrome");
    EXPECT_EQ(f.store->syncedSources().value(accountSource.fileURL), recorded.addSecs(30));
}

TEST(BrowserSync, ARunningFirefoxIsFollowedThroughItsWriteAheadLog)
{
    ImportFixture f({makeBookmark("https://kept.example/", "Kept")});
    const QString database = f.home.file(".mozilla/firefox/ab12.default-release/places.sqlite");
    const QString log = database + "-wal";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(database).absolutePath()));
    // This object must live until the end of the test: SQLite checkpoints and removes the log when
    // the last connection closes, and the dates below are set on that log.
    PlacesDatabase firefox(database, /*wal=*/true); // the browser holds it open and has not checkpointed
    firefox.addRoots();
    firefox.toolbarBookmark(100, "https://kept.example/", "Kept");
    ASSERT_TRUE(QFile::exists(log));
    ImportFixture::touch(database, recorded);
    ImportFixture::touch(log, recorded.addSecs(10));
    const DetectedSource source = makeSource(BrowserKind::firefox, database);
    f.store->setDetectedSources({source});

    // The store changed when its log did: the import records the later date.
    QCoro::waitFor(f.store->importSources({source}));
    EXPECT_EQ(f.store->syncedSources().value(database), recorded.addSecs(10));

    // A bookmark added in the running browser lands in the log; the database file does not move.
    firefox.toolbarBookmark(101, "https://new.example/", "New");
    // Puts the database file back to its old date, so the change shows in the log alone: +70 s
    // against the +10 s recorded by the import.
    ImportFixture::touch(database, recorded);
    ImportFixture::touch(log, recorded.addSecs(70));
    QCoro::waitFor(f.store->checkForBrowserChanges());
    EXPECT_EQ(addresses(f.store->bookmarks()),
              (QStringList{"https://kept.example/", "https://new.example/"}));
    EXPECT_EQ(f.toastMessage(), "1 new bookmark from Firefox");
    EXPECT_EQ(f.store->syncedSources().value(database), recorded.addSecs(70));
}

TEST(BringBack, ForgetsDeletionsAndReadsTheImportedReadableStores)
{
    SyncFixture f;
    f.store->setCategories({makeCategory("News")});
    f.changeChrome({{"Kept", "https://kept.example/"}, {"Back", "https://back.example/"}});
    // Detected but not imported, as it gets no entry in syncedSources, so bringing back must not
    // read it.
    const QString never =
        f.home.write("never/Bookmarks", FakeHome::chromiumBookmarks({{"N", "https://never.example/"}}));
    QList<DetectedSource> detected = f.store->detectedSources();
    detected.append(makeSource(BrowserKind::edge, never));
    DetectedSource locked = makeSource(
        BrowserKind::brave,
        f.home.write("locked/Bookmarks", FakeHome::chromiumBookmarks({{"L", "https://locked.example/"}})));
    // This store is recorded as imported below, so the missing permission is the one reason to
    // leave it out.
    locked.needsPermission = true;
    detected.append(locked);
    f.store->setDetectedSources(detected);
    QMap<QString, QDateTime> synced = f.store->syncedSources();
    synced.insert(locked.fileURL, recorded);
    f.store->setSyncedSources(synced);
    f.store->setDeletedKeys({"https://back.example", "https://never.example", "https://locked.example"});

    QCoro::waitFor(f.store->bringBackDeleted());
    // All three keys are forgotten, including those of the two stores that were not read.
    EXPECT_TRUE(f.store->deletedKeys().isEmpty());
    EXPECT_EQ(addresses(f.store->bookmarks()),
              (QStringList{"https://kept.example/", "https://back.example/"}));
    EXPECT_EQ(f.toastMessage(), "1 bookmark brought back");
    EXPECT_EQ(f.runs->sorted, 1);
    EXPECT_FALSE(f.undo.canUndo());
}

TEST(BringBack, UndoingTheDeleteAfterwardsAddsNoSecondCopy)
{
    SyncFixture f;
    f.store->deleteBookmarks({f.store->bookmarks().first().id});
    ASSERT_TRUE(f.store->bookmarks().isEmpty());
    // Both files still carry the recorded date, so a sync check would skip them; bringing back
    // reads them regardless. Both also hold the same address, yet one bookmark returns.
    QCoro::waitFor(f.store->bringBackDeleted());
    ASSERT_EQ(addresses(f.store->bookmarks()), QStringList{"https://kept.example/"});

    // Undoing would put the deleted bookmark back, but its address has already returned from the
    // browsers, so the library must still end with one.
    f.undo.undo(); // the "Delete" step, still on the stack
    EXPECT_EQ(addresses(f.store->bookmarks()), QStringList{"https://kept.example/"});
    EXPECT_TRUE(f.store->deletedKeys().isEmpty());
}

TEST(BringBack, SaysSoWhenNothingComesBack)
{
    SyncFixture f;
    QCoro::waitFor(f.store->bringBackDeleted());
    EXPECT_FALSE(f.store->toast()); // nothing deleted: nothing done

    // Neither browser file holds this address: the stores are read, nothing returns, and the key
    // is dropped all the same.
    f.store->setDeletedKeys({"https://elsewhere.example"});
    QCoro::waitFor(f.store->bringBackDeleted());
    EXPECT_EQ(f.toastMessage(), "Nothing to bring back");
    EXPECT_EQ(f.store->toast()->symbol, "arrow.uturn.backward");
    EXPECT_TRUE(f.store->deletedKeys().isEmpty());
    EXPECT_EQ(f.runs->sorted, 0);
}

TEST(StoreDiscovery, PublishesEachNewListAndClearsItsFlag)
{
    ImportFixture f({}, true);
    ASSERT_TRUE(f.store);
    EXPECT_TRUE(f.store->detectedSources().isEmpty());
    int announced = 0;
    // Connected after the load, so the count covers just the two discoveries below.
    QObject::connect(f.store.get(), &LibraryStore::detectedSourcesChanged, [&announced] { ++announced; });

    QList<bool> flags; // the reading may finish before discover() returns, so watch the flag instead
    QObject::connect(f.store.get(), &LibraryStore::isDiscoveringChanged,
                     [&flags, &f] { flags.append(f.store->isDiscovering()); });

    f.home.write(".config/vivaldi/Default/Bookmarks",
                 FakeHome::chromiumBookmarks({{"V", "https://v.example/"}}));
    QCoro::Task<> first = f.store->discover();
    QCoro::waitFor(first);
    EXPECT_EQ(flags, (QList<bool>{true, false}));
    EXPECT_FALSE(f.store->isDiscovering());
    ASSERT_EQ(f.store->detectedSources().size(), 1);
    EXPECT_EQ(f.store->detectedSources()[0].title(), "Vivaldi");
    EXPECT_EQ(announced, 1);

    QCoro::waitFor(f.store->discover()); // the same list: no announcement
    EXPECT_EQ(announced, 1);
}
