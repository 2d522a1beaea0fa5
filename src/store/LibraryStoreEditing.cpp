// Changing bookmarks on the user's command: favourites, delete and its restore from the toast,
// filing by hand with the same-site suggestion, the tag editor, Markdown copies, links marked as
// working, and the reset.

#include "ai/PlatformHosts.h"
#include "export/LinkFormatter.h"
#include "platform/core/Clock.h"
#include "platform/core/Pasteboard.h"
#include "platform/core/UndoManager.h"
#include "store/LibraryStore.h"

#include <algorithm>

void LibraryStore::toggleFavorite(const QUuid& id)
{
    const auto found = std::find_if(m_bookmarks.cbegin(), m_bookmarks.cend(),
                                    [&](const Bookmark& bookmark) { return bookmark.id == id; });
    if (found == m_bookmarks.cend())
        return;
    const qsizetype index = found - m_bookmarks.cbegin();
    const QString name =
        found->isFavorite ? QStringLiteral("Remove from Favorites") : QStringLiteral("Add to Favorites");
    performUndoable(name, [&] {
        updateBookmarks(
            [&](QList<Bookmark>& bookmarks) { bookmarks[index].isFavorite = !bookmarks[index].isFavorite; });
    });
}

void LibraryStore::setFavorite(const QSet<QUuid>& ids, bool favorite)
{
    const QString name =
        favorite ? QStringLiteral("Add to Favorites") : QStringLiteral("Remove from Favorites");
    performUndoable(name, [&] {
        QList<Bookmark> bookmarks = m_bookmarks;
        bool changed = false;
        for (Bookmark& bookmark : bookmarks) {
            if (ids.contains(bookmark.id) && bookmark.isFavorite != favorite) {
                bookmark.isFavorite = favorite;
                changed = true;
            }
        }
        if (changed)
            setBookmarks(bookmarks);

        // The count is of the ids given, also of those that name no bookmark.
        const QString message =
            favorite
                ? (ids.size() == 1
                       ? QStringLiteral("Added to Favorites")
                       : QString::number(ids.size()) + QStringLiteral(" bookmarks added to Favorites"))
                : (ids.size() == 1
                       ? QStringLiteral("Removed from Favorites")
                       : QString::number(ids.size()) + QStringLiteral(" bookmarks removed from Favorites"));
        showToast(QStringLiteral("star.fill"), message);
    });
}

void LibraryStore::deleteBookmarks(const QSet<QUuid>& ids)
{
    QList<DeletedEntry> entries;
    for (qsizetype i = 0; i < m_bookmarks.size(); ++i)
        if (ids.contains(m_bookmarks.at(i).id))
            entries.append(DeletedEntry{i, m_bookmarks.at(i)});
    if (entries.isEmpty())
        return;
    QSet<QString> keys;
    for (const DeletedEntry& entry : std::as_const(entries))
        keys.insert(entry.bookmark.url.dedupKey());

    performUndoable(QStringLiteral("Delete"), [&] {
        // Imports and browser sync skip these addresses from now on.
        setDeletedKeys(m_deletedKeys | keys);
        QList<Bookmark> remaining;
        remaining.reserve(m_bookmarks.size() - entries.size());
        for (const Bookmark& bookmark : std::as_const(m_bookmarks))
            if (!ids.contains(bookmark.id))
                remaining.append(bookmark);
        setBookmarks(remaining);

        const QString message = entries.size() == 1
                                    ? QStringLiteral("Bookmark removed")
                                    : QString::number(entries.size()) + QStringLiteral(" bookmarks removed");
        showToast(QStringLiteral("trash"), message, QStringLiteral("Undo"),
                  [store = QPointer<LibraryStore>(this), entries, keys] {
                      if (store)
                          store->restore(entries, keys);
                  });
    });
}

void LibraryStore::restore(const QList<DeletedEntry>& entries, const QSet<QString>& keys)
{
    setDeletedKeys(m_deletedKeys - keys);
    // Put back as an undo step puts bookmarks back: by ascending position, never a second copy of
    // an id or an address that is back already (through the window's undo command or a bring-back),
    // and unsorted when the category a bookmark was filed in has gone since.
    UndoPatch patch;
    for (const DeletedEntry& entry : entries)
        patch.inserts.insert(entry.bookmark.id, UndoPatch::Insert{entry.bookmark, entry.position});
    QList<Bookmark> bookmarks = m_bookmarks;
    QList<BookmarkCategory> categories = m_categories;
    patch.applyTo(bookmarks, categories);
    setBookmarks(bookmarks);
    scheduleSave();
}

