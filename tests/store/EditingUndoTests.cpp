/*
 * Runs the store's editing operations from two tables, one of edits that change the library and
 * one of calls that find nothing to change. A row gets a fresh fixture, so undo and save counts
 * start at zero and rows cannot affect each other. The first test compares whole library states
 * taken before and after the edit with those reached by undo and redo. The second expects the
 * state and the undo history untouched and also fixes whether a save is scheduled.
 */
#include "EditingFixture.h"

#include <gtest/gtest.h>

// Every undoable editing operation: the state it reaches, one step under its own name, undo back
// to the state before and redo to the state after.
TEST(StoreEditingUndo, EveryOperationIsOneStepThatUndoesAndRedoes)
{
    using F = EditingFixture;
    struct Case {
        // Serves both as the trace label and as the exact undo action name expected, so changing
        // the text changes what is tested.
        const char* name;
        // The fixture comes in as a parameter because its ids exist only once the loop has built
        // it.
        std::function<void(F&)> operation;
        std::function<void(F&)> expectAfter;
    };
    // Positions 0, 1 and 2 are a, b and c. Tags are checked in their stored form: "#Later" becomes
    // "later", and taking away the last tag leaves nullopt, not an empty list.
    const QList<Case> cases = {
        {"Add to Favorites", [](F& f) { f.store->toggleFavorite(f.a.id); },
         [](F& f) { EXPECT_TRUE(f.at(0).isFavorite); }},
        {"Remove from Favorites", [](F& f) { f.store->toggleFavorite(f.b.id); },
         [](F& f) { EXPECT_FALSE(f.at(1).isFavorite); }},
        {"Add to Favorites",
         [](F& f) {
             f.store->setFavorite({f.a.id, f.c.id}, true);
         },
         [](F& f) {
             EXPECT_TRUE(f.at(0).isFavorite);
             EXPECT_TRUE(f.at(2).isFavorite);
         }},
        {"Remove from Favorites", [](F& f) { f.store->setFavorite({f.b.id}, false); },
         [](F& f) { EXPECT_FALSE(f.at(1).isFavorite); }},
        {"Delete",
         [](F& f) {
             f.store->deleteBookmarks({f.b.id, f.d.id});
         },
         [](F& f) {
             EXPECT_EQ(f.ids(), (QList<QUuid>{f.a.id, f.c.id}));
             // Deleting also records the address keys, so the step covers more than the bookmark
             // list.
             EXPECT_EQ(f.store->deletedKeys(), (QSet<QString>{f.b.url.dedupKey(), f.d.url.dedupKey()}));
         }},
        {"Move", [](F& f) { f.store->move({f.b.id}, f.cooking.id); },
         [](F& f) {
             EXPECT_EQ(f.at(1).categoryID, f.cooking.id);
             EXPECT_TRUE(f.at(1).isManuallyPlaced);
         }},
        {"Move", [](F& f) { f.store->move({f.c.id}, std::nullopt); },
         [](F& f) {
             EXPECT_EQ(f.at(2).categoryID, std::nullopt);
             EXPECT_TRUE(f.at(2).isManuallyPlaced);
         }},
        {"Add Tag", [](F& f) { f.store->addTags({"#Later"}, {f.b.id}); },
         [](F& f) { EXPECT_EQ(f.at(1).tags, QStringList{"later"}); }},
        {"Remove Tag", [](F& f) { f.store->removeTag("work", {f.a.id}); },
         [](F& f) { EXPECT_EQ(f.at(0).tags, std::nullopt); }},
        {"Rename Tag", [](F& f) { f.store->renameTag("work", "Job"); },
         [](F& f) {
             EXPECT_EQ(f.at(0).tags, QStringList{"job"});
             // The new name is stored in lower case and takes the place of the old one, so "news"
             // stays second.
             EXPECT_EQ(f.at(2).tags, (QStringList{"job", "news"}));
         }},
        {"Remove Tag", [](F& f) { f.store->deleteTag("news"); },
         [](F& f) { EXPECT_EQ(f.at(2).tags, QStringList{"work"}); }},
        {"New Category", [](F& f) { f.store->createCategory("Travel", "airplane", "Trips"); },
         [](F& f) {
             // Has to be fatal, because last() below needs a list that is not empty.
             ASSERT_EQ(f.store->categories().size(), 3);
             EXPECT_EQ(f.store->categories().last().name, "Travel");
             // Two categories with indexes before it make the new one the third, which gets colour
             // index 2.
             EXPECT_EQ(f.store->categories().last().colorIndex, 2);
         }},
        {"Change Category",
         [](F& f) {
             // A changed copy keeps its id, by which the store finds the category to replace; one
             // with an unknown id is ignored, as the second test shows.
             BookmarkCategory changed = f.reading;
             changed.name = "Later";
             changed.colorIndex = 7;
             f.store->updateCategory(changed);
         },
         [](F& f) {
             EXPECT_EQ(f.store->categories().first().name, "Later");
             EXPECT_EQ(f.store->categories().first().colorIndex, 7);
         }},
        {"Delete Category", [](F& f) { f.store->deleteCategory(f.reading.id); },
         [](F& f) {
             EXPECT_EQ(f.store->categories(), QList{f.cooking});
             EXPECT_EQ(f.at(0).categoryID, std::nullopt);
             // Bookmark a was filed in Reading by hand. The flag goes with the category, or a
             // sorting run would leave the bookmark unsorted.
             EXPECT_FALSE(f.at(0).isManuallyPlaced);
         }},
        {"Merge Categories", [](F& f) { f.store->mergeCategory(f.reading.id, f.cooking.id); },
         [](F& f) {
             EXPECT_EQ(f.store->categories(), QList{f.cooking});
             EXPECT_EQ(f.at(0).categoryID, f.cooking.id);
             // In a merge the flag survives, since the bookmark still has a category that follows
             // from the choice made by hand.
             EXPECT_TRUE(f.at(0).isManuallyPlaced);
         }},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditingFixture f;
        ASSERT_STORE(f);
        const LibraryState before = f.store->currentState();
        c.operation(f);
        c.expectAfter(f);
        // Taken before the undo, as this is the state that redo has to reach again.
        const LibraryState after = f.store->currentState();
        // Some operations change both bookmarks and categories, such as a merge, and still have to
        // form a single step.
        EXPECT_EQ(f.manager.undoCount(), 1);
        EXPECT_EQ(f.manager.undoActionName(), c.name);
        // Only a lower bound, so an operation may schedule more than one save.
        EXPECT_GE(f.scheduledSaves, 1);

        f.manager.undo();
        expectSameLibrary(f.store->currentState(), before);
        EXPECT_EQ(f.manager.redoActionName(), c.name);
        f.manager.redo();
        expectSameLibrary(f.store->currentState(), after);
        EXPECT_EQ(f.manager.undoActionName(), c.name);
    }
}

