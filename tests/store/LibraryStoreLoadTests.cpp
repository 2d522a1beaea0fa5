/*
 * Exercises how a LibraryStore starts up from whatever its folder holds: a good file, duplicates,
 * damaged or newer files, a backup, kept unsaved copies, unreadable settings. A test first puts
 * files and replacement parts into a StoreFixture, because the store takes them up when it is made
 * and loaded. It then looks at the store's state, at whether a save is already waiting, and at the
 * bytes or modes left on disk. Delays run on the fixture's scheduler, which moves only when a test
 * advances it, so limits can be checked to the millisecond. Worker results need the event loop,
 * which runSave, runUntil or processEvents turn.
 */
#include "StoreTestSupport.h"

#include "models/Dates.h"
#include "store/SymbolPicker.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h> // chmod

namespace {

// Fields not passed here keep the defaults of LibrarySnapshot, so a test that needs a version,
// deleted keys or an organizer name sets them on the result before writing it.
LibrarySnapshot libraryOf(QList<Bookmark> bookmarks, QList<BookmarkCategory> categories = {})
{
    LibrarySnapshot snapshot;
    snapshot.bookmarks = std::move(bookmarks);
    snapshot.categories = std::move(categories);
    return snapshot;
}

// Gives each category a symbol from a table of names, skipping symbols in use.
class TablePicker final : public SymbolPicker {
public:
    // Only the category name and the symbols to avoid decide the answer; the two unnamed arguments
    // are ignored. The first symbol of the name's row that is not in avoiding wins, so the order
    // within a row matters. For "Cooking" with "fork.knife" in use the answer is "flame".
    QString validated(const QString&, const QString& name, const QString&,
                      const QSet<QString>& avoiding) const override
    {
        static const QHash<QString, QStringList> table = {
            {QStringLiteral("Recipes"), {QStringLiteral("fork.knife"), QStringLiteral("cup.and.saucer")}},
            {QStringLiteral("Cooking"), {QStringLiteral("fork.knife"), QStringLiteral("flame")}},
            {QStringLiteral("Travel"), {QStringLiteral("airplane")}},
        };
        // An unknown name gives an empty list, so the loop is skipped and the answer is "folder",
        // the same as when every symbol of a row is taken.
        for (const QString& symbol : table.value(name))
            if (!avoiding.contains(symbol))
                return symbol;
        return QStringLiteral("folder");
    }
};

} // namespace

// The snapshot fills bookmarks, categories, deleted keys and the organizer name, so a field lost
// on the way from file to store shows up. A file that needs no correction must not be written
// back: no save is waiting after the load, and none has run by the end.
TEST(LibraryStoreLoad, CleanLoadAppliesTheFileAndOnlySchedulesTheIndexRefresh)
{
    StoreFixture fixture;
    LibrarySnapshot file = libraryOf({makeBookmark("https://a.example/"), makeBookmark("https://b.example/")},
                                     {makeCategory("Reading", "book")});
    file.deletedKeys = QStringList{"gone.example"};
    file.organizedBy = QStringLiteral("Built-in rules");
    fixture.writeLibrary(file);

    auto store = fixture.loadedStore();
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->hasLoaded());
    EXPECT_EQ(store->bookmarks(), file.bookmarks);
    EXPECT_EQ(store->categories(), file.categories);
    EXPECT_EQ(store->deletedKeys(), QSet<QString>{"gone.example"});
    EXPECT_EQ(store->organizedBy(), file.organizedBy);
    EXPECT_FALSE(store->loadProblem());
    EXPECT_FALSE(store->saveWork());

    // The index refresh is due exactly 5 s after the load: nothing at 4999 ms, one update at 5000
    // ms. The empty queue afterwards shows that the refresh does not schedule itself again.
    fixture.scheduler->advance(4999ms);
    EXPECT_TRUE(fixture.spotlight->updates.isEmpty());
    fixture.scheduler->advance(1ms);
    ASSERT_EQ(fixture.spotlight->updates.size(), 1);
    EXPECT_EQ(fixture.spotlight->updates[0].bookmarks.size(), 2);
    EXPECT_EQ(fixture.scheduler->pendingCount(), 0);
    EXPECT_EQ(fixture.saves, 0);
}

