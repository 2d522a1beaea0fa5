/*
 * Checks what creating, editing, deleting, merging and reordering categories does to the category
 * list and to the bookmarks filed in them. The tests start from the small library of
 * EditingFixture, act through the store and read the result back from it. A merge can be reversed
 * in two ways, by the undo manager or by the action of its toast, and several cases make sure the
 * two do not interfere. Reordering is checked for its saves as well as for its order.
 */
#include "EditingFixture.h"

#include "models/Text.h"

#include <gtest/gtest.h>

TEST(StoreCategories, NewCategoriesTakeTheNextPaletteColour)
{
    EditingFixture f;
    ASSERT_STORE(f);
    f.store->setCategories({});
    const BookmarkCategory first = f.store->createCategory("News", "newspaper", "Daily news");
    EXPECT_EQ(first.colorIndex, 0);
    EXPECT_EQ(f.store->categories(), QList{first});
    // C1 to C11 take colours 1 to 11, which makes twelve categories. The thirteenth starts the
    // palette again at 0 and the one after it gets 1.
    for (int i = 1; i < 12; ++i)
        f.store->createCategory(QStringLiteral("C%1").arg(i), "folder", QString());
    EXPECT_EQ(f.store->createCategory("Thirteenth", "star", QString()).colorIndex, 0);
    const BookmarkCategory same = f.store->createCategory("News", "newspaper", QString());
    EXPECT_EQ(same.colorIndex, 1);
    EXPECT_NE(same.id, first.id); // a name in use is accepted
    EXPECT_EQ(f.store->categories().size(), 14);
}

TEST(StoreCategories, NamesAndSummariesAreCutToALengthAPersonCanRead)
{
    EditingFixture f;
    ASSERT_STORE(f);
    const QString huge = QString(Text::longestName + 1, u'n');
    const QString cut = QString(Text::longestName, u'n');
    BookmarkCategory made = f.store->createCategory(huge, "folder", huge);
    EXPECT_TRUE(made.name == cut && made.summary == cut);
    EXPECT_TRUE(f.store->categories().last().name == cut && f.store->categories().last().summary == cut);

    // The text is now two characters over the limit. The cut is made at the end, so the new first
    // letter stays and one `n` fewer than in `cut` remains.
    made.name = QStringLiteral("x") + huge;
    made.summary = QStringLiteral("y") + huge;
    f.store->updateCategory(made);
    EXPECT_TRUE(f.store->categories().last().name == QStringLiteral("x") + cut.chopped(1));
    EXPECT_TRUE(f.store->categories().last().summary == QStringLiteral("y") + cut.chopped(1));
}

TEST(StoreCategories, DeletingLeavesItsBookmarksUnsortedAndNotHandPlaced)
{
    EditingFixture f;
    ASSERT_STORE(f);
    // The selection would otherwise point at a category that no longer exists; it has to fall back
    // to all bookmarks.
    f.store->setSelection(SidebarItem::category(f.reading.id));
    f.store->deleteCategory(f.reading.id);
    EXPECT_EQ(f.store->categories(), QList{f.cooking});
    EXPECT_EQ(f.at(0).categoryID, std::nullopt);
    EXPECT_FALSE(f.at(0).isManuallyPlaced);
    EXPECT_EQ(f.at(2).categoryID, f.cooking.id);
    EXPECT_EQ(f.store->selection(), SidebarItem::all());
}

TEST(StoreCategories, MergingMovesMembersAndOffersUndo)
{
    EditingFixture f;
    ASSERT_STORE(f);
    f.store->setSelection(SidebarItem::category(f.reading.id));
    f.store->mergeCategory(f.reading.id, f.cooking.id);
    EXPECT_EQ(f.at(0).categoryID, f.cooking.id);
    EXPECT_TRUE(f.at(0).isManuallyPlaced);
    EXPECT_EQ(f.store->selection(), SidebarItem::category(f.cooking.id));
    ASSERT_TRUE(f.store->toast());
    EXPECT_EQ(f.store->toast()->symbol, "arrow.triangle.merge");
    EXPECT_EQ(f.store->toast()->message, "Merged Reading into Cooking");
    EXPECT_EQ(f.store->toast()->actionTitle, "Undo");
    // The toast stays for six seconds: it is still there at 5999 ms and gone one millisecond
    // later.
    f.scheduler->advance(5999ms);
    EXPECT_TRUE(f.store->toast());
    f.scheduler->advance(1ms);
    EXPECT_FALSE(f.store->toast());
}

