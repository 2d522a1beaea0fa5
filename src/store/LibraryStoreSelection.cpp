// The main window's multi-selection of bookmarks, and the commands that act on the selection or,
// when nothing is selected, on the bookmark with the keyboard focus.

#include "store/LibraryStore.h"

#include <algorithm>

namespace {

// The selection, else the focused bookmark, else nothing.
QSet<QUuid> targets(const QSet<QUuid>& selected, const std::optional<QUuid>& focus)
{
    if (!selected.isEmpty())
        return selected;
    if (focus)
        return {*focus};
    return {};
}

template <typename List> qsizetype indexOf(const List& bookmarks, const QUuid& id)
{
    for (qsizetype i = 0; i < bookmarks.size(); ++i) {
        if (bookmarks[i].id == id)
            return i;
    }
    return -1;
}

} // namespace

void LibraryStore::toggleSelection(const QUuid& id)
{
    QSet<QUuid> selected = m_selectedBookmarks;
    if (!selected.remove(id))
        selected.insert(id);
    setSelectedBookmarks(selected);
    setSelectionAnchor(id); // also when the id was just removed
}

void LibraryStore::extendSelection(const QUuid& target, const QList<Bookmark>& visible)
{
    extendSelectionIn(target, visible);
}

void LibraryStore::extendSelection(const QUuid& target, const VisibleList& visible)
{
    extendSelectionIn(target, visible);
}

template <typename List> void LibraryStore::extendSelectionIn(const QUuid& target, const List& visible)
{
    const qsizetype anchor = m_selectionAnchor ? indexOf(visible, *m_selectionAnchor) : -1;
    const qsizetype end = anchor < 0 ? -1 : indexOf(visible, target);
    if (anchor < 0 || end < 0) {
        toggleSelection(target);
        return;
    }
    // Added, never substituted: a nearer second click keeps the larger range; the anchor stays.
    QSet<QUuid> selected = m_selectedBookmarks;
    for (qsizetype i = std::min(anchor, end); i <= std::max(anchor, end); ++i)
        selected.insert(visible[i].id);
    setSelectedBookmarks(selected);
}

void LibraryStore::deleteSelectionOrFocus()
{
    const QSet<QUuid> ids = targets(m_selectedBookmarks, m_keyboardFocus);
    if (ids.isEmpty())
        return;
    // The focus stays on a deleted card while the views hear of the delete, so the one showing it
    // can hand it to the card that took the place; only a focus no view moved is let go.
    deleteBookmarks(ids);
    if (m_keyboardFocus && ids.contains(*m_keyboardFocus))
        setKeyboardFocus(std::nullopt);
    setSelectedBookmarks({});
}

void LibraryStore::editTagsForSelectionOrFocus()
{
    editTags(targets(m_selectedBookmarks, m_keyboardFocus));
}
