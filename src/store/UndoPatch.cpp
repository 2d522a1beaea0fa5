/*
 * Records what turns one library state into another and replays it on lists that may have changed
 * in the meantime. `UndoPatch::between` matches items by id and sorts them into removals, edits
 * and inserts; `applyTo` replays these in that order, for bookmarks and then categories, and
 * finally detaches bookmarks from categories that do not exist. Ids that are gone and items
 * already present are skipped. The changes to deleted keys, sync blocks and synced sources are
 * only recorded: `applyTo` receives just the two lists.
 */
#include "store/UndoPatch.h"

#include <algorithm>

// Each field that differs is set to its value in `to`; the others stay unset. A difference in a
// field not compared here, such as the open count, leaves the edit empty.
BookmarkEdit BookmarkEdit::between(const Bookmark& from, const Bookmark& to)
{
    BookmarkEdit edit;
    if (from.title != to.title)
        edit.title = to.title;
    if (from.categoryID != to.categoryID)
        edit.categoryID = to.categoryID;
    if (from.isManuallyPlaced != to.isManuallyPlaced)
        edit.isManuallyPlaced = to.isManuallyPlaced;
    if (from.isFavorite != to.isFavorite)
        edit.isFavorite = to.isFavorite;
    if (!(from.sources == to.sources))
        edit.sources = to.sources;
    if (from.dateAdded != to.dateAdded)
        edit.dateAdded = to.dateAdded;
    if (from.tags != to.tags) // an absent list differs from an empty one
        edit.tags = to.tags;
    return edit;
}

// Must name every field that `between` can set: `UndoPatch::between` drops an edit that reports
// itself empty.
bool BookmarkEdit::isEmpty() const
{
    return !title && !categoryID && !isManuallyPlaced && !isFavorite && !sources && !dateAdded && !tags;
}

// Unset fields keep what the bookmark holds now, so later changes to them survive the undo.
void BookmarkEdit::applyTo(Bookmark& bookmark) const
{
    if (title)
        bookmark.title = *title;
    if (categoryID)
        bookmark.categoryID = *categoryID;
    if (isManuallyPlaced)
        bookmark.isManuallyPlaced = *isManuallyPlaced;
    if (isFavorite)
        bookmark.isFavorite = *isFavorite;
    if (sources)
        bookmark.sources = *sources;
    if (dateAdded)
        bookmark.dateAdded = *dateAdded;
    if (tags)
        bookmark.tags = *tags;
}

namespace {

// The index holds positions, so it is valid only until the list gains, loses or reorders items.
template <typename T> QHash<QUuid, qsizetype> indexByID(const QList<T>& items)
{
    QHash<QUuid, qsizetype> index;
    index.reserve(items.size());
    // Inserting an id again would replace its position in the hash, hence the test.
    for (qsizetype i = 0; i < items.size(); ++i)
        if (!index.contains(items[i].id)) // the first occurrence counts
            index.insert(items[i].id, i);
    return index;
}

template <typename T> QSet<T> minus(const QSet<T>& a, const QSet<T>& b)
{
    QSet<T> result = a;
    result.subtract(b);
    return result;
}

// What else makes an item present already: for a bookmark, its address's key (the library holds
// each key once, and a bring-back may have added the address again under a new id).
QString addressKey(const Bookmark& bookmark)
{
    return bookmark.url.dedupKey();
}

// A category has no address; the empty key makes `insertByPosition` go by its id alone.
QString addressKey(const BookmarkCategory&)
{
    return {};
}

// Inserts by ascending position, so every item lands at its index in the target state when the
// kept items are in the same order there; an item whose id or address is present already is skipped.
template <typename T, typename Entry, typename Get>
void insertByPosition(QList<T>& list, const QHash<QUuid, Entry>& inserts, Get item)
{
    if (inserts.isEmpty())
        return;
    QSet<QUuid> present;
    QSet<QString> keys;
    present.reserve(list.size());
    for (const T& element : list) {
        present.insert(element.id);
        if (QString key = addressKey(element); !key.isEmpty())
            keys.insert(std::move(key));
    }
    // Pointers avoid copying whole items. They stay valid because the hash is not changed here; it
    // has no useful order of its own, so the entries are sorted next.
    QList<const Entry*> ordered;
    ordered.reserve(inserts.size());
    for (const Entry& entry : inserts)
        ordered.append(&entry);
    // Ascending order is what makes the positions right. Into [A, D], B at 1 and then C at 2 gives
    // [A, B, C, D]; C first would give [A, B, D, C].
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Entry* a, const Entry* b) { return a->position < b->position; });
    for (const Entry* entry : ordered) {
        const T& value = item(*entry);
        QString key = addressKey(value);
        if (present.contains(value.id) || (!key.isEmpty() && keys.contains(key)))
            continue;
        // The list may be shorter than the target state was, so the position is brought within its
        // bounds; one past the end appends.
        list.insert(std::clamp<qsizetype>(entry->position, 0, list.size()), value);
        // Recorded at once, so a later entry with the same id or address is skipped too.
        present.insert(value.id);
        if (!key.isEmpty())
            keys.insert(std::move(key));
    }
}

} // namespace

