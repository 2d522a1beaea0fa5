/*
 * A patch is the difference between two library states, and applying it to the first state's lists
 * gives the second's. The tests build small states by hand, compare them in one or both directions
 * and look at the parts of the patch: edits, inserts with positions, removals and key changes.
 * They also settle what a patch leaves out, such as visit data and order, and how applyTo() copes
 * with a library that has changed since.
 */
#include "StoreTestSupport.h"

#include <gtest/gtest.h>

namespace {

LibraryState stateOf(QList<Bookmark> bookmarks, QList<BookmarkCategory> categories = {})
{
    return LibraryState{std::move(bookmarks), std::move(categories), {}, {}, {}};
}

} // namespace

TEST(UndoPatch, FieldsUndoDoesNotCarryGiveNoEdit)
{
    Bookmark a = makeBookmark("https://a.example/");
    // The copy keeps the id, so both states hold the same bookmark and the differences below could
    // only show up as an edit, not as a removal and an insert.
    Bookmark b = a;
    b.openCount = 9;
    b.lastOpened = QDateTime::currentDateTimeUtc();
    b.linkCheck = LinkCheck{QDateTime::currentDateTimeUtc(), true, std::nullopt};
    b.url = *URL::fromString("https://elsewhere.example/");
    b.originalPath = {"Bar"};
    EXPECT_TRUE(UndoPatch::between(stateOf({a}), stateOf({a})).isEmpty());
    EXPECT_TRUE(UndoPatch::between(stateOf({a}), stateOf({b})).isEmpty());
}

TEST(UndoPatch, AnEditSetsOnlyTheChangedFieldsAndKeepsNoneApartFromUnset)
{
    Bookmark tagged = makeBookmark("https://a.example/");
    tagged.tags = QStringList{"rust"};
    tagged.categoryID = QUuid::createUuid();

    Bookmark untagged = tagged;
    untagged.tags.reset();
    // Each field of the edit is an optional around the new value. For tags that makes three cases:
    // no outer value leaves them alone, an outer value holding nullopt clears them, and one
    // holding a list sets it.
    BookmarkEdit edit = BookmarkEdit::between(tagged, untagged);
    ASSERT_TRUE(edit.tags.has_value());
    EXPECT_FALSE(edit.tags->has_value()); // set to none, not unset
    EXPECT_FALSE(edit.categoryID);
    EXPECT_FALSE(edit.title);

    // An empty list is not the same as no list, and the edit has to keep the two apart or undo
    // would give back a different bookmark.
    Bookmark empty = tagged;
    empty.tags = QStringList();
    EXPECT_EQ(BookmarkEdit::between(tagged, empty).tags,
              std::optional<std::optional<QStringList>>(QStringList()));

    Bookmark unsorted = tagged;
    unsorted.categoryID.reset();
    edit = BookmarkEdit::between(tagged, unsorted);
    ASSERT_TRUE(edit.categoryID.has_value());
    EXPECT_FALSE(edit.categoryID->has_value());
    EXPECT_FALSE(edit.tags);
}

