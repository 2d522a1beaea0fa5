/*
 * Gives editing tests a loaded store with known content and keeps hold of the objects it works
 * with, so a test can act on the store and then inspect the result. The constructor hands over the
 * test doubles, loads the store, fills it and finally starts counting scheduled saves.
 */
#pragma once

#include "StoreTestSupport.h"

#include "platform/core/UndoManager.h"
#include "platform/testing/MemoryPasteboard.h"
#include "platform/testing/RecordingWorkspace.h"

// A loaded store with an undo manager, a recording workspace and an in-memory clipboard, holding
// a small library:
//   0 a  https://example.com/a   Reading, placed by hand, tagged work
//   1 b  https://example.com/b   unsorted, favourite
//   2 c  https://other.org/      Cooking, tagged work and news
//   3 d  https://youtube.com/watch?v=1   unsorted
struct EditingFixture : StoreFixture {
    std::shared_ptr<RecordingWorkspace> workspace = std::make_shared<RecordingWorkspace>();
    std::shared_ptr<MemoryPasteboard> pasteboard = std::make_shared<MemoryPasteboard>();
    std::unique_ptr<LibraryStore> store;
    UndoManager manager;
    int scheduledSaves = 0;

    BookmarkCategory reading = makeCategory("Reading", "book");
    BookmarkCategory cooking = makeCategory("Cooking", "fork.knife");
    Bookmark a = makeBookmark("https://example.com/a", "A");
    Bookmark b = makeBookmark("https://example.com/b", "B");
    Bookmark c = makeBookmark("https://other.org/", "C");
    Bookmark d = makeBookmark("https://youtube.com/watch?v=1", "D");

    EditingFixture()
    {
        // The members here hide the base's of the same name. Both must share one object, set
        // before the store is loaded.
        StoreFixture::workspace = workspace;
        StoreFixture::pasteboard = pasteboard;
        store = loadedStore();
        // ASSERT_STORE reports the failed load in the test itself.
        if (!store)
            return;

        manager.capLevelsOfUndo(LibraryStore::undoLevelCap);
        store->setUndoManager(&manager);
        a.categoryID = reading.id;
        a.isManuallyPlaced = true;
        a.tags = QStringList{"work"};
        b.isFavorite = true;
        c.categoryID = cooking.id;
        c.tags = QStringList{"work", "news"};
        store->setCategories({reading, cooking});
        store->setBookmarks({a, b, c, d});
        // Connected last, so filling the library is not counted.
        QObject::connect(store.get(), &LibraryStore::saveWorkChanged, [this] {
            if (store && store->saveWork())
                ++scheduledSaves;
        });
    }

    // Members are destroyed in reverse order, so `manager` would go before `store`, which was
    // given a pointer to it. Resetting here ends the store first.
    ~EditingFixture() { store.reset(); }

    const Bookmark& at(qsizetype index) const { return store->bookmarks().at(index); }

    std::optional<Bookmark> find(const QUuid& id) const
    {
        for (const Bookmark& bookmark : store->bookmarks())
            if (bookmark.id == id)
                return bookmark;
        return std::nullopt;
    }

    QList<QUuid> ids() const
    {
        QList<QUuid> result;
        for (const Bookmark& bookmark : store->bookmarks())
            result.append(bookmark.id);
        return result;
    }
};

#define ASSERT_STORE(f) ASSERT_TRUE((f).store) << "the store did not load"
