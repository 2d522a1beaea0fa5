// Tags: free labels kept on each bookmark in their one written form. There is no tag table; a tag
// exists while a bookmark carries it. Each operation is one undo step and writes only the
// bookmarks whose tags change.

#include "models/Tag.h"
#include "store/LibraryStore.h"

void LibraryStore::addTags(const QStringList& tags, const QSet<QUuid>& ids)
{
    QStringList added;
    for (const QString& text : tags)
        if (std::optional<QString> tag = Tag::normalize(text))
            added.append(*tag);
    added = Tag::unique(added);
    if (added.isEmpty() || ids.isEmpty())
        return;

    performUndoable(QStringLiteral("Add Tag"), [&] {
        QList<Bookmark> bookmarks = m_bookmarks;
        bool changed = false;
        for (Bookmark& bookmark : bookmarks) {
            if (!ids.contains(bookmark.id))
                continue;
            const QStringList present = bookmark.tags.value_or(QStringList());
            const QStringList combined = Tag::unique(present + added); // present tags first
            if (combined != present) {
                bookmark.tags = combined;
                changed = true;
            }
        }
        if (changed)
            setBookmarks(bookmarks);
    });
}

void LibraryStore::removeTag(const QString& tag, const QSet<QUuid>& ids)
{
    // Compared as stored, without normalising. Saves even when nothing carried the tag.
    performUndoable(QStringLiteral("Remove Tag"), [&] {
        QList<Bookmark> bookmarks = m_bookmarks;
        bool changed = false;
        for (Bookmark& bookmark : bookmarks) {
            if (!ids.contains(bookmark.id) || !bookmark.tags || !bookmark.tags->contains(tag))
                continue;
            bookmark.tags->removeAll(tag);
            if (bookmark.tags->isEmpty())
                bookmark.tags.reset(); // no tags left: absent, not an empty list
            changed = true;
        }
        if (changed)
            setBookmarks(bookmarks);
    });
}

void LibraryStore::renameTag(const QString& tag, const QString& newName)
{
    const std::optional<QString> renamed = Tag::normalize(newName);
    if (!renamed || *renamed == tag)
        return;

    performUndoable(QStringLiteral("Rename Tag"), [&] {
        QList<Bookmark> bookmarks = m_bookmarks;
        bool changed = false;
        for (Bookmark& bookmark : bookmarks) {
            if (!bookmark.tags || !bookmark.tags->contains(tag))
                continue;
            QStringList tags = *bookmark.tags;
            for (QString& each : tags)
                if (each == tag)
                    each = *renamed;
            // Renaming onto a tag already carried merges the two, at the first position.
            bookmark.tags = Tag::unique(tags);
            changed = true;
        }
        if (changed)
            setBookmarks(bookmarks);
        if (m_selection == SidebarItem::tag(tag))
            setSelection(SidebarItem::tag(*renamed));
    });
}

void LibraryStore::deleteTag(const QString& tag)
{
    QSet<QUuid> carriers;
    for (const Bookmark& bookmark : std::as_const(m_bookmarks))
        if (bookmark.tags && bookmark.tags->contains(tag))
            carriers.insert(bookmark.id);
    if (carriers.isEmpty())
        return;

    removeTag(tag, carriers);
    if (m_selection == SidebarItem::tag(tag))
        setSelection(SidebarItem::all());
    const qsizetype count = carriers.size();
    showToast(QStringLiteral("tag.slash"), QStringLiteral("Removed #") + tag + QStringLiteral(" from ") +
                                               QString::number(count) + QStringLiteral(" bookmark") +
                                               (count == 1 ? QString() : QStringLiteral("s")));
}
