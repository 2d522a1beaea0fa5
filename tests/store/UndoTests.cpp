/*
 * Here undo and redo are run through a real store, with an undo manager and a scheduler that the
 * test moves forward by hand. An operation passed to performUndoable() becomes a named step when
 * it changes the library, and whole library states from before and after it are compared with what
 * undo and redo give back. Further tests cover what surrounds a step: the selection, a running
 * organize run, a missing or vanished manager and a step with nothing left to do. The last two
 * deal with the arrangement kept by a re-organize run, which is put back without the undo history.
 */
#include "StoreTestSupport.h"

#include "platform/core/UndoManager.h"

#include <gtest/gtest.h>

namespace {

// A loaded, empty store with an undo manager, given a small library.
struct UndoFixture : StoreFixture {
    std::unique_ptr<LibraryStore> store = loadedStore();
    // Declared after the store and therefore destroyed before it, so the store outlives the
    // manager it was given.
    UndoManager manager;
    BookmarkCategory news = makeCategory("News");
    BookmarkCategory travel = makeCategory("Travel");
    Bookmark filed = makeBookmark("https://filed.example/", "Filed");
    Bookmark loose = makeBookmark("https://loose.example/", "Loose");

    UndoFixture()
    {
        manager.capLevelsOfUndo(LibraryStore::undoLevelCap);
        store->setUndoManager(&manager);
        // Filed by hand and tagged, so that steps which clear the category, the placement or the
        // tags have something to give back.
        filed.categoryID = news.id;
        filed.isManuallyPlaced = true;
        filed.tags = QStringList{"daily"};
        // These setters are called outside performUndoable(), so the fixture's own library leaves
        // no step in the history and a test's first operation is step one. The key sets and
        // sources start non-empty to show that undo leaves their earlier entries in place.
        store->setCategories({news, travel});
        store->setBookmarks({filed, loose});
        store->setDeletedKeys({"old.example"});
        store->setSyncBlockedKeys({"blocked.example"});
        store->setSyncedSources({{"/home/u/Bookmarks", QDateTime::fromSecsSinceEpoch(1000, Qt::UTC)}});
    }

    void change(const std::function<void(QList<Bookmark>&)>& edit) { store->updateBookmarks(edit); }
};

} // namespace

// Undo gives back the state before an operation and redo the state after it, for every kind of
// change a step records; the step keeps its name both ways.
TEST(StoreUndo, UndoAndRedoGiveBackTheStatesBeforeAndAfter)
{
    struct Case {
        const char* name;
        std::function<void(UndoFixture&)> operation;
        bool adds = false; // undoing an addition also blocks sync for the added addresses
    };
    // In these operations b[0] is the filed bookmark and b[1] the loose one. Each case changes
    // another part of the state, and some change two at once, which one undo has to take back
    // together.
    const QList<Case> cases = {
        {"Add to Favorites", [](UndoFixture& f) { f.change([](auto& b) { b[1].isFavorite = true; }); }},
        {"Rename Tag", [](UndoFixture& f) { f.change([](auto& b) { b[0].tags = QStringList{"news"}; }); }},
        {"Add Tag", [](UndoFixture& f) { f.change([](auto& b) { b[1].tags = QStringList{"later"}; }); }},
        {"Remove Tag", [](UndoFixture& f) { f.change([](auto& b) { b[0].tags.reset(); }); }},
        {"Move",
         [](UndoFixture& f) {
             f.change([&](auto& b) {
                 b[1].categoryID = f.travel.id;
                 b[1].isManuallyPlaced = true;
             });
         }},
        {"Delete",
         [](UndoFixture& f) {
             f.store->setBookmarks({f.loose});
             // Deleting also records the address among the deleted keys, so undo must bring back
             // the bookmark and drop the key in the same step.
             f.store->setDeletedKeys(f.store->deletedKeys() + QSet<QString>{f.filed.url.dedupKey()});
         }},
        {"Import",
         [](UndoFixture& f) {
             // The new bookmarks go at the end. The check in the loop relies on this when it takes
             // everything past the old size as added.
             f.store->setBookmarks(
                 f.store->bookmarks() +
                 QList<Bookmark>{makeBookmark("https://n1.example/"), makeBookmark("https://n2.example/")});
             auto sources = f.store->syncedSources();
             sources.insert("/home/u/places.sqlite", QDateTime::fromSecsSinceEpoch(2000, Qt::UTC));
             f.store->setSyncedSources(sources);
         },
         true},
        {"New Category",
         [](UndoFixture& f) { f.store->setCategories(f.store->categories() + QList{makeCategory("New")}); }},
        {"Change Category",
         [](UndoFixture& f) { f.store->updateCategories([](auto& c) { c[0].symbol = "newspaper"; }); }},
        {"Delete Category",
         [](UndoFixture& f) {
             // Deleting the category and unfiling its bookmark are two store calls but make a
             // single step.
             f.store->setCategories({f.travel});
             f.change([](auto& b) {
                 b[0].categoryID.reset();
                 b[0].isManuallyPlaced = false;
             });
         }},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case keeps the history and the library of one operation out of
        // the next.
        UndoFixture f;
        ASSERT_TRUE(f.store);
        const LibraryState before = f.store->currentState();
        f.store->performUndoable(c.name, [&] { c.operation(f); });
        const LibraryState after = f.store->currentState();
        ASSERT_TRUE(f.manager.canUndo());
        EXPECT_EQ(f.manager.undoActionName(), c.name);

        // Something has to be selected for the check after undo to show that undo clears the
        // selection.
        f.store->setSelectedBookmarks({f.loose.id});
        // Without this wait, the unfinished save found after the undo could be the operation's own
        // and would not prove that undo asks for one.
        f.scheduler->advance(1s); // lets the operation's save go by
        f.manager.undo();
        LibraryState expected = before;
        // For the import, the library grows from 2 to 4 bookmarks and mid(2) gives the two new
        // ones. Undo adds their keys to the blocked set next to "blocked.example".
        if (c.adds)
            for (const Bookmark& bookmark : after.bookmarks.mid(before.bookmarks.size()))
                expected.syncBlockedKeys.insert(bookmark.url.dedupKey());
        expectSameLibrary(f.store->currentState(), expected);
        EXPECT_TRUE(f.store->selectedBookmarks().isEmpty());
        EXPECT_TRUE(f.store->saveWork() && !f.store->saveWork()->isFinished());
        EXPECT_EQ(f.manager.redoActionName(), c.name); // the inverse, under the same name

        f.manager.redo();
        // The state after the operation has no blocks for the added addresses, so redo must lift
        // those that undo has set.
        expectSameLibrary(f.store->currentState(), after);
        EXPECT_EQ(f.manager.undoActionName(), c.name);
        EXPECT_FALSE(f.manager.canRedo());

        f.manager.undo(); // and back again
        expectSameLibrary(f.store->currentState(), expected);
    }
}

