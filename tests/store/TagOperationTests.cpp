/*
 * The tests run the store's tag operations on the fixture's three bookmarks, where a carries
 * "work", b has no tags and c carries "work" and "news". They check the resulting tag lists and
 * their order, and also what goes with an edit: the library version, the undo step and its name,
 * the sidebar selection and the toast. Bookmarks hold an optional list, so having no tags is
 * nullopt and not an empty list.
 */
#include "EditingFixture.h"

#include <gtest/gtest.h>

TEST(StoreTags, AddingNormalisesAndAppendsAfterThePresentTags)
{
    EditingFixture f;
    ASSERT_STORE(f);
    Bookmark ac = makeBookmark("https://ac.example/");
    ac.tags = QStringList{"a", "c"};
    f.store->setBookmarks({f.a, f.b, ac});
    const quint64 version = f.store->libraryVersion();

    // The hash and the capital go, the repeat and the blank drop out, and only "work" is left.
    f.store->addTags({"#Work", "work", "  "}, {f.a.id}); // a already carries work: nothing written
    EXPECT_EQ(f.store->libraryVersion(), version);
    EXPECT_FALSE(f.manager.canUndo());

    // The input comes down to "work" and "b". Bookmark a gains only "b", since it has "work"
    // already, and ac keeps "a" and "c" in front.
    f.store->addTags({"#Work", "work", "  ", "B"}, {f.a.id, f.b.id, ac.id});
    EXPECT_EQ(f.at(0).tags, (QStringList{"work", "b"}));
    EXPECT_EQ(f.at(1).tags, (QStringList{"work", "b"}));
    EXPECT_EQ(f.at(2).tags, (QStringList{"a", "c", "work", "b"}));
    EXPECT_EQ(f.manager.undoActionName(), "Add Tag");
}

TEST(StoreTags, RemovingTheLastTagLeavesNoList)
{
    EditingFixture f;
    ASSERT_STORE(f);
    f.store->removeTag("work", {f.a.id, f.c.id});
    EXPECT_EQ(f.at(0).tags, std::nullopt);
    EXPECT_EQ(f.at(2).tags, QStringList{"news"});
    f.store->removeTag("Work", {f.c.id}); // compared as stored
    EXPECT_EQ(f.at(2).tags, QStringList{"news"});
}

TEST(StoreTags, RenamingOntoAnExistingTagMergesThem)
{
    EditingFixture f;
    ASSERT_STORE(f);
    Bookmark bac = makeBookmark("https://bac.example/");
    bac.tags = QStringList{"b", "a", "c"};
    Bookmark ab = makeBookmark("https://ab.example/");
    ab.tags = QStringList{"a", "x", "b"};
    f.store->setBookmarks({bac, ab, f.b});

    // The new name is normalised to "b" before it is applied. "b, a, c" turns into "b, b, c" and
    // then "b, c"; "a, x, b" turns into "b, x, b" and then "b, x".
    f.store->renameTag("a", "B");
    EXPECT_EQ(f.at(0).tags, (QStringList{"b", "c"}));
    EXPECT_EQ(f.at(1).tags, (QStringList{"b", "x"})); // at the first position
    EXPECT_EQ(f.at(2).tags, std::nullopt);
    EXPECT_EQ(f.manager.undoActionName(), "Rename Tag");
}

TEST(StoreTags, RenamingTheShownTagShowsTheNewOneAndUndoLeavesTheSidebar)
{
    EditingFixture f;
    ASSERT_STORE(f);
    f.store->setSelection(SidebarItem::tag("work"));
    f.store->renameTag("work", "job");
    EXPECT_EQ(f.store->selection(), SidebarItem::tag("job"));
    // Undo brings back the bookmarks' tags but not the selection, which stays on "job" although no
    // bookmark carries it now.
    f.manager.undo();
    EXPECT_EQ(f.at(0).tags, QStringList{"work"});
    EXPECT_EQ(f.store->selection(), SidebarItem::tag("job"));
}

TEST(StoreTags, RemovingATagFromAllBookmarksTellsHowMany)
{
    struct Case {
        QString tag;
        QString message;
    };
    for (const Case& c :
         {Case{"news", "Removed #news from 1 bookmark"}, Case{"work", "Removed #work from 2 bookmarks"}}) {
        EditingFixture f;
        ASSERT_STORE(f);
        f.store->setSelection(SidebarItem::tag(c.tag));
        f.store->deleteTag(c.tag);
        for (const Bookmark& bookmark : f.store->bookmarks())
            EXPECT_FALSE(bookmark.tags && bookmark.tags->contains(c.tag));
        ASSERT_TRUE(f.store->toast());
        EXPECT_EQ(f.store->toast()->symbol, "tag.slash");
        EXPECT_EQ(f.store->toast()->message, c.message);
        EXPECT_FALSE(f.store->toast()->actionTitle);
        EXPECT_EQ(f.store->selection(), SidebarItem::all());
        EXPECT_EQ(f.manager.undoCount(), 1);
        EXPECT_EQ(f.manager.undoActionName(), "Remove Tag");
    }
    EditingFixture f;
    ASSERT_STORE(f);
    // No bookmark carries "travel", so there is nothing to report.
    f.store->deleteTag("travel");
    EXPECT_FALSE(f.store->toast());
}
