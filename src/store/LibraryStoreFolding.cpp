#include "store/LibraryStore.h"
#include "store/Folding.h"

#include "models/Tag.h"

#include <QHash>

#include <limits>

namespace {

qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

void fold(Bookmark& survivor, const Bookmark& duplicate)
{
    survivor.sources.unite(duplicate.sources);
    survivor.isFavorite = survivor.isFavorite || duplicate.isFavorite;
    survivor.openCount = saturatingAdd(survivor.openCount, duplicate.openCount);

    if (duplicate.lastOpened && (!survivor.lastOpened || *duplicate.lastOpened > *survivor.lastOpened))
        survivor.lastOpened = duplicate.lastOpened;
    if (duplicate.dateAdded && (!survivor.dateAdded || *duplicate.dateAdded < *survivor.dateAdded))
        survivor.dateAdded = duplicate.dateAdded;

    if (survivor.title.isEmpty())
        survivor.title = duplicate.title;

    if (duplicate.tags && !duplicate.tags->isEmpty())
        survivor.tags = Tag::unique(survivor.tags.value_or(QStringList()) + *duplicate.tags);

    // A placement by hand outranks one made by an organize run.
    if (duplicate.isManuallyPlaced && !survivor.isManuallyPlaced) {
        survivor.categoryID = duplicate.categoryID;
        survivor.isManuallyPlaced = true;
    } else if (!survivor.categoryID) {
        survivor.categoryID = duplicate.categoryID;
    }
}

} // namespace

QList<Bookmark> Folding::folded(const QList<Bookmark>& bookmarks, const QList<qsizetype>& survivorOf, qsizetype survivors)
{
    QList<Bookmark> result;
    result.reserve(survivors);
    QList<qsizetype> positionOf(bookmarks.size(), -1);
    for (qsizetype i = 0; i < bookmarks.size(); ++i) {
        if (survivorOf[i] == i) {
            positionOf[i] = result.size();
            result.append(bookmarks[i]);
        } else {
            fold(result[positionOf[survivorOf[i]]], bookmarks[i]);
        }
    }
    return result;
}

std::pair<QList<Bookmark>, qsizetype> Folding::collapsedByKeys(const QList<Bookmark>& bookmarks)
{
    if (bookmarks.isEmpty())
        return {{}, 0};

    // First find each bookmark's survivor; most libraries have no duplicates and are returned as they are.
    QHash<QString, qsizetype> firstByKey;
    firstByKey.reserve(bookmarks.size());
    QList<qsizetype> survivorOf(bookmarks.size());
    bool anyDuplicate = false;
    for (qsizetype i = 0; i < bookmarks.size(); ++i) {
        QString key = bookmarks[i].url.dedupKey();
        const auto found = firstByKey.constFind(key);
        if (found == firstByKey.cend()) {
            firstByKey.insert(std::move(key), i);
            survivorOf[i] = i;
        } else {
            survivorOf[i] = *found;
            anyDuplicate = true;
        }
    }
    if (!anyDuplicate)
        return {bookmarks, 0};

    return {Folding::folded(bookmarks, survivorOf, firstByKey.size()), bookmarks.size() - firstByKey.size()};
}

std::pair<QList<Bookmark>, qsizetype> LibraryStore::collapsed(const QList<Bookmark>& bookmarks)
{
    // The keys of a whole library are never held at once: they are told apart by a hash of 64 bits,
    // confirmed on the keys themselves when two hashes are equal. Two different keys with one hash
    // send the library to the reading that keeps every key.
    QHash<size_t, qsizetype> firstByHash;
    firstByHash.reserve(bookmarks.size());
    QList<qsizetype> survivorOf(bookmarks.size());
    qsizetype survivors = 0;
    for (qsizetype i = 0; i < bookmarks.size(); ++i) {
        const QString key = bookmarks[i].url.dedupKey();
        const size_t hash = qHash(key, 0);
        const auto found = firstByHash.constFind(hash);
        if (found == firstByHash.cend()) {
            firstByHash.insert(hash, i);
            survivorOf[i] = i;
            ++survivors;
        } else if (bookmarks[*found].url.dedupKey() == key) {
            survivorOf[i] = *found;
        } else {
            return Folding::collapsedByKeys(bookmarks);
        }
    }
    if (survivors == bookmarks.size())
        return {bookmarks, 0};
    return {Folding::folded(bookmarks, survivorOf, survivors), bookmarks.size() - survivors};
}