TEST(StoreUndo, UndoingANewCategoryThatIsSelectedSelectsEverything)
{
    UndoFixture f;
    const BookmarkCategory added = makeCategory("Added");
    f.store->performUndoable("New Category",
                             [&] { f.store->setCategories(f.store->categories() + QList{added}); });
    // The selection is made after the step and is not part of it. Undo takes the category away,
    // and the sidebar can't stay on something that no longer exists.
    f.store->setSelection(SidebarItem::category(added.id));
    f.manager.undo();
    EXPECT_EQ(f.store->selection(), SidebarItem::all());
}

TEST(StoreUndo, UndoStopsARunningOrganizeRunFirst)
{
    UndoFixture f;
    f.store->performUndoable("Add to Favorites", [&] { f.change([](auto& b) { b[1].isFavorite = true; }); });
    // No organizer is running; the flag and this handle put the store in the state it has during a
    // run.
    const TaskHandle run = TaskHandle::create();
    f.store->organizeRunState().setOrganizing(true);
    f.store->organizeRunState().setOrganizeTask(run);
    const qint64 runNumber = f.store->organizeRun();

    f.manager.undo();
    EXPECT_FALSE(f.store->isOrganizing());
    EXPECT_TRUE(run.isCancelled());
    // Besides cancelling the task, undo moves the run number on, so the stopped run no longer has
    // the current one.
    EXPECT_GT(f.store->organizeRun(), runNumber);
    EXPECT_FALSE(f.store->bookmarks()[1].isFavorite);
    f.manager.redo();
    EXPECT_FALSE(f.store->isOrganizing());
}

TEST(StoreUndo, AnUndoThatFindsNothingToChangeLeavesNoRedoStep)
{
    UndoFixture f;
    const QList<Bookmark> library = f.store->bookmarks();
    const QSet<QString> keys = f.store->deletedKeys();
    f.store->performUndoable("Delete", [&] {
        f.store->setBookmarks({f.loose});
        f.store->setDeletedKeys(keys + QSet<QString>{f.filed.url.dedupKey()});
    });
    // The delete toast's own action put everything back, outside undo.
    f.store->setBookmarks(library);
    f.store->setDeletedKeys(keys);

    const LibraryState restored = f.store->currentState();
    // The step would insert a bookmark that is present and remove a key that is gone. Since
    // neither changes anything, no opposite step is recorded for redo.
    f.manager.undo();
    expectSameLibrary(f.store->currentState(), restored);
    EXPECT_FALSE(f.manager.canRedo());
}