TEST(StoreCategories, TheMergeToastPutsTheCategoryBack)
{
    {
        SCOPED_TRACE("a member filed elsewhere meanwhile goes back too");
        EditingFixture f;
        ASSERT_STORE(f);
        const BookmarkCategory third = makeCategory("Third");
        f.store->setCategories({f.reading, f.cooking, third});
        f.store->mergeCategory(f.reading.id, f.cooking.id);
        // The toast's action goes by who was a member when the merge happened, not by where the
        // bookmark is now.
        f.store->updateBookmarks([&](QList<Bookmark>& bookmarks) { bookmarks[0].categoryID = third.id; });
        f.store->runToastAction();
        EXPECT_EQ(f.store->categories(), (QList{f.reading, f.cooking, third}));
        EXPECT_EQ(f.at(0).categoryID, f.reading.id);
        // The merge's own step is still on top of the undo stack.
        EXPECT_EQ(f.manager.undoActionName(), "Merge Categories"); // no step of its own
        EXPECT_EQ(f.store->selection(), SidebarItem::all());
    }
    {
        SCOPED_TRACE("the list became shorter than the old position");
        EditingFixture f;
        ASSERT_STORE(f);
        // Cooking stood at position 1. With the list emptied that position no longer exists, so
        // the category has to go in at the end of what is left.
        f.store->mergeCategory(f.cooking.id, f.reading.id);
        f.store->setCategories({});
        f.store->runToastAction();
        EXPECT_EQ(f.store->categories(), QList{f.cooking});
        EXPECT_EQ(f.at(2).categoryID, f.cooking.id);
    }
    {
        SCOPED_TRACE("already undone with the window's undo command");
        EditingFixture f;
        ASSERT_STORE(f);
        f.store->mergeCategory(f.reading.id, f.cooking.id);
        // The merge is already reversed here, so the toast's action must change nothing; a second
        // restore could add Reading twice.
        f.manager.undo();
        const LibraryState undone = f.store->currentState();
        f.store->runToastAction();
        EXPECT_EQ(f.store->currentState().categories, undone.categories);
        EXPECT_EQ(f.store->currentState().bookmarks, undone.bookmarks);
    }
}

TEST(StoreCategories, ReorderingMovesRowsBeforeTheDestination)
{
    struct Case {
        const char* name;
        QSet<qsizetype> positions;
        // A position in the list as it was before the move, with 4 meaning after the last row. For
        // {0, 2} to 4, A and C are taken out, leaving BD, and go in at the end: BDAC. For {0} to
        // 3, A lands before D: BCAD.
        qsizetype destination;
        QString order;
        // A valid move schedules a save even if the order stays the same, as in "onto itself".
        // With no valid position or a destination outside 0 to 4, nothing is saved.
        bool saves;
    };
    const QList<Case> cases = {
        {"down", {0}, 3, "BCAD", true},
        {"up", {3}, 0, "DABC", true},
        {"several, keeping their order", {0, 2}, 4, "BDAC", true},
        {"onto itself", {1}, 1, "ABCD", true},
        {"to the end", {1, 3}, 4, "ACBD", true},
        {"positions outside the list are ignored", {-1, 2, 9}, 0, "CABD", true},
        {"only positions outside the list", {4, 17}, 0, "ABCD", false},
        {"a destination outside the list", {0}, 5, "ABCD", false},
        {"a negative destination", {1}, -1, "ABCD", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditingFixture f;
        ASSERT_STORE(f);
        QList<BookmarkCategory> categories;
        for (const char* name : {"A", "B", "C", "D"})
            categories.append(makeCategory(name));
        // Setting the list directly schedules no save, so the count checked below comes from the
        // move alone.
        f.store->setCategories(categories);
        f.store->moveCategories(c.positions, c.destination);
        QString order;
        for (const BookmarkCategory& category : f.store->categories())
            order += category.name;
        EXPECT_EQ(order, c.order);
        EXPECT_FALSE(f.manager.canUndo());
        EXPECT_EQ(f.scheduledSaves > 0, c.saves);
    }
}
