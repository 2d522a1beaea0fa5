/*
 * Supplies the import tests with raw bookmarks, sources and a store ready for use. ImportFixture
 * sets up the collaborators first, writes the given library to disk, and only then loads the
 * store, so that the load sees all of it. The undo manager is attached last, after the load.
 */
#pragma once

#include "StoreTestSupport.h"

#include "platform/core/FileTree.h"
#include "platform/core/UndoManager.h"
#include "store/OrganizeRuns.h"
#include "support/CountingOrganizeRuns.h"
#include "support/FakeHome.h"

#include <QCoroTask>

inline RawBookmark makeRaw(const QString& address, const QString& title = QString(),
                           BrowserKind source = BrowserKind::chrome)
{
    RawBookmark raw;
    raw.url = *URL::fromString(address);
    raw.title = title;
    raw.source = source;
    return raw;
}

inline DetectedSource makeSource(BrowserKind kind, const QString& path,
                                 const QString& browserName = QString())
{
    DetectedSource source;
    source.kind = kind;
    source.fileURL = path;
    // Without a name given, the source is called by its kind's display name.
    source.browserName = browserName.isEmpty() ? kind.displayName() : browserName;
    return source;
}

inline QStringList addresses(const QList<Bookmark>& bookmarks)
{
    QStringList result;
    for (const Bookmark& bookmark : bookmarks)
        result.append(bookmark.url.absoluteString());
    return result;
}

// A loaded store with an undo manager and counted organizing runs, next to a fake home.
struct ImportFixture : StoreFixture {
    FakeHome home;
    std::shared_ptr<CountingOrganizeRuns> runs = std::make_shared<CountingOrganizeRuns>();
    UndoManager undo;
    // Declared after undo, whose address it is given, so it is destroyed first.
    std::unique_ptr<LibraryStore> store;

    // With `discover`, the start-up load finds the stores of the fake home and starts the sync loop.
    explicit ImportFixture(const QList<Bookmark>& library = {}, bool discover = false,
                           const std::function<void(ImportFixture&)>& prepare = {})
    {
        organizeRuns = runs;
        if (prepare)
            prepare(*this); // before the store is made
        // Runs after prepare, so with discover set it replaces any browser sources prepare chose.
        if (discover)
            browserSources =
                BrowserSources::standard(BrowserDiscovery::Locations::under(home.path()), FileTree::system());
        // An empty library writes no file at all.
        if (!library.isEmpty()) {
            LibrarySnapshot snapshot;
            snapshot.bookmarks = library;
            writeLibrary(snapshot);
        }
        store = loadedStore();
        undo.capLevelsOfUndo(LibraryStore::undoLevelCap);
        store->setUndoManager(&undo);
    }

    // Sets a file's modification time.
    static void touch(const QString& path, const QDateTime& time)
    {
        QFile file(path);
        // Opened first because setFileTime works on an open file; ReadWrite creates the file if it
        // is missing.
        file.open(QIODevice::ReadWrite);
        file.setFileTime(time, QFileDevice::FileModificationTime);
    }

    // Empty when no toast is showing.
    QString toastMessage() const { return store->toast() ? store->toast()->message : QString(); }
};