void LibraryStore::move(const QList<QUuid>& ids, const std::optional<QUuid>& categoryID)
{
    const QSet<QUuid> moved(ids.cbegin(), ids.cend());
    performUndoable(QStringLiteral("Move"), [&] {
        const std::optional<BookmarkCategory> target = category(categoryID);
        // A category deleted since the move was offered (a toast's action) takes nothing: the
        // bookmarks become unsorted for organizing to file, as when their own category goes.
        const bool gone = categoryID && !target;
        QList<Bookmark> bookmarks = m_bookmarks;
        bool found = false;
        for (Bookmark& bookmark : bookmarks) {
            if (!moved.contains(bookmark.id))
                continue;
            // Placed by hand also into Unsorted, so organizing leaves it there.
            bookmark.categoryID = gone ? std::nullopt : categoryID;
            bookmark.isManuallyPlaced = !gone;
            found = true;
        }
        if (found)
            setBookmarks(bookmarks);

        if (!target)
            return;
        // The count is of the ids given, not of the bookmarks found.
        const QString message = ids.size() == 1 ? QStringLiteral("Moved to ") + target->name
                                                : QStringLiteral("Moved ") + QString::number(ids.size()) +
                                                      QStringLiteral(" bookmarks to ") + target->name;

        // When all moved bookmarks share one site, offer to file the rest of that site too; not for
        // shared platforms, whose pages have nothing in common but the host.
        QSet<QString> hosts;
        for (const Bookmark& bookmark : std::as_const(m_bookmarks))
            if (moved.contains(bookmark.id))
                hosts.insert(bookmark.host());
        QList<QUuid> more;
        QString host;
        if (hosts.size() == 1 && !PlatformHosts::contains(*hosts.cbegin())) {
            host = *hosts.cbegin();
            for (const Bookmark& bookmark : std::as_const(m_bookmarks))
                if (bookmark.host() == host && !moved.contains(bookmark.id) &&
                    bookmark.categoryID != categoryID)
                    more.append(bookmark.id);
        }
        if (more.isEmpty()) {
            showToast(target->symbol, message);
            return;
        }
        showToast(target->symbol, message,
                  QStringLiteral("Move ") + QString::number(more.size()) + QStringLiteral(" more from ") +
                      host,
                  [store = QPointer<LibraryStore>(this), more, categoryID] {
                      if (store)
                          store->move(more, categoryID);
                  });
    });
}

void LibraryStore::editTags(const QSet<QUuid>& ids)
{
    if (ids.isEmpty())
        return;
    setTagEditorTargets(ids);
    setPresentedSheet(PresentedSheet::tags);
}

void LibraryStore::copyAsMarkdown(const QList<Bookmark>& bookmarks, const std::optional<QString>& heading)
{
    m_pasteboard->clearContents();
    m_pasteboard->setString(LinkFormatter::markdown(bookmarks, heading));
    const QString message = bookmarks.size() == 1 ? QStringLiteral("Link copied")
                                                  : QString::number(bookmarks.size()) +
                                                        QStringLiteral(" links copied as Markdown");
    showToast(QStringLiteral("doc.on.doc"), message);
}

void LibraryStore::markLinksWorking(const QSet<QUuid>& ids)
{
    bool any = false;
    for (const Bookmark& bookmark : std::as_const(m_bookmarks))
        any = any || ids.contains(bookmark.id);
    if (any)
        updateBookmarks([this, &ids](QList<Bookmark>& bookmarks) {
            for (Bookmark& bookmark : bookmarks)
                if (ids.contains(bookmark.id))
                    bookmark.linkCheck = LinkCheck{m_clockSource->now(), false, std::nullopt};
        });
    scheduleSave();
}

void LibraryStore::resetLibrary()
{
    // A run still going would file bookmarks or write results into the emptied library.
    stopRunsForReset();
    // An open step would bring the old library back with the next undo.
    m_pendingUndo.reset();

    setBookmarks({});
    setCategories({});
    setLastOrganized(std::nullopt);
    setOrganizedBy(std::nullopt);
    // Nothing of the old library stays in the interface either: what comes in next shows in full.
    setSelection(SidebarItem::all());
    setSearchText({});
    setSelectedBookmarks({});
    setKeyboardFocus(std::nullopt);
    setSelectionAnchor(std::nullopt);
    setTagEditorTargets({});
    setDeletedKeys({});
    setSyncedSources({});
    setSyncBlockedKeys({});
    setPreviousArrangement(std::nullopt);
    if (m_undoManager)
        m_undoManager->removeAllActions();
    scheduleSave();
}

void LibraryStore::stopRunsForReset()
{
    // Like cancelOrganize(), but without putting the previous arrangement back or a toast: the
    // library it belonged to is going.
    m_organizeRunState->stop();

    m_linkCheckRuns->stop();
}
