/*
 * Exercises the store's selection: toggling one bookmark, extending a range from the anchor, and
 * choosing between selection and keyboard focus for deleting and editing tags. The fixture loads
 * its bookmarks into the store and keeps its own copy, so expected sets can be written as
 * positions. A range is measured in the list passed to extendSelection, so the caller decides what
 * lies between anchor and target. ASSERT_STORE has to come before a test uses the store or indexes
 * the copy.
 */
#include "EditingFixture.h"

#include <gtest/gtest.h>

namespace {

// Eight visible bookmarks v0…v7.
struct SelectionFixture : EditingFixture {
    // The store's later edits don't reach this copy, so a deleted bookmark can still be named by
    // its position.
    QList<Bookmark> visible;
    SelectionFixture()
    {
        // Without a store the list stays empty, and indexing it would be out of range.
        if (!store)
            return;
        for (int i = 0; i < 8; ++i)
            visible.append(makeBookmark(QStringLiteral("https://v%1.example/").arg(i)));
        store->setBookmarks(visible);
    }

    // Positions must lie within the list, since nothing checks them; a repeated one collapses in
    // the set.
    QSet<QUuid> at(std::initializer_list<int> positions) const
    {
        QSet<QUuid> ids;
        for (int position : positions)
            ids.insert(visible[position].id);
        return ids;
    }
};

} // namespace

TEST(StoreSelection, TogglingFlipsAndMovesTheAnchor)
{
    SelectionFixture f;
    ASSERT_STORE(f);
    f.store->toggleSelection(f.visible[3].id);
    EXPECT_EQ(f.store->selectedBookmarks(), f.at({3}));
    f.store->toggleSelection(f.visible[3].id);
    EXPECT_TRUE(f.store->selectedBookmarks().isEmpty());
    // The second toggle deselects the bookmark but leaves the anchor on it, so an anchor need not
    // be selected.
    EXPECT_EQ(f.store->selectionAnchor(), f.visible[3].id);
}

TEST(StoreSelection, ExtendingAddsTheRangeAndNeverRemoves)
{
    SelectionFixture f;
    ASSERT_STORE(f);
    f.store->toggleSelection(f.visible[7].id);
    f.store->toggleSelection(f.visible[2].id);
    // The anchor is 2, the last one toggled. The range 2 to 5 joins the lone 7, which lies outside
    // it and stays.
    f.store->extendSelection(f.visible[5].id, f.visible);
    EXPECT_EQ(f.store->selectedBookmarks(), f.at({2, 3, 4, 5, 7}));
    EXPECT_EQ(f.store->selectionAnchor(), f.visible[2].id);

    // The anchor is still 2, so this range runs backwards and adds 0 and 1.
    f.store->extendSelection(f.visible[0].id, f.visible);
    EXPECT_EQ(f.store->selectedBookmarks(), f.at({0, 1, 2, 3, 4, 5, 7}));
    f.store->extendSelection(f.visible[3].id, f.visible); // nearer: the larger range stays
    EXPECT_EQ(f.store->selectedBookmarks(), f.at({0, 1, 2, 3, 4, 5, 7}));

    f.store->setSelectedBookmarks({}); // emptied by another view: the old anchor still counts
    f.store->extendSelection(f.visible[4].id, f.visible);
    EXPECT_EQ(f.store->selectedBookmarks(), f.at({2, 3, 4}));
}

TEST(StoreSelection, ExtendingWithoutAVisibleAnchorOrTargetToggles)
{
    struct Case {
        const char* name;
        std::optional<int> anchor; // position in the full list; none: no anchor
        QList<int> shown;          // the visible list passed
        int target;
    };
    const QList<Case> cases = {
        {"no anchor", std::nullopt, {0, 1, 2, 3}, 2},
        {"the anchor is not visible", 6, {0, 1, 2, 3}, 2},
        {"the target is not visible", 1, {0, 1, 2, 3}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SelectionFixture f;
        ASSERT_STORE(f);
        if (c.anchor) {
            // Toggling twice sets the anchor and leaves nothing selected, so the target alone is
            // expected below.
            f.store->toggleSelection(f.visible[*c.anchor].id);
            f.store->toggleSelection(f.visible[*c.anchor].id);
        }
        QList<Bookmark> shown;
        for (int position : c.shown)
            shown.append(f.visible[position]);
        f.store->extendSelection(f.visible[c.target].id, shown);
        EXPECT_EQ(f.store->selectedBookmarks(), f.at({c.target}));
        EXPECT_EQ(f.store->selectionAnchor(), f.visible[c.target].id);
    }
}

TEST(StoreSelection, DeleteActsOnTheSelectionElseTheFocus)
{
    {
        SCOPED_TRACE("a selection of three and the focus on a fourth");
        SelectionFixture f;
        ASSERT_STORE(f);
        f.store->setSelectedBookmarks(f.at({1, 2, 3}));
        // The focus lies outside the selection, so it must survive: 8 - 3 leaves 5 bookmarks, and
        // the focus stays where it was.
        f.store->setKeyboardFocus(f.visible[5].id);
        f.store->deleteSelectionOrFocus();
        EXPECT_EQ(f.store->bookmarks().size(), 5);
        EXPECT_FALSE(f.find(f.visible[2].id));
        EXPECT_EQ(f.store->keyboardFocus(), f.visible[5].id);
        EXPECT_TRUE(f.store->selectedBookmarks().isEmpty());
        EXPECT_EQ(f.store->toast()->message, "3 bookmarks removed");
        EXPECT_EQ(f.manager.undoActionName(), "Delete");
    }
    {
        SCOPED_TRACE("only the focus");
        SelectionFixture f;
        ASSERT_STORE(f);
        f.store->setKeyboardFocus(f.visible[5].id);
        f.store->deleteSelectionOrFocus();
        EXPECT_FALSE(f.find(f.visible[5].id));
        // Here the focused bookmark itself is gone, so the focus is cleared with it.
        EXPECT_FALSE(f.store->keyboardFocus());
        EXPECT_EQ(f.store->toast()->message, "Bookmark removed");
    }
}

TEST(StoreSelection, EditTagsActsOnTheSelectionElseTheFocus)
{
    SelectionFixture f;
    ASSERT_STORE(f);
    f.store->setKeyboardFocus(f.visible[5].id);
    f.store->editTagsForSelectionOrFocus();
    EXPECT_EQ(f.store->tagEditorTargets(), f.at({5}));
    // The focus is still on 5, yet the selection replaces it as the target instead of being merged
    // with it.
    f.store->setSelectedBookmarks(f.at({1, 2}));
    f.store->editTagsForSelectionOrFocus();
    EXPECT_EQ(f.store->tagEditorTargets(), f.at({1, 2}));
    EXPECT_EQ(f.store->presentedSheet(), LibraryStore::PresentedSheet::tags);
    EXPECT_EQ(f.store->selectedBookmarks(), f.at({1, 2}));
    EXPECT_EQ(f.store->keyboardFocus(), f.visible[5].id);
}

TEST(StoreSelection, WithNeitherSelectionNorFocusNothingHappens)
{
    SelectionFixture f;
    ASSERT_STORE(f);
    f.store->deleteSelectionOrFocus();
    f.store->editTagsForSelectionOrFocus();
    EXPECT_EQ(f.store->bookmarks(), f.visible);
    // An empty command must not leave an undo step that would restore nothing.
    EXPECT_FALSE(f.manager.canUndo());
    EXPECT_FALSE(f.store->toast());
    EXPECT_FALSE(f.store->presentedSheet());
}
