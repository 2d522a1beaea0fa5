/*
 * Edits a bookmark library through the store and checks what the user then sees: the list, the
 * toast, the undo history and the scheduled saves. A toast action and the window's undo are two
 * routes to the same reversal, so several tests take one route and then look at the other. Others
 * change the library between an edit and its toast action, because the action works on what it
 * remembered from earlier. The last tests cover copying, the tag editor and a full reset.
 * ASSERT_STORE comes right after a fixture is built, before the store is used.
 */
#include "EditingFixture.h"

#include <gtest/gtest.h>

namespace {

// Six bookmarks p0…p5 of six sites, in that order.
struct SixFixture : EditingFixture {
    // The bookmarks as first created. Edits in the store do not change this copy, so tests compare
    // against it to see that everything came back.
    QList<Bookmark> six;
    SixFixture()
    {
        // Without a store the list stays empty, so a test has to pass ASSERT_STORE before it
        // indexes six.
        if (!store)
            return;
        for (int i = 0; i < 6; ++i)
            six.append(
                makeBookmark(QStringLiteral("https://site%1.example/").arg(i), QStringLiteral("p%1").arg(i)));
        // This replaces the bookmarks of the base fixture, so f.a to f.d are not in the store
        // here, while its categories can still be used.
        store->setBookmarks(six);
    }
};

} // namespace

TEST(StoreEditing, TheDeleteToastPutsBookmarksBackAtTheirPlaces)
{
    SixFixture f;
    ASSERT_STORE(f);
    // Two separated places make the order of restoring matter. Putting p4 back first at index 4 of
    // the four left would end in p0 p1 p2 p3 p5 p4; p1 has to return to index 1 before index 4 is
    // p4's old place again.
    f.store->deleteBookmarks({f.six[1].id, f.six[4].id});
    EXPECT_EQ(f.store->bookmarks(), (QList{f.six[0], f.six[2], f.six[3], f.six[5]}));
    ASSERT_TRUE(f.store->toast());
    EXPECT_EQ(f.store->toast()->symbol, "trash");
    EXPECT_EQ(f.store->toast()->message, "2 bookmarks removed");
    EXPECT_EQ(f.store->toast()->actionTitle, "Undo");

    f.store->runToastAction();
    EXPECT_EQ(f.store->bookmarks(), f.six);
    // The delete recorded the keys of both addresses, and the restore has to withdraw them along
    // with bringing the bookmarks back.
    EXPECT_TRUE(f.store->deletedKeys().isEmpty());
    EXPECT_EQ(f.manager.undoActionName(), "Delete"); // the restore is no step of its own
    EXPECT_EQ(f.manager.undoCount(), 1);
}