// Operations that change nothing leave no step; some still save, as their callers expect.
TEST(StoreEditingUndo, OperationsThatChangeNothingLeaveNoStep)
{
    using F = EditingFixture;
    struct Case {
        const char* name;
        std::function<void(F&)> operation;
        // Whether a save is scheduled even though nothing changed.
        bool saves;
    };
    // Made once and captured by reference; it matches nothing in the fixtures built later.
    const QUuid unknown = QUuid::createUuid();
    // Similar calls differ in saving: toggling an unknown id schedules none, while setFavorite
    // with one does. "Work" and "#News" count as unchanged because they normalise to tags already
    // there.
    const QList<Case> cases = {
        {"favourite of an unknown id", [&](F& f) { f.store->toggleFavorite(unknown); }, false},
        {"delete of unknown ids", [&](F& f) { f.store->deleteBookmarks({unknown}); }, false},
        {"setFavorite of unknown ids", [&](F& f) { f.store->setFavorite({unknown}, true); }, true},
        {"move of unknown ids", [&](F& f) { f.store->move({unknown}, f.reading.id); }, true},
        {"tags that normalise to nothing",
         [](F& f) {
             // Both entries are empty once spaces and the hash sign are gone, so the call ends
             // before any save.
             f.store->addTags({"  ", "#"}, {f.a.id});
         },
         false},
        {"tags for no bookmark", [](F& f) { f.store->addTags({"x"}, {}); }, false},
        {"tags already carried", [](F& f) { f.store->addTags({"Work"}, {f.a.id}); }, true},
        {"a tag nobody carries",
         [](F& f) {
             // Removing an unused tag from given bookmarks saves, whereas deleteTag with the same
             // unused tag does not.
             f.store->removeTag("travel", {f.a.id, f.b.id});
         },
         true},
        {"rename onto itself", [](F& f) { f.store->renameTag("news", "#News"); }, false},
        {"rename to nothing", [](F& f) { f.store->renameTag("news", "  "); }, false},
        {"delete an unused tag", [](F& f) { f.store->deleteTag("travel"); }, false},
        {"change an unknown category", [](F& f) { f.store->updateCategory(makeCategory("Ghost")); }, false},
        {"delete an unknown category", [&](F& f) { f.store->deleteCategory(unknown); }, true},
        {"merge into itself", [](F& f) { f.store->mergeCategory(f.reading.id, f.reading.id); }, false},
        {"merge an unknown source", [&](F& f) { f.store->mergeCategory(unknown, f.reading.id); }, false},
        {"merge into an unknown target", [&](F& f) { f.store->mergeCategory(f.reading.id, unknown); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditingFixture f;
        ASSERT_STORE(f);
        const LibraryState before = f.store->currentState();
        c.operation(f);
        expectSameLibrary(f.store->currentState(), before);
        EXPECT_FALSE(f.manager.canUndo());
        // Checks both directions: an unexpected save fails the row just as a missing one does.
        EXPECT_EQ(f.scheduledSaves > 0, c.saves);
    }
}