TEST(UndoPatch, InsertsRemovalsCategoriesAndKeysTradePlacesBetweenDirections)
{
    BookmarkCategory news = makeCategory("News");
    BookmarkCategory renamed = news;
    renamed.name = "Daily News";
    const Bookmark kept = makeBookmark("https://kept.example/");
    const Bookmark removed = makeBookmark("https://removed.example/");
    const Bookmark added = makeBookmark("https://added.example/");
    const BookmarkCategory extra = makeCategory("Extra");

    // Only "kept" is in both states and it is unchanged, so no bookmark edit is expected.
    // "removed" exists only in a, and "added" only in b, at index 1.
    LibraryState a = stateOf({removed, kept}, {news});
    a.deletedKeys = {"shared", "only-a"};
    a.syncBlockedKeys = {"blocked-a"};
    a.syncedSources = {{"/a", QDateTime::fromSecsSinceEpoch(1000, Qt::UTC)}};
    // The renamed category has the id of "News" and so counts as an edit, while "Extra" is new at
    // index 0. The key "shared" is in both states and must appear neither among the added nor the
    // removed keys.
    LibraryState b = stateOf({kept, added}, {extra, renamed});
    b.deletedKeys = {"shared", "only-b"};
    b.syncBlockedKeys = {"blocked-b"};
    b.syncedSources = {{"/a", QDateTime::fromSecsSinceEpoch(2000, Qt::UTC)}};

    const UndoPatch forward = UndoPatch::between(a, b);
    EXPECT_TRUE(forward.edits.isEmpty());
    EXPECT_EQ(forward.inserts.value(added.id).position, 1);
    EXPECT_EQ(forward.removals, QSet<QUuid>{removed.id});
    EXPECT_EQ(forward.categoryEdits.value(news.id), renamed); // the whole category
    EXPECT_EQ(forward.categoryInserts.value(extra.id).position, 0);
    EXPECT_EQ(forward.addKeys, QSet<QString>{"only-b"});
    EXPECT_EQ(forward.removeKeys, QSet<QString>{"only-a"});
    EXPECT_EQ(forward.blockSync, QSet<QString>{"blocked-b"});
    EXPECT_EQ(forward.unblockSync, QSet<QString>{"blocked-a"});
    // Synced sources are carried as the complete target value, not as a difference.
    EXPECT_EQ(forward.syncedSources, b.syncedSources);

    const UndoPatch back = UndoPatch::between(b, a);
    EXPECT_EQ(back.removals, QSet<QUuid>{added.id});
    EXPECT_EQ(back.inserts.value(removed.id).position, 0);
    EXPECT_EQ(back.addKeys, forward.removeKeys);
    EXPECT_EQ(back.blockSync, forward.unblockSync);

    QList<Bookmark> bookmarks = a.bookmarks;
    QList<BookmarkCategory> categories = a.categories;
    // Removals have to come before inserts. From "removed, kept" the removal leaves "kept", and
    // inserting at 1 gives "kept, added"; inserting first would end as "added, kept".
    forward.applyTo(bookmarks, categories);
    EXPECT_EQ(bookmarks, b.bookmarks);
    EXPECT_EQ(categories, b.categories);
    // The same in reverse: "added" goes, then "removed" returns at position 0 in front of "kept".
    back.applyTo(bookmarks, categories);
    EXPECT_EQ(bookmarks, a.bookmarks);
    EXPECT_EQ(categories, a.categories);
}

TEST(UndoPatch, ReorderingAloneGivesAnEmptyPatch)
{
    const Bookmark x = makeBookmark("https://x.example/");
    const Bookmark y = makeBookmark("https://y.example/");
    const BookmarkCategory c = makeCategory("C");
    const BookmarkCategory d = makeCategory("D");
    // Positions are recorded only with inserts, so a changed order of the same items is not seen
    // as a change and undo doesn't bring the old order back.
    EXPECT_TRUE(UndoPatch::between(stateOf({x, y}, {c, d}), stateOf({y, x}, {d, c})).isEmpty());
}

TEST(UndoPatch, APatchThatNoLongerFitsDoesWhatStillApplies)
{
    const BookmarkCategory gone = makeCategory("Gone");
    Bookmark filed = makeBookmark("https://filed.example/");
    filed.categoryID = gone.id;
    filed.isManuallyPlaced = true;
    const Bookmark present = makeBookmark("https://present.example/");

    UndoPatch patch;
    // No bookmark in the list has this id, so the edit has nothing to act on and must not create
    // one.
    patch.edits.insert(QUuid::createUuid(), BookmarkEdit{.title = QStringLiteral("nobody"),
                                                         .categoryID = {},
                                                         .isManuallyPlaced = {},
                                                         .isFavorite = {},
                                                         .sources = {},
                                                         .dateAdded = {},
                                                         .tags = {}});
    patch.inserts.insert(present.id, {present, 0}); // already there: skipped
    const Bookmark late = makeBookmark("https://late.example/");
    patch.inserts.insert(late.id, {late, 99});  // beyond the end: appended
    patch.removals.insert(QUuid::createUuid()); // gone already: nothing
    // The patch holds no edit for the filed bookmark, so applyTo() itself has to clear its
    // category; otherwise it would point to one that is gone.
    patch.categoryRemovals.insert(gone.id);

    QList<Bookmark> bookmarks = {present, filed};
    QList<BookmarkCategory> categories = {gone};
    patch.applyTo(bookmarks, categories);
    ASSERT_EQ(bookmarks.size(), 3);
    EXPECT_EQ(bookmarks[0], present);
    EXPECT_FALSE(bookmarks[1].categoryID); // its category went away: unsorted, not hand-placed
    EXPECT_FALSE(bookmarks[1].isManuallyPlaced);
    EXPECT_EQ(bookmarks[2].id, late.id);
    EXPECT_TRUE(categories.isEmpty());
}