TEST(StoreEditing, UndoingWhatAToastOffersTakesTheToastAway)
{
    const struct {
        const char* name;
        std::function<void(SixFixture&)> act;
    } cases[] = {
        {"delete", [](SixFixture& f) { f.store->deleteBookmarks({f.six[2].id}); }},
        {"merge", [](SixFixture& f) { f.store->mergeCategory(f.cooking.id, f.reading.id); }},
        {"favourite", [](SixFixture& f) { f.store->setFavorite({f.six[0].id}, true); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SixFixture f;
        ASSERT_STORE(f);
        f.store->setCategories({f.reading, f.cooking});
        // The favourite toast has no action title, unlike the delete toast, yet undoing its step
        // has to dismiss it just the same.
        c.act(f);
        ASSERT_TRUE(f.store->toast());
        f.manager.undo(); // Ctrl+Z did what the toast offers
        EXPECT_FALSE(f.store->toast());
        EXPECT_FALSE(f.store->hasToastAction());
        f.store->runToastAction(); // nothing left to run
        f.manager.redo();
        EXPECT_FALSE(f.store->toast()); // redoing brings no toast back
    }

    // A toast about something else stays while an older step is undone.
    SixFixture f;
    ASSERT_STORE(f);
    f.store->deleteBookmarks({f.six[2].id});
    // This takes the place of the delete toast, so the toast on screen no longer belongs to the
    // step on top of the undo history.
    f.store->showToast(QStringLiteral("square.and.arrow.up"), QStringLiteral("Exported to Tidewell.html"));
    // The undo reverses the delete but must leave the export message alone, so the store has to
    // tell whose toast is showing instead of clearing any toast on undo.
    f.manager.undo();
    ASSERT_TRUE(f.store->toast());
    EXPECT_EQ(f.store->toast()->message, QStringLiteral("Exported to Tidewell.html"));
    EXPECT_EQ(f.store->bookmarks(), f.six);
}

TEST(StoreEditing, TheDeleteToastAppendsPastTheEndAndNeverDuplicates)
{
    {
        SCOPED_TRACE("the library shrank in between");
        SixFixture f;
        ASSERT_STORE(f);
        f.store->deleteBookmarks({f.six[4].id});
        // Only two bookmarks are left, so the remembered index 4 lies past the end. Inserting
        // there would break QList's range rule; p4 has to go to the end, giving p0 p1 p4.
        f.store->setBookmarks({f.six[0], f.six[1]});
        f.store->runToastAction();
        EXPECT_EQ(f.store->bookmarks(), (QList{f.six[0], f.six[1], f.six[4]}));
    }
    {
        SCOPED_TRACE("already back through the window's undo");
        SixFixture f;
        ASSERT_STORE(f);
        f.store->deleteBookmarks({f.six[1].id, f.six[4].id});
        // The undo brings p1 and p4 back by itself, so the toast action that follows must not
        // insert them a second time.
        f.manager.undo();
        f.store->runToastAction();
        EXPECT_EQ(f.store->bookmarks(), f.six);
    }
}

TEST(StoreEditing, TheDeleteToastAddsNoSecondCopyOfAnAddressThatIsBack)
{
    SixFixture f;
    ASSERT_STORE(f);
    f.store->deleteBookmarks({f.six[1].id, f.six[4].id});
    // The address came back meanwhile under a new id (a bring-back, an import), written differently.
    Bookmark again =
        makeBookmark(QStringLiteral("http://www.site1.example/?utm_source=x"), QStringLiteral("again"));
    // The bookmark has a new id, so comparing ids would miss it. The restore has to compare
    // addresses in their canonical form, where http, www and the utm_source parameter make no
    // difference.
    f.store->setBookmarks({f.six[0], again, f.six[2], f.six[3], f.six[5]});
    f.store->runToastAction();
    // Here p1 is skipped because its address is present, and the newer bookmark stays as it is.
    // Only p4 returns, at index 4 between p3 and p5.
    EXPECT_EQ(f.store->bookmarks(), (QList{f.six[0], again, f.six[2], f.six[3], f.six[4], f.six[5]}));
}

TEST(StoreEditing, ToastActionsFileNothingIntoADeletedCategory)
{
    // Unsorted and not placed by hand, so the next sorting run files it.
    const auto expectUnsortedForOrganizing = [](const std::optional<Bookmark>& bookmark) {
        // A failed ASSERT leaves only this lambda, not the test around it; it is here to guard the
        // dereferences below.
        ASSERT_TRUE(bookmark);
        EXPECT_FALSE(bookmark->categoryID);
        EXPECT_FALSE(bookmark->isManuallyPlaced);
    };
    {
        SCOPED_TRACE("the Undo of a delete");
        EditingFixture f;
        ASSERT_STORE(f);
        f.store->deleteBookmarks({f.a.id}); // filed in Reading by hand
        // The removed bookmark still remembers Reading as its category. Restored unchanged, it
        // would point to a category that no longer exists.
        f.store->deleteCategory(f.reading.id);
        f.store->runToastAction();
        expectUnsortedForOrganizing(f.find(f.a.id));
        // Three of the four bookmarks are now without a category, the restored one among them.
        EXPECT_EQ(f.store->unsortedCount(), 3);
    }
    {
        SCOPED_TRACE("moving the rest of a site");
        EditingFixture f;
        ASSERT_STORE(f);
        // Bookmarks a and b are both on example.com, so moving b alone makes the toast offer a.
        // That offer remembers Cooking as its target.
        f.store->move({f.b.id}, f.cooking.id);
        ASSERT_TRUE(f.store->toast());
        ASSERT_EQ(f.store->toast()->actionTitle, "Move 1 more from example.com");
        // The target goes away while the offer is still open, so the action runs with the id of a
        // deleted category.
        f.store->deleteCategory(f.cooking.id);
        f.store->runToastAction();
        expectUnsortedForOrganizing(f.find(f.a.id));
        EXPECT_EQ(f.store->categories(), QList<BookmarkCategory>{f.reading});
        // All four are unsorted. Bookmark a left Reading although that category still exists: a
        // move whose target is gone ends in no category, not where the bookmark was.
        EXPECT_EQ(f.store->unsortedCount(), 4);
    }
}

TEST(StoreEditing, DeleteToastsCountTheBookmarksRemoved)
{
    struct Case {
        int count;
        QString message;
    };
    for (const Case& c : {Case{1, "Bookmark removed"}, Case{3, "3 bookmarks removed"}}) {
        SixFixture f;
        ASSERT_STORE(f);
        // With count 1 the set holds two ids and the message is still singular; with count 3 it
        // holds four. The number comes from the bookmarks found, not from the size of the set.
        QSet<QUuid> ids{QUuid::createUuid()}; // ids that name nothing are not counted
        for (int i = 0; i < c.count; ++i)
            ids.insert(f.six[i].id);
        f.store->deleteBookmarks(ids);
        ASSERT_TRUE(f.store->toast());
        EXPECT_EQ(f.store->toast()->message, c.message);
    }
    SixFixture f;
    ASSERT_STORE(f);
    // Nothing matches, so nothing is removed and no toast may appear, not even one that counts
    // zero.
    f.store->deleteBookmarks({QUuid::createUuid()});
    EXPECT_FALSE(f.store->toast());
}

TEST(StoreEditing, DeletingKeepsTheCanonicalKeyOfTheAddress)
{
    EditingFixture f;
    ASSERT_STORE(f);
    const Bookmark tracked = makeBookmark("http://www.example.net/page?utm_source=mail&id=4#top");
    f.store->setBookmarks({tracked});
    f.store->deleteBookmarks({tracked.id});
    // The recorded key drops the scheme difference, www, the utm_source parameter and the fragment
    // but keeps id=4, so both spellings of the address lead to one key.
    EXPECT_EQ(f.store->deletedKeys(),
              QSet<QString>{URL::fromString("https://example.net/page?id=4")->dedupKey()});
}

TEST(StoreEditing, DeletingLeavesSelectionAndFocusAlone)
{
    EditingFixture f;
    ASSERT_STORE(f);
    // Selection and focus go on naming the deleted bookmark, so code that reads them after a
    // delete has to cope with ids the store no longer holds.
    f.store->setSelectedBookmarks({f.a.id});
    f.store->setKeyboardFocus(f.a.id);
    f.store->deleteBookmarks({f.a.id});
    EXPECT_EQ(f.store->selectedBookmarks(), QSet<QUuid>{f.a.id});
    EXPECT_EQ(f.store->keyboardFocus(), f.a.id);
}

TEST(StoreEditing, FavouriteToasts)
{
    struct Case {
        QSet<QUuid> ids;
        bool favorite;
        QString message;
    };
    EditingFixture f;
    ASSERT_STORE(f);
    // Unlike delete toasts, these count the ids passed: the second case says 3 although one id is
    // unknown and a is a favourite already, and the third shows a toast for an unknown id alone.
    const QList<Case> cases = {
        {{f.a.id}, true, "Added to Favorites"},
        {{f.a.id, f.c.id, QUuid::createUuid()}, true, "3 bookmarks added to Favorites"},
        {{QUuid::createUuid()}, true, "Added to Favorites"},
        {{f.a.id}, false, "Removed from Favorites"},
        {{f.a.id, f.b.id}, false, "2 bookmarks removed from Favorites"},
    };
    // One fixture serves all the cases, so a toast also has to replace the one before it.
    for (const Case& c : cases) {
        f.store->setFavorite(c.ids, c.favorite);
        ASSERT_TRUE(f.store->toast());
        EXPECT_EQ(f.store->toast()->symbol, "star.fill");
        EXPECT_EQ(f.store->toast()->message, c.message);
        EXPECT_FALSE(f.store->toast()->actionTitle);
    }
    f.store->toggleFavorite(f.d.id); // the Space key: no toast of its own
    // The message of the last case is still there, so the toggle neither replaced nor cleared the
    // toast.
    EXPECT_EQ(f.store->toast()->message, "2 bookmarks removed from Favorites");
}

TEST(StoreEditing, MoveToastsCountTheIdsPassed)
{
    EditingFixture f;
    ASSERT_STORE(f);
    f.store->move({f.c.id}, f.reading.id);
    ASSERT_TRUE(f.store->toast());
    // The symbol is the target category's own, as the airplane of Travel shows in a later test.
    EXPECT_EQ(f.store->toast()->symbol, "book");
    EXPECT_EQ(f.store->toast()->message, "Moved to Reading");

    // Two of the four ids are unknown and c is already in Reading, yet the message says 4.
    f.store->move({f.c.id, f.d.id, QUuid::createUuid(), QUuid::createUuid()}, f.reading.id);
    EXPECT_EQ(f.store->toast()->message, "Moved 4 bookmarks to Reading");
}

TEST(StoreEditing, MovingToNoCategoryIsAHandPlacementWithoutToast)
{
    EditingFixture f;
    ASSERT_STORE(f);
    // Choosing no category is still a decision by hand, so the flag is set. Deleting a category
    // also leaves bookmarks without one but clears the flag, which lets the next sorting run file
    // them.
    f.store->move({f.a.id}, std::nullopt);
    EXPECT_EQ(f.at(0).categoryID, std::nullopt);
    EXPECT_TRUE(f.at(0).isManuallyPlaced);
    EXPECT_EQ(f.manager.undoActionName(), "Move");
    EXPECT_FALSE(f.store->toast());
}

TEST(StoreEditing, MovingPartOfASiteOffersToMoveTheRest)
{
    EditingFixture f;
    ASSERT_STORE(f);
    const BookmarkCategory travel = makeCategory("Travel", "airplane");
    f.store->setCategories({f.reading, f.cooking, travel});
    QList<Bookmark> site;
    for (const char* path : {"1", "2", "3", "4", "5", "6"})
        site.append(makeBookmark(QStringLiteral("https://www.blog.example/") + path));
    site[2].categoryID = f.cooking.id;
    site[2].isManuallyPlaced = true; // placed by hand elsewhere: offered too
    site[3].categoryID = f.reading.id;
    site[5].categoryID = travel.id; // already in the target: not offered
    // Bookmark a belongs to another site and stands between the others, so the offer has to pick
    // by site and not by position.
    f.store->setBookmarks({site[0], f.a, site[1], site[2], site[3], site[4], site[5]});

    f.store->move({site[1].id, site[0].id}, travel.id);
    ASSERT_TRUE(f.store->toast());
    EXPECT_EQ(f.store->toast()->symbol, "airplane");
    EXPECT_EQ(f.store->toast()->message, "Moved 2 bookmarks to Travel");
    EXPECT_EQ(f.store->toast()->actionTitle, "Move 3 more from blog.example");

    f.store->runToastAction();
    for (const Bookmark& bookmark : f.store->bookmarks()) {
        if (bookmark.id == f.a.id)
            continue;
        EXPECT_EQ(bookmark.categoryID, travel.id);
        // The bookmark that was in Travel from the start is not moved, so it need not carry the
        // flag.
        EXPECT_TRUE(bookmark.isManuallyPlaced || bookmark.id == site[5].id);
    }
    ASSERT_TRUE(f.store->toast());
    EXPECT_EQ(f.store->toast()->message, "Moved 3 bookmarks to Travel");
    // Nothing of the site is left outside Travel, so the second toast has no further offer.
    EXPECT_FALSE(f.store->toast()->actionTitle);
    EXPECT_EQ(f.manager.undoCount(), 2); // the suggestion is a move of its own

    // One undo takes back only the suggested move: the third bookmark returns to Cooking, while
    // the first stays in Travel from the move before.
    f.manager.undo();
    EXPECT_EQ(f.find(site[2].id)->categoryID, f.cooking.id);
    EXPECT_EQ(f.find(site[0].id)->categoryID, travel.id);
}

TEST(StoreEditing, NoSuggestionForSeveralSitesOrASharedPlatform)
{
    struct Case {
        const char* name;
        QStringList moved;
        QStringList others;
    };
    // An offer needs all moved bookmarks to share one site, and that site must not be a platform
    // where many unrelated pages live. In the last case docs.github.com and github.com do not
    // match, so there is nothing more to move.
    const QList<Case> cases = {
        {"two sites",
         {"https://one.example/a", "https://two.example/a"},
         {"https://one.example/b", "https://two.example/b"}},
        {"a shared platform", {"https://www.youtube.com/watch?v=1"}, {"https://youtube.com/watch?v=2"}},
        {"a sub-domain of a listed host counts as its own site",
         {"https://docs.github.com/a"},
         {"https://github.com/b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditingFixture f;
        ASSERT_STORE(f);
        QList<Bookmark> bookmarks;
        QList<QUuid> moved;
        for (const QString& address : c.moved) {
            bookmarks.append(makeBookmark(address));
            moved.append(bookmarks.last().id);
        }
        for (const QString& address : c.others)
            bookmarks.append(makeBookmark(address));
        f.store->setBookmarks(bookmarks);
        f.store->move(moved, f.reading.id);
        // The move itself is still announced; only the offer is missing.
        ASSERT_TRUE(f.store->toast());
        EXPECT_FALSE(f.store->toast()->actionTitle);
    }
}

TEST(StoreEditing, CopyingPutsAMarkdownListOnTheClipboard)
{
    EditingFixture f;
    ASSERT_STORE(f);
    // Old content of another kind shows that copying clears the clipboard before it writes.
    f.pasteboard->links = QList<QUrl>{QUrl("https://left.example/")};
    // The list keeps the order given, c before a, and the name passed becomes the heading.
    f.store->copyAsMarkdown({f.c, f.a}, QStringLiteral("Reading"));
    EXPECT_EQ(f.pasteboard->clears, 1);
    EXPECT_FALSE(f.pasteboard->links); // replaced, not added to
    EXPECT_EQ(f.pasteboard->text, "## Reading\n\n- [C](https://other.org/)\n- [A](https://example.com/a)");
    ASSERT_TRUE(f.store->toast());
    EXPECT_EQ(f.store->toast()->symbol, "doc.on.doc");
    EXPECT_EQ(f.store->toast()->message, "2 links copied as Markdown");

    // Without a name there is no heading and no blank line, just the list item.
    f.store->copyAsMarkdown({f.b});
    EXPECT_EQ(f.pasteboard->text, "- [B](https://example.com/b)");
    EXPECT_EQ(f.store->toast()->message, "Link copied");
    // Copying is not an edit, so it leaves no undo step and schedules no save.
    EXPECT_FALSE(f.manager.canUndo());
    EXPECT_EQ(f.scheduledSaves, 0);
}

TEST(StoreEditing, EditTagsOpensTheTagEditorForTheBookmarksGiven)
{
    EditingFixture f;
    ASSERT_STORE(f);
    f.store->editTags({});
    EXPECT_FALSE(f.store->presentedSheet());
    f.store->editTags({f.a.id, f.b.id});
    EXPECT_EQ(f.store->tagEditorTargets(), (QSet<QUuid>{f.a.id, f.b.id}));
    EXPECT_EQ(f.store->presentedSheet(), LibraryStore::PresentedSheet::tags);
    f.store->setPresentedSheet(std::nullopt);
    // An empty set is ignored entirely: it neither opens the sheet again nor clears the targets of
    // the last call.
    f.store->editTags({});
    EXPECT_EQ(f.store->tagEditorTargets(), (QSet<QUuid>{f.a.id, f.b.id}));
    EXPECT_FALSE(f.store->presentedSheet());
}

TEST(StoreEditing, ResetEmptiesTheLibraryAndTheUndoHistory)
{
    EditingFixture f;
    ASSERT_STORE(f);
    f.store->deleteBookmarks({f.d.id});
    f.manager.undo();
    f.store->toggleFavorite(f.a.id); // one step to undo and one to redo
    f.manager.undo();
    f.store->toggleFavorite(f.c.id);
    // The fields are filled first, because the checks after the reset would prove nothing on
    // values that were empty from the start.
    f.store->setSyncBlockedKeys({"blocked.example"});
    f.store->setSyncedSources({{"/home/u/Bookmarks", QDateTime::fromSecsSinceEpoch(1000, Qt::UTC)}});
    f.store->setLastOrganized(QDateTime::fromSecsSinceEpoch(2000, Qt::UTC));
    f.store->setOrganizedBy(QStringLiteral("Built-in rules"));
    f.store->setPreviousArrangement(f.store->currentArrangement());
    f.store->setSelection(SidebarItem::category(f.reading.id));
    f.store->setSelectedBookmarks({f.a.id});
    f.store->setSearchText("news");
    // The edits above have scheduled saves already, so only an increase shows that the reset asks
    // for one itself.
    const int savesBefore = f.scheduledSaves;

    f.store->resetLibrary();
    EXPECT_TRUE(f.store->bookmarks().isEmpty());
    EXPECT_TRUE(f.store->categories().isEmpty());
    EXPECT_TRUE(f.store->deletedKeys().isEmpty());
    EXPECT_TRUE(f.store->syncBlockedKeys().isEmpty());
    EXPECT_TRUE(f.store->syncedSources().isEmpty());
    EXPECT_FALSE(f.store->lastOrganized());
    EXPECT_FALSE(f.store->organizedBy());
    EXPECT_FALSE(f.store->previousArrangement());
    // The sidebar goes back to all bookmarks, since the category selected before no longer exists.
    EXPECT_EQ(f.store->selection(), SidebarItem::all());
    EXPECT_FALSE(f.manager.canUndo());
    EXPECT_FALSE(f.manager.canRedo());
    EXPECT_GT(f.scheduledSaves, savesBefore);
    // Nothing of the old library stays in the interface: a search or a selection would hide what
    // comes in next.
    EXPECT_TRUE(f.store->selectedBookmarks().isEmpty());
    EXPECT_EQ(f.store->searchText(), QString());

    // Running the save and reading the library back shows that the stored copy is emptied too, not
    // only the one in memory.
    ASSERT_TRUE(f.runSave());
    const std::optional<LibrarySnapshot> saved = f.readLibrary();
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->bookmarks.isEmpty());
    EXPECT_TRUE(saved->categories.isEmpty());
}

// A run still going when the library is reset must not write into the emptied library, and the
// arrangement it would put back belongs to the library that is gone.
TEST(StoreEditing, ResetStopsOrganizingAndLinkChecksWithoutRestoring)
{
    EditingFixture f;
    ASSERT_STORE(f);
    // No real work runs here. Bare handles and flags set by hand put the store in the state of two
    // runs in progress.
    const TaskHandle organizing = TaskHandle::create();
    const TaskHandle checking = TaskHandle::create();
    f.store->setPreviousArrangement(f.store->currentArrangement());
    f.store->organizeRunState().setOrganizing(true);
    f.store->organizeRunState().setReorganizing(true);
    f.store->organizeRunState().setOrganizeTask(organizing);
    f.store->linkCheckRuns().setCheckingLinks(true);
    f.store->linkCheckRuns().setLinkCheckTask(checking);
    const qint64 run = f.store->organizeRun();

    f.store->resetLibrary();
    // The test's own handle sees the cancellation made through the store, which is how running
    // work can learn that it should stop.
    EXPECT_TRUE(organizing.isCancelled());
    EXPECT_TRUE(checking.isCancelled());
    // The run number has to move on, so that a result carrying the old number can be recognised as
    // outdated.
    EXPECT_GT(f.store->organizeRun(), run);
    EXPECT_FALSE(f.store->isOrganizing());
    EXPECT_FALSE(f.store->isReorganizing());
    EXPECT_FALSE(f.store->organizeTask());
    EXPECT_FALSE(f.store->isCheckingLinks());
    EXPECT_FALSE(f.store->linkCheckTask());
    // Had stopping the run put the previous arrangement back, its categories would show up here.
    EXPECT_TRUE(f.store->categories().isEmpty());
    EXPECT_TRUE(f.store->bookmarks().isEmpty());
    EXPECT_FALSE(f.store->previousArrangement());
    EXPECT_FALSE(f.store->toast());
}