// The trailing slash and the utm_source parameter do not make a different page, so three bookmarks
// in the file become two in the store. The save is there without any edit, because the store now
// differs from the file it read.
TEST(LibraryStoreLoad, FoldedDuplicatesAreWrittenBackAtOnce)
{
    StoreFixture fixture;
    Bookmark first = makeBookmark("https://a.example/page", "First");
    Bookmark again = makeBookmark("https://a.example/page/?utm_source=x");
    // Only the second copy is a favorite. The merged bookmark takes the first one's place in the
    // list and must still carry the flag, so folding joins the copies and does not simply drop the
    // later one.
    again.isFavorite = true;
    fixture.writeLibrary(libraryOf({first, again, makeBookmark("https://b.example/")}));

    auto store = fixture.loadedStore();
    ASSERT_TRUE(store);
    ASSERT_EQ(store->bookmarks().size(), 2);
    EXPECT_TRUE(store->bookmarks()[0].isFavorite);
    ASSERT_TRUE(store->saveWork());
    ASSERT_TRUE(fixture.runSave());
    EXPECT_EQ(fixture.readLibrary()->bookmarks, store->bookmarks());
}

// Categories are handled in list order and each choice is avoided by the next. "Recipes" takes
// "fork.knife", so "Cooking" moves on to "flame". Both "Travel" entries keep their text although
// the table offers "airplane", which shows that the picker's answer is not used for them.
TEST(LibraryStoreLoad, GenericFolderSymbolsGetDistinctSymbolsAndASave)
{
    StoreFixture fixture;
    fixture.symbolPicker = std::make_shared<TablePicker>();
    fixture.writeLibrary(libraryOf({makeBookmark("https://a.example/")},
                                   {makeCategory("Recipes", "folder"), makeCategory("Cooking", "folder"),
                                    makeCategory("Travel", "Folder"), makeCategory("Travel", " folder"),
                                    makeCategory("Unknown", "folder")}));

    auto store = fixture.loadedStore();
    ASSERT_TRUE(store);
    QStringList symbols;
    for (const BookmarkCategory& category : store->categories())
        symbols << category.symbol;
    // Only the exact text "folder" is generic; a category the picker knows nothing about keeps it.
    EXPECT_EQ(symbols, (QStringList{"fork.knife", "flame", "Folder", " folder", "folder"}));
    ASSERT_TRUE(store->saveWork());
    ASSERT_TRUE(fixture.runSave());
    EXPECT_EQ(fixture.readLibrary()->categories, store->categories());
}

// No picker is set here, so the fixture's default one answers. A save follows only from a changed
// symbol: "Zzz" is looked up too but ends with the "folder" it had, which leaves nothing to write.
TEST(LibraryStoreLoad, TheCataloguePicksASymbolFromTheNameAndLeavesANamelessFitAlone)
{
    {
        StoreFixture fixture;
        fixture.writeLibrary(
            libraryOf({makeBookmark("https://a.example/")}, {makeCategory("Recipes", "folder")}));
        auto store = fixture.loadedStore();
        ASSERT_TRUE(store);
        EXPECT_EQ(store->categories()[0].symbol, "fork.knife");
        EXPECT_TRUE(store->saveWork());
    }
    {
        StoreFixture fixture;
        fixture.writeLibrary(
            libraryOf({makeBookmark("https://a.example/")}, {makeCategory("Zzz", "folder")}));
        auto store = fixture.loadedStore();
        ASSERT_TRUE(store);
        EXPECT_EQ(store->categories()[0].symbol, "folder");
        EXPECT_FALSE(store->saveWork());
    }
}