TEST(StoreUndo, AnOperationThatChangesNothingLeavesTheHistoryAlone)
{
    UndoFixture f;
    f.store->performUndoable("Add Tag", [&] { f.change([](auto& b) { b[1].tags = QStringList{"x"}; }); });
    // The empty operation must not add a step, or the next undo would seem to do nothing before
    // reaching "Add Tag".
    f.store->performUndoable("Add to Favorites", [] {});
    EXPECT_EQ(f.manager.undoCount(), 1);
    EXPECT_EQ(f.manager.undoActionName(), "Add Tag");
}

TEST(StoreUndo, WithoutAnUndoManagerOperationsStillSave)
{
    // The plain fixture is used because UndoFixture would attach a manager.
    StoreFixture fixture;
    auto store = fixture.loadedStore();
    ASSERT_TRUE(store);
    store->performUndoable("Add Tag", [&] { store->setBookmarks({makeBookmark("https://a.example/")}); });
    EXPECT_FALSE(store->hasPendingUndo());
    ASSERT_TRUE(fixture.runSave());
    EXPECT_EQ(fixture.readLibrary()->bookmarks.size(), 1);

    // A manager that goes away between steps takes its steps with it; the store carries on.
    auto manager = std::make_unique<UndoManager>();
    store->setUndoManager(manager.get());
    // performUndoable() isn't used here, because the manager has to disappear between the start
    // and the end of the step.
    store->beginUndo("Delete");
    store->setBookmarks({});
    manager.reset();
    store->finishPendingUndo();
    // The store must notice that the manager is gone by itself, since nobody calls
    // setUndoManager() again; a kept plain pointer would dangle here.
    EXPECT_EQ(store->undoManager(), nullptr);
    EXPECT_FALSE(store->hasPendingUndo());
}

TEST(StoreOrganize, CancellingAReorganizePutsThePreviousArrangementBack)
{
    UndoFixture f;
    // Taken before the filing changes, as this copy is what cancelling puts back.
    const Arrangement before = f.store->currentArrangement();
    // A re-organize run has replaced the filing.
    const BookmarkCategory made = makeCategory("Made");
    // Cancelling can restore only what has been handed over as the previous arrangement, and the
    // two flags tell the store that a re-organize run is in progress.
    f.store->setPreviousArrangement(before);
    f.store->organizeRunState().setOrganizing(true);
    f.store->organizeRunState().setReorganizing(true);
    f.store->setCategories({made});
    f.change([&](auto& b) {
        b[0].categoryID = made.id;
        b[0].isManuallyPlaced = false;
        b[1].categoryID = made.id;
    });

    // One call ends the run, restores categories and filing from the stored arrangement, and lets
    // go of that arrangement, so it can't be restored a second time.
    f.store->cancelOrganize();
    EXPECT_FALSE(f.store->isOrganizing());
    EXPECT_FALSE(f.store->previousArrangement());
    EXPECT_EQ(f.store->categories(), (QList<BookmarkCategory>{f.news, f.travel}));
    EXPECT_EQ(f.store->bookmarks()[0].categoryID, f.news.id);
    EXPECT_TRUE(f.store->bookmarks()[0].isManuallyPlaced);
    EXPECT_FALSE(f.store->bookmarks()[1].categoryID); // it was unsorted then
    EXPECT_EQ(f.store->toast()->message, "Stopped. Your previous arrangement is back");
    EXPECT_TRUE(f.store->saveWork() && !f.store->saveWork()->isFinished());
    EXPECT_EQ(f.manager.undoCount(), 0); // organizing is not undoable
}

TEST(StoreOrganize, RestoringSwapsWithThePreviousArrangement)
{
    UndoFixture f;
    const Arrangement first = f.store->currentArrangement();
    f.store->setPreviousArrangement(first);
    f.store->setCategories({});
    f.change([](auto& b) { b[0].categoryID.reset(); });

    // The arrangement in use is stored as the previous one while the old one returns. Here the
    // empty category list moves into previousArrangement(), which is what makes a second swap
    // possible.
    f.store->restorePreviousArrangement();
    EXPECT_EQ(f.store->categories(), first.categories);
    EXPECT_EQ(f.store->bookmarks()[0].categoryID, f.news.id);
    ASSERT_TRUE(f.store->previousArrangement());
    EXPECT_TRUE(f.store->previousArrangement()->categories.isEmpty());
    EXPECT_EQ(f.store->toast()->actionTitle, QStringLiteral("Switch Back"));

    f.store->runToastAction(); // swaps back
    EXPECT_TRUE(f.store->categories().isEmpty());
}
