// Undo steps: every undoable operation remembers the state it started from, and the difference to
// the state it reached becomes the step. Performing a step registers the difference back again.

#include "platform/core/UndoManager.h"
#include "store/LibraryStore.h"

LibraryStore::LibraryState LibraryStore::currentState() const
{
    return LibraryState{m_bookmarks, m_categories, m_deletedKeys, m_syncBlockedKeys, m_syncedSources};
}

void LibraryStore::beginUndo(const QString& name)
{
    if (!m_undoManager)
        return;
    finishPendingUndo();
    m_pendingUndo = PendingUndo{name, currentState(), {}, std::nullopt};
}

void LibraryStore::finishPendingUndo()
{
    if (!m_pendingUndo)
        return;
    PendingUndo step = std::move(*m_pendingUndo);
    m_pendingUndo.reset();

    UndoPatch undo = patch(currentState(), step.before);
    // Undoing an addition also keeps browser sync from bringing the same addresses straight back.
    if (!undo.removals.isEmpty()) {
        QSet<QUuid> blocked; // the first bookmark with each id counts
        blocked.reserve(undo.removals.size());
        undo.blockSync.reserve(undo.blockSync.size() + undo.removals.size());
        qsizetype next = 0; // the added keys come in library order
        for (const Bookmark& bookmark : std::as_const(m_bookmarks)) {
            if (undo.removals.contains(bookmark.id) && !blocked.contains(bookmark.id)) {
                blocked.insert(bookmark.id);
                const QString& address = bookmark.url.absoluteString();
                if (next < step.addedKeys.size() && step.addedKeys.at(next).id == bookmark.id &&
                    step.addedKeys.at(next).address.constData() == address.constData() &&
                    step.addedKeys.at(next).address.size() == address.size()) {
                    undo.blockSync.insert(step.addedKeys.at(next++).key); // the same (immutable) text
                } else {
                    undo.blockSync.insert(bookmark.url.dedupKey());
                }
            }
        }
    }
    if (!undo.isEmpty())
        registerUndo(undo, step.name, step.toast);
}

void LibraryStore::performUndoable(const QString& name, const std::function<void()>& change)
{
    beginUndo(name);
    change();
    scheduleSave();
    finishPendingUndo();
}

void LibraryStore::registerUndo(const UndoPatch& patch, const QString& name, std::optional<QUuid> toast)
{
    if (!m_undoManager)
        return; // the window is gone: the step is dropped
    m_undoManager->registerUndo([store = QPointer<LibraryStore>(this), patch, name, toast] {
        if (!store)
            return;
        store->apply(patch, name);
        // The toast told of the change just undone, and its Undo is done.
        if (toast)
            store->dismissToast(*toast);
    });
    if (m_undoManager)
        m_undoManager->setActionName(name);
}

void LibraryStore::apply(const UndoPatch& patch, const QString& name)
{
    finishPendingUndo();
    // Before the state is taken, so what the cancellation puts back belongs to the redo step.
    if (isOrganizing())
        cancelOrganize();
    const LibraryState before = currentState();

    QList<Bookmark> bookmarks = m_bookmarks;
    QList<BookmarkCategory> categories = m_categories;
    patch.applyTo(bookmarks, categories);
    setCategories(categories);
    setBookmarks(bookmarks);
    if (m_selection && m_selection->kind() == SidebarItem::Kind::category &&
        !category(m_selection->categoryID()))
        setSelection(SidebarItem::all());

    QSet<QString> deleted = m_deletedKeys;
    deleted.unite(patch.addKeys);
    deleted.subtract(patch.removeKeys);
    setDeletedKeys(deleted);
    QSet<QString> blocked = m_syncBlockedKeys;
    blocked.unite(patch.blockSync);
    blocked.subtract(patch.unblockSync);
    setSyncBlockedKeys(blocked);
    if (patch.syncedSources)
        setSyncedSources(*patch.syncedSources);

    setSelectedBookmarks({});
    scheduleSave();

    // Registered while the manager performs this step, so it lands on the other stack. The sync
    // blocks of closing a step are not added to inverses.
    const UndoPatch inverse = LibraryStore::patch(currentState(), before);
    if (!inverse.isEmpty())
        registerUndo(inverse, name);
}