// Every answer of the library folder, and what the store makes of it.
TEST(LibraryStoreLoad, EachOutcomeGivesItsProblemAndSavingState)
{
    // The expected file names hold a time stamp, so they match only while the store's clock reads
    // the same moment as a newly made FakeClock. Advancing the fixture's clock before the load
    // would break them.
    const QString stamp = Dates::fileStamp(FakeClock().now());
    const QString unreadableName = Persistence::unreadablePrefix + u'-' + stamp + QStringLiteral(".json");
    const QString newerName = Persistence::newerVersionPrefix + u'-' + stamp + QStringLiteral(".json");
    // The first two addresses fold into one. A restore from this backup therefore reports 3
    // bookmarks restored while the store holds 2, which keeps the two counts apart in the table
    // below.
    const QList<Bookmark> backup = {makeBookmark("https://a.example/"),
                                    makeBookmark("https://a.example/?utm_source=x"),
                                    makeBookmark("https://b.example/")};

    // One row of the table: how to prepare the folder, then what the store must report. The rows
    // are filled by position, so a new field belongs at the end with a default, or the existing
    // rows shift.
    struct Case {
        const char* name;
        std::function<void(StoreFixture&)> prepare;
        // Bookmarks in the store after the load, with duplicates already folded.
        qsizetype bookmarks;
        bool problem;
        QString keptAt; // file name in the library folder
        // Bookmarks as counted in the backup, before folding; empty when nothing was restored.
        std::optional<qsizetype> restoredCount;
        bool restoredFrom;
        // Checked twice, against the store's savesBlocked and against savingDisabled in the load
        // problem, since the two must agree.
        bool blocked;
        // Whether a save is waiting straight after the load, before any edit. It is expected where
        // a backup was restored, as the library file has to be made again from it.
        bool savesAtOnce;
        std::optional<QString> reason = {};
        bool backupUnreadable = false; // then the backup is left byte for byte, saves or not
    };
    // The inner lambda copies backupBytes because it runs later, when this call and its argument
    // are gone. The name is kept as a bare pointer, so it has to be a string literal or something
    // else that outlives the table.
    const auto neitherReadable = [&](const char* name, const QByteArray& backupBytes) {
        return Case{name,
                    [backupBytes](StoreFixture& f) {
                        f.folder.write(Persistence::libraryFileName, "{not json");
                        f.folder.write(Persistence::backupFileName, backupBytes);
                    },
                    0,
                    true,
                    unreadableName,
                    {},
                    false,
                    false,
                    false,
                    {},
                    true};
    };
    // Several prepare functions capture the names and the backup above by reference, so those must
    // stay alive until the loop below has finished.
    const QList<Case> cases = {
        {"no library", [](StoreFixture&) {}, 0, false, {}, {}, false, false, false},
        {"backup without a library file",
         [&](StoreFixture& f) { f.writeLibrary(libraryOf(backup), Persistence::backupFileName); }, 2, true,
         Persistence::backupFileName, 3, true, false, true},
        {"unreadable file and a backup",
         [&](StoreFixture& f) {
             f.folder.write(Persistence::libraryFileName, "{not json");
             f.writeLibrary(libraryOf(backup), Persistence::backupFileName);
         },
         2, true, unreadableName, 3, true, false, true},
        {"unreadable file and no backup",
         [](StoreFixture& f) { f.folder.write(Persistence::libraryFileName, "{not json"); },
         0,
         true,
         unreadableName,
         {},
         false,
         false,
         false},
        // Neither file restores anything: no date, no count, an empty library that saves as usual.
        neitherReadable("unreadable file and an unreadable backup", "garbage"),
        neitherReadable("unreadable file and a backup that does not decode",
                        R"({"version":1,"bookmarks":[{"id":1}]})"),
        {"unreadable file that cannot be moved aside",
         [&](StoreFixture& f) {
             f.folder.write(Persistence::libraryFileName, "{not json");
             // A file already sits at the name the damaged library would be moved to, so the move
             // fails. The damaged file stays where it is, and saving is blocked because a save
             // would overwrite it.
             f.folder.write(unreadableName, "taken");
         },
         0,
         true,
         Persistence::libraryFileName,
         {},
         false,
         true,
         false},
        {"newer version whose copy cannot be made",
         [&](StoreFixture& f) {
             LibrarySnapshot newer = libraryOf({makeBookmark("https://a.example/")});
             // Version 2 is above the version 1 the store writes. Its bookmark is still shown, but
             // as the name for the copy is taken, saving stays blocked and the newer file is not
             // replaced by an older format.
             newer.version = 2;
             f.writeLibrary(newer);
             f.folder.write(newerName, "taken");
         },
         1,
         true,
         Persistence::libraryFileName,
         {},
         false,
         true,
         false},
        {"a library file that cannot be read just now",
         [&](StoreFixture& f) {
             f.writeLibrary(libraryOf({makeBookmark("https://a.example/")}));
             // This backup is readable and still must not be used: the expected count is 0, not 2.
             // A read error says nothing about the library's content, so the file may be intact,
             // and restoring over it could lose newer bookmarks.
             f.writeLibrary(libraryOf(backup), Persistence::backupFileName);
             f.persistence = [](const QString& folder, std::shared_ptr<Clock> clock) {
                 Persistence::Setup setup;
                 setup.readFile = [](const QString& path, qint64 largest) {
                     // Only the library file fails; other paths, the backup among them, go to the
                     // real reader. EIO comes back as the problem's reason, in the system's own
                     // wording.
                     if (path.endsWith(u"/library.json"))
                         return FileSystem::ReadResult{{}, EIO};
                     return FileSystem::readFile(path, largest);
                 };
                 return std::make_unique<Persistence>(folder, std::move(clock), setup);
             };
         },
         0,
         true,
         Persistence::libraryFileName,
         {},
         false,
         true,
         false,
         QStringLiteral("Input/output error")},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreFixture fixture;
        c.prepare(fixture);
        // Taken before the load, so that a change made by the load itself is noticed as well as
        // one made by the later save.
        const QByteArray backupBefore = fixture.folder.read(Persistence::backupFileName);
        auto store = fixture.loadedStore();
        ASSERT_TRUE(store);
        EXPECT_TRUE(store->hasLoaded());
        EXPECT_EQ(store->bookmarks().size(), c.bookmarks);
        EXPECT_EQ(store->savesBlocked(), c.blocked);
        // This has to be an ASSERT: the block below dereferences the problem, which must not
        // happen when a row expects one and the store has none.
        ASSERT_EQ(store->loadProblem().has_value(), c.problem);
        if (c.problem) {
            const LibraryStore::LoadProblem& problem = *store->loadProblem();
            EXPECT_EQ(problem.keptAt, fixture.folder.file(c.keptAt));
            EXPECT_EQ(problem.restoredCount, c.restoredCount);
            EXPECT_EQ(problem.restoredFrom.has_value(), c.restoredFrom);
            EXPECT_EQ(problem.savingDisabled, c.blocked);
            EXPECT_EQ(problem.reason, c.reason);
            EXPECT_EQ(problem.backupUnreadable, c.backupUnreadable);
        }
        EXPECT_EQ(store->saveWork().has_value(), c.savesAtOnce);
        // The waiting save is finished here first, so the edit further down is tested with a save
        // of its own.
        if (c.savesAtOnce) {
            ASSERT_TRUE(fixture.runSave());
            EXPECT_EQ(fixture.readLibrary()->bookmarks, store->bookmarks());
        }

        // A change after the load: written unless saving is blocked for the run.
        const QByteArray before = fixture.folder.read(Persistence::libraryFileName);
        store->setBookmarks(store->bookmarks() + QList<Bookmark>{makeBookmark("https://new.example/")});
        store->scheduleSave();
        if (c.blocked) {
            EXPECT_FALSE(store->saveWork());
            // Ten seconds is longer than both the save delay and the 5 s index refresh, so a save
            // that wrongly got through would have had its chance to write.
            fixture.scheduler->advance(10s);
            EXPECT_EQ(fixture.folder.read(Persistence::libraryFileName), before);
            EXPECT_EQ(fixture.spotlight->updates.size(), 1); // the index still gets the library
        } else {
            ASSERT_TRUE(fixture.runSave());
            // Counts from the folded number: after a restored backup the file must hold 2 + 1 = 3
            // bookmarks.
            EXPECT_EQ(fixture.readLibrary()->bookmarks.size(), c.bookmarks + 1);
        }
        if (c.backupUnreadable) {
            EXPECT_EQ(fixture.folder.read(Persistence::backupFileName), backupBefore);
        }
    }
}

