// The user's changes to categories one at a time: create, change, delete, merge and reorder.
// Organize runs replace categories in bulk elsewhere.

#include "models/Text.h"
#include "store/LibraryStore.h"

#include <algorithm>

// Each change copies the category list, edits the copy and hands it to setCategories; nothing is
// edited in place. Create, change, delete and merge do this inside performUndoable, so one user
// action makes one named undo step, while reordering sets the list directly and schedules the save
// itself. Delete and merge also carry the category's bookmarks and the sidebar selection along, so
// that neither keeps pointing at an id that has gone.
BookmarkCategory LibraryStore::createCategory(const QString& name, const QString& symbol,
                                              const QString& summary)
{
    BookmarkCategory category;
    category.name = Text::cutToLongestName(name); // a name already in use is accepted
    category.symbol = symbol;
    category.summary = Text::cutToLongestName(summary);
    category.colorIndex = m_categories.size() % paletteColorCount; // colours in use are not avoided
    performUndoable(QStringLiteral("New Category"), [&] { setCategories(m_categories + QList{category}); });
    return category;
}

// Replaces the stored category that has the same id, keeping its place in the list. An unknown id
// returns before a step is opened.
void LibraryStore::updateCategory(const BookmarkCategory& category)
{
    const auto found = std::find_if(m_categories.cbegin(), m_categories.cend(),
                                    [&](const BookmarkCategory& c) { return c.id == category.id; });
    if (found == m_categories.cend())
        return;
    const qsizetype index = found - m_categories.cbegin();
    performUndoable(QStringLiteral("Change Category"), [&] {
        QList<BookmarkCategory> categories = m_categories;
        categories[index] = category;
        // The assignment above took every field as the caller gave it, so both texts are cut again
        // here, as they are on creation.
        categories[index].name = Text::cutToLongestName(category.name);
        categories[index].summary = Text::cutToLongestName(category.summary);
        setCategories(categories);
    });
}

void LibraryStore::deleteCategory(const QUuid& id)
{
    // The step opens also for an unknown id; it then records nothing.
    performUndoable(QStringLiteral("Delete Category"), [&] {
        QList<BookmarkCategory> categories = m_categories;
        categories.removeIf([&](const BookmarkCategory& category) { return category.id == id; });
        setCategories(categories);

        // Its bookmarks become unsorted and free to be filed again by the next sorting run.
        QList<Bookmark> bookmarks = m_bookmarks;
        bool changed = false;
        for (Bookmark& bookmark : bookmarks) {
            // An unsorted bookmark holds no id, so it never equals the one being deleted and is
            // left alone.
            if (bookmark.categoryID != id)
                continue;
            bookmark.categoryID.reset();
            bookmark.isManuallyPlaced = false;
            changed = true;
        }
        if (changed)
            setBookmarks(bookmarks);
        if (m_selection == SidebarItem::category(id))
            setSelection(SidebarItem::all());
    });
}

// Files the source's bookmarks under the target and removes the source, leaving the target's own
// fields as they are. Nothing happens when both ids are equal or either is unknown; an unknown
// target would leave bookmarks filed under an id that no category has.
void LibraryStore::mergeCategory(const QUuid& source, const QUuid& target)
{
    if (source == target)
        return;
    const auto found = std::find_if(m_categories.cbegin(), m_categories.cend(),
                                    [&](const BookmarkCategory& c) { return c.id == source; });
    if (found == m_categories.cend())
        return;
    const std::optional<BookmarkCategory> into = category(target);
    if (!into)
        return;
    // Copied because the toast's action needs the whole category after it has left the list, when
    // the iterator is no longer usable.
    const BookmarkCategory removed = *found;
    const qsizetype position = found - m_categories.cbegin();

    performUndoable(QStringLiteral("Merge Categories"), [&] {
        QList<QUuid> members;
        QList<Bookmark> bookmarks = m_bookmarks;
        for (Bookmark& bookmark : bookmarks) {
            if (bookmark.categoryID != source)
                continue;
            // Remembers who came from the source: once refiled, they can't be told from the
            // target's own bookmarks.
            members.append(bookmark.id);
            bookmark.categoryID = target; // hand placements stay hand placements
        }
        if (!members.isEmpty())
            setBookmarks(bookmarks);
        QList<BookmarkCategory> categories = m_categories;
        categories.removeAt(position);
        setCategories(categories);
        if (m_selection == SidebarItem::category(source))
            setSelection(SidebarItem::category(target));

        // The action runs after this method has returned, so it captures values and a guarded
        // pointer to the store.
        showToast(QStringLiteral("arrow.triangle.merge"),
                  QStringLiteral("Merged ") + removed.name + QStringLiteral(" into ") + into->name,
                  QStringLiteral("Undo"), [store = QPointer<LibraryStore>(this), removed, position, members] {
                      if (!store)
                          return;
                      // Already back, for instance through the window's undo command.
                      if (store->category(removed.id))
                          return;
                      QList<BookmarkCategory> categories = store->m_categories;
                      // The list may have shrunk since the merge: a category removed from position
                      // 5 goes to the end, at 3, if only three are left.
                      categories.insert(std::min(position, categories.size()), removed);
                      store->setCategories(categories);
                      const QSet<QUuid> ids(members.cbegin(), members.cend());
                      QList<Bookmark> bookmarks = store->m_bookmarks;
                      bool changed = false;
                      for (Bookmark& bookmark : bookmarks) {
                          // A member deleted since the merge is simply not found and isn't
                          // recreated.
                          if (ids.contains(bookmark.id)) { // wherever it is filed now
                              bookmark.categoryID = removed.id;
                              changed = true;
                          }
                      }
                      if (changed)
                          store->setBookmarks(bookmarks);
                      store->scheduleSave();
                  });
    });
}

// The destination is a gap in the list as it stands before the move, from 0 (before the first row)
// to count (after the last).
void LibraryStore::moveCategories(const QSet<qsizetype>& positions, qsizetype destination)
{
    const qsizetype count = m_categories.size();
    // A drag that names rows outside the list moves only the rows that exist.
    if (destination < 0 || destination > count)
        return;
    QList<qsizetype> rows;
    for (qsizetype position : positions)
        if (position >= 0 && position < count)
            rows.append(position);
    if (rows.isEmpty())
        return;
    // A set has no order, and the single pass below only finds rows that come in ascending order;
    // it also keeps the moved categories in their present order.
    std::sort(rows.begin(), rows.end());

    QList<BookmarkCategory> moved;
    QList<BookmarkCategory> rest;
    qsizetype before = 0; // moved rows above the destination
    for (qsizetype i = 0, next = 0; i < count; ++i) {
        if (next < rows.size() && rows[next] == i) {
            moved.append(m_categories[i]);
            ++next;
            if (i < destination)
                ++before;
        } else {
            rest.append(m_categories[i]);
        }
    }
    // Taking out rows above the gap shifts it up. Moving rows 1 and 3 of A B C D E to 4 leaves A C
    // E with before = 2, so B D goes in at 2: A C B D E.
    const qsizetype at = destination - before;
    QList<BookmarkCategory> categories = rest.mid(0, at) + moved + rest.mid(at);
    setCategories(categories);
    scheduleSave();
}