// The patch leads from `from` to `to`, so for an undo `to` is the earlier state. Items are matched
// by id, and a change of order alone leaves no entry.
UndoPatch UndoPatch::between(const LibraryState& from, const LibraryState& to)
{
    UndoPatch patch;

    // Undoing an import into an empty library looks nothing up: no index of what it added.
    const QHash<QUuid, qsizetype> fromBookmarks =
        to.bookmarks.isEmpty() ? QHash<QUuid, qsizetype>() : indexByID(from.bookmarks);
    QSet<QUuid> toBookmarkIDs;
    toBookmarkIDs.reserve(to.bookmarks.size());
    qsizetype kept = 0;
    for (qsizetype i = 0; i < to.bookmarks.size(); ++i) {
        const Bookmark& bookmark = to.bookmarks[i];
        toBookmarkIDs.insert(bookmark.id);
        const auto found = fromBookmarks.constFind(bookmark.id);
        if (found == fromBookmarks.cend()) {
            // The index in `to` is stored as the place to insert at.
            patch.inserts.insert(bookmark.id, Insert{bookmark, i});
            continue;
        }
        ++kept;
        const Bookmark& old = from.bookmarks[*found];
        if (old == bookmark)
            continue;
        BookmarkEdit edit = BookmarkEdit::between(old, bookmark);
        // Bookmarks can differ only in fields an edit does not carry; nothing is recorded for
        // those.
        if (!edit.isEmpty())
            patch.edits.insert(bookmark.id, std::move(edit));
    }
    // Repeated ids in `to` can raise `kept` above the size of `from`, so the test also keeps the
    // number to reserve positive.
    if (from.bookmarks.size() > kept)
        patch.removals.reserve(from.bookmarks.size() - kept); // sized once (exactly, unless ids repeat)
    for (const Bookmark& bookmark : from.bookmarks)
        if (!toBookmarkIDs.contains(bookmark.id))
            patch.removals.insert(bookmark.id);

    const QHash<QUuid, qsizetype> fromCategories = indexByID(from.categories);
    QSet<QUuid> toCategoryIDs;
    for (qsizetype i = 0; i < to.categories.size(); ++i) {
        const BookmarkCategory& category = to.categories[i];
        toCategoryIDs.insert(category.id);
        const auto found = fromCategories.constFind(category.id);
        if (found == fromCategories.cend())
            patch.categoryInserts.insert(category.id, CategoryInsert{category, i});
        else if (!(from.categories[*found] == category))
            patch.categoryEdits.insert(category.id, category);
    }
    for (const BookmarkCategory& category : from.categories)
        if (!toCategoryIDs.contains(category.id))
            patch.categoryRemovals.insert(category.id);

    // Each pair of differences describes one set. From {a, b} to {b, c}, `addKeys` is {c} and
    // `removeKeys` is {a}.
    patch.addKeys = minus(to.deletedKeys, from.deletedKeys);
    patch.removeKeys = minus(from.deletedKeys, to.deletedKeys);
    patch.blockSync = minus(to.syncBlockedKeys, from.syncBlockedKeys);
    patch.unblockSync = minus(from.syncBlockedKeys, to.syncBlockedKeys);
    if (from.syncedSources != to.syncedSources)
        patch.syncedSources = to.syncedSources;
    return patch;
}

// Needs a term for each part of the patch, or a patch holding only that part would pass for empty.
bool UndoPatch::isEmpty() const
{
    return edits.isEmpty() && inserts.isEmpty() && removals.isEmpty() && categoryEdits.isEmpty() &&
           categoryInserts.isEmpty() && categoryRemovals.isEmpty() && addKeys.isEmpty() &&
           removeKeys.isEmpty() && blockSync.isEmpty() && unblockSync.isEmpty() && !syncedSources;
}

void UndoPatch::applyTo(QList<Bookmark>& bookmarks, QList<BookmarkCategory>& categories) const
{
    // Comes before the inserts for two reasons: their positions count without the removed items,
    // and a removed bookmark's address must be free again or an insert with the same address would
    // be skipped.
    if (!removals.isEmpty())
        bookmarks.removeIf([this](const Bookmark& b) { return removals.contains(b.id); });
    if (!edits.isEmpty()) {
        // Built after the removals, which shift positions; the edits themselves move nothing.
        const QHash<QUuid, qsizetype> index = indexByID(bookmarks);
        for (auto it = edits.cbegin(); it != edits.cend(); ++it) {
            const auto found = index.constFind(it.key());
            // A bookmark deleted since the patch was made is left out, not brought back.
            if (found != index.cend())
                it.value().applyTo(bookmarks[*found]);
        }
    }
    insertByPosition(bookmarks, inserts, [](const Insert& e) -> const Bookmark& { return e.bookmark; });

    if (!categoryRemovals.isEmpty())
        categories.removeIf([this](const BookmarkCategory& c) { return categoryRemovals.contains(c.id); });
    // Replaces the whole category, including anything changed in it since the patch was made.
    for (auto it = categoryEdits.cbegin(); it != categoryEdits.cend(); ++it) {
        auto found = std::find_if(categories.begin(), categories.end(),
                                  [&](const BookmarkCategory& c) { return c.id == it.key(); });
        if (found != categories.end())
            *found = it.value();
    }
    insertByPosition(categories, categoryInserts,
                     [](const CategoryInsert& e) -> const BookmarkCategory& { return e.category; });

    // Runs last, when both lists are final: an edited or inserted bookmark may name a category
    // that is no longer there, and a category inserted above must count as present.
    QSet<QUuid> categoryIDs;
    for (const BookmarkCategory& category : categories)
        categoryIDs.insert(category.id);
    for (qsizetype i = 0; i < bookmarks.size(); ++i) {
        const Bookmark& bookmark = bookmarks.at(i); // read without detaching
        if (bookmark.categoryID && !categoryIDs.contains(*bookmark.categoryID)) {
            // Only an orphan is reached through the non-const operator, so a shared list is not
            // copied when there is none.
            Bookmark& orphan = bookmarks[i];
            orphan.categoryID.reset();
            // Cleared along with the category, since the manual placement referred to it.
            orphan.isManuallyPlaced = false;
        }
    }
}