// The order is the point: one round of events starts the load, then the store is destroyed before
// the answer can be delivered. The further rounds give a late answer the chance to arrive. A load
// that went through would have scheduled the index refresh, so an empty queue shows that the
// answer was dropped.
TEST(LibraryStoreLoad, AStoreThatGoesAwayDuringItsLoadIsLeftAlone)
{
    StoreFixture fixture;
    fixture.writeLibrary(libraryOf({makeBookmark("https://a.example/")}));
    auto store = fixture.makeStore();
    QCoreApplication::processEvents(); // the load starts and waits for the worker
    store.reset();                     // the worker's answer arrives for a store that is gone
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(fixture.scheduler->pendingCount(), 0);
}

// The readable "{}" is the counterpart that must give no toast; the other text breaks off in the
// middle of the JSON. The settings object is replaced before the store is made, so that the store
// sees this file.
TEST(LibraryStoreLoad, UnreadableSettingsAreToldOnceAfterTheLoad)
{
    for (const bool unreadable : {false, true}) {
        SCOPED_TRACE(unreadable);
        StoreFixture fixture;
        fixture.folder.write(QStringLiteral("settings.json"), unreadable ? "{\"sortOrder\":" : "{}");
        fixture.settings = std::make_shared<Settings>(fixture.folder.file(QStringLiteral("settings.json")));
        auto store = fixture.loadedStore();
        ASSERT_TRUE(store);
        EXPECT_EQ(store->toast().has_value(), unreadable);
        if (unreadable) {
            EXPECT_EQ(store->toast()->message, LibraryStore::unreadableSettingsMessage);
        }
    }
}

// The backup rotation waits for the search records, so it never shares the machine with the first
// paint and keystroke; it still keeps the library as read, whether it runs on its own or ahead of a
// save made first.
TEST(LibraryStoreLoad, TheBackupIsRotatedOnceTheSearchRecordsAreMade)
{
    // Without an edit the rotation runs by itself once the search records are made. With one, the
    // save comes first and has to rotate before it writes, or the backup would receive the edited
    // library instead of the one that was read.
    for (const bool editedFirst : {false, true}) {
        SCOPED_TRACE(editedFirst);
        StoreFixture fixture;
        const LibrarySnapshot file =
            libraryOf({makeBookmark("https://a.example/"), makeBookmark("https://b.example/")});
        fixture.writeLibrary(file);
        // The raw bytes are compared, not the decoded library, so a backup that was encoded afresh
        // would fail even if it held the same bookmarks.
        const QByteArray read = fixture.folder.read(Persistence::libraryFileName);
        fixture.folder.write(Persistence::backupFileName, "an older backup");

        auto store = fixture.loadedStore();
        ASSERT_TRUE(store);
        if (editedFirst) {
            // Deleting a bookmark makes the saved file differ from the bytes read; otherwise a
            // backup taken after the save could not be told from one taken before it.
            store->deleteBookmarks({store->bookmarks().first().id});
            ASSERT_TRUE(fixture.runSave());
            EXPECT_EQ(fixture.folder.read(Persistence::backupFileName), read) << "rotated ahead of the save";
        }
        store->searchRecordsReady().waitForFinished();
        // The finished records only clear the way for the rotation, which happens afterwards, so
        // the file is polled and not checked once.
        EXPECT_TRUE(runUntil([&] { return fixture.folder.read(Persistence::backupFileName) == read; }));
        store.reset();
        // Checked again after the store is gone: closing it must not rotate a second time and put
        // the saved library in place of the one read.
        EXPECT_EQ(fixture.folder.read(Persistence::backupFileName), read);
    }
}

// A library folder named through TIDEWELL_LIBRARY_DIR belongs to the person: the load leaves it and
// the files in it as they are, and only what Tidewell writes there is private.
TEST(LibraryStoreLoad, AFolderNamedByTheVariableIsLeftAsItIs)
{
    StoreFixture fixture;
    fixture.folderAsTheApplication = true;
    fixture.writeLibrary(libraryOf({makeBookmark("https://a.example/")}));
    fixture.folder.write(QStringLiteral("notes.txt"), "the person's own");
    // The modes are set outright because those of new files depend on the helper and the umask.
    // They are wider than 0600 and 0700, so any tightening by the load would be seen.
    for (const QString& name : {QStringLiteral("notes.txt"), Persistence::libraryFileName})
        ::chmod(QFile::encodeName(fixture.folder.file(name)).constData(), 0644);
    ::chmod(QFile::encodeName(fixture.folder.path()).constData(), 0755);
    // qgetenv gives a null array for an unset variable and an empty one for a variable set to
    // nothing, so isNull further down can restore either state exactly.
    const QByteArray before = qgetenv("TIDEWELL_LIBRARY_DIR");
    qputenv("TIDEWELL_LIBRARY_DIR", QFile::encodeName(fixture.folder.path()));
    auto store = fixture.loadedStore();
    // The variable is put back before the first ASSERT, since a failed ASSERT leaves the function
    // at once and later tests would run with this folder.
    if (before.isNull())
        qunsetenv("TIDEWELL_LIBRARY_DIR");
    else
        qputenv("TIDEWELL_LIBRARY_DIR", before);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->bookmarks().size(), 1);
    EXPECT_EQ(TempFolder::mode(fixture.folder.path()), 0755u);
    EXPECT_EQ(TempFolder::mode(fixture.folder.file(QStringLiteral("notes.txt"))), 0644u);
    EXPECT_EQ(TempFolder::mode(fixture.libraryPath()), 0644u);

    store->setBookmarks(store->bookmarks() + QList<Bookmark>{makeBookmark("https://b.example/")});
    store->scheduleSave();
    ASSERT_TRUE(fixture.runSave());
    // The load left the library file at 0644; the first save makes it 0600. The folder around it
    // keeps 0755 even then.
    EXPECT_EQ(TempFolder::mode(fixture.libraryPath()), 0600u);
    EXPECT_EQ(TempFolder::mode(fixture.folder.path()), 0755u);
}

// A library kept when an earlier session ended unsaved is told at the next start, once: the
// library is as last saved, and the newest kept file is named. A later one is told again, also
// beside a load problem of its own.
TEST(LibraryStoreLoad, ALibraryKeptAtASessionsEndIsToldOnce)
{
    StoreFixture fixture; // a store on a folder of its own keeps unsaved libraries there too
    const LibrarySnapshot saved = libraryOf({makeBookmark("https://a.example/")});
    fixture.writeLibrary(saved);
    const LibrarySnapshot unsaved =
        libraryOf({makeBookmark("https://a.example/"), makeBookmark("https://b.example/")});
    // The two kept files have the same content, so only the stamps in their names differ, and
    // those decide which one is reported.
    const QString older = Persistence::unsavedPrefix + QStringLiteral("-2025-03-01T08-00-00.json");
    const QString newest = Persistence::unsavedPrefix + QStringLiteral("-2025-03-06T20-15-00.json");
    fixture.writeLibrary(unsaved, older);
    fixture.writeLibrary(unsaved, newest);

    auto store = fixture.loadedStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->bookmarks(), saved.bookmarks) << "the library as last saved";
    ASSERT_TRUE(store->loadProblem());
    EXPECT_EQ(store->loadProblem()->unsavedAt, fixture.folder.file(newest));
    // The load had no trouble of its own, so keptAt repeats the path of the unsaved copy. When the
    // load has a problem too, as at the end of this test, the two fields name different files.
    EXPECT_EQ(store->loadProblem()->keptAt, fixture.folder.file(newest));
    EXPECT_FALSE(store->loadProblem()->savingDisabled);
    EXPECT_FALSE(store->savesBlocked());
    EXPECT_FALSE(store->saveWork()) << "nothing to write back";

    // The second start reports nothing at all, so telling the newest file settles the older one as
    // well; it does not come up next.
    store = fixture.loadedStore();
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->loadProblem()) << "told once";

    // A newer one, at a start whose own load has a problem: both are told.
    const QString later = Persistence::unsavedPrefix + QStringLiteral("-2025-03-07T09-00-00.json");
    fixture.writeLibrary(unsaved, later);
    QFile::remove(fixture.libraryPath());
    // A directory in the library's place cannot be read as a file, which gives this start a load
    // problem and turns saving off. The file has to be removed first, because mkdir fails while
    // the name is in use.
    ASSERT_TRUE(QDir(fixture.folder.path()).mkdir(Persistence::libraryFileName));
    store = fixture.loadedStore();
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->loadProblem());
    EXPECT_EQ(store->loadProblem()->keptAt, fixture.libraryPath());
    EXPECT_TRUE(store->loadProblem()->savingDisabled);
    EXPECT_EQ(store->loadProblem()->unsavedAt, fixture.folder.file(later));
}
