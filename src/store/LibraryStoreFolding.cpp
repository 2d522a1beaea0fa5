#include "store/Folding.h"
#include "store/LibraryStore.h"

#include "models/Tag.h"
#include "platform/core/LargePages.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

namespace {

qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

} // namespace

void Folding::fold(Bookmark& survivor, const Bookmark& duplicate)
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

QList<Bookmark> Folding::folded(const QList<Bookmark>& bookmarks, const QList<qsizetype>& survivorOf,
                                qsizetype survivors)
{
    QList<Bookmark> result;
    result.reserve(survivors);
    QList<qsizetype> positionOf(bookmarks.size(), -1);
    for (qsizetype i = 0; i < bookmarks.size(); ++i) {
        if (survivorOf[i] == i) {
            positionOf[i] = result.size();
            result.append(bookmarks[i]);
        } else {
            Folding::fold(result[positionOf[survivorOf[i]]], bookmarks[i]);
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
    // The keys of a whole library are never held, nor even made: they are told apart by a hash of 64
    // bits written without the key, confirmed on the keys themselves when two hashes are equal. Two
    // different keys with one hash send the library to the reading that keeps every key.
    // One pass, with one open-addressed table as its only other memory (fresh memory is costly to
    // touch): a slot holds a hash, its first bookmark and that bookmark's place in the folded list.
    // The folded list is started at the first duplicate; until then it would equal the input.
    struct Slot {
        size_t hash = 0;
        quint32 first = 0; // plus one; zero for a free slot
        quint32 position = 0;
    };
    const qsizetype count = bookmarks.size();
    if (count >= qsizetype(std::numeric_limits<quint32>::max()))
        return Folding::collapsedByKeys(bookmarks);
    size_t tableSize = 16;
    while (tableSize < size_t(count) + size_t(count) / 2)
        tableSize *= 2;
    std::vector<Slot> table(tableSize);
    QList<Bookmark> result;
    bool folding = false;
    quint32 survivors = 0;
    // Hashed a few bookmarks ahead, so that their slots are on their way into the cache (a table of a
    // library's size lies mostly outside it) while the ones before are placed.
    constexpr qsizetype ahead = 16;
    std::array<size_t, ahead> hashes{};
    for (qsizetype start = 0; start < count; start += ahead) {
        const qsizetype batch = std::min(ahead, count - start);
        for (qsizetype k = 0; k < batch; ++k) {
            hashes[static_cast<size_t>(k)] = bookmarks[start + k].url.dedupKeyHash();
            __builtin_prefetch(&table[hashes[static_cast<size_t>(k)] & (tableSize - 1)]);
        }
        for (qsizetype k = 0; k < batch; ++k) {
            const qsizetype i = start + k;
            const Bookmark& bookmark = bookmarks[i];
            const size_t hash = hashes[static_cast<size_t>(k)];
            size_t slot = hash & (tableSize - 1);
            while (table[slot].first != 0 && table[slot].hash != hash)
                slot = (slot + 1) & (tableSize - 1);
            Slot& entry = table[slot];
            if (entry.first == 0) {
                entry = {hash, static_cast<quint32>(i + 1), survivors++};
                if (folding)
                    result.append(bookmark);
                continue;
            }
            if (bookmarks[entry.first - 1].url.dedupKey() != bookmark.url.dedupKey())
                return Folding::collapsedByKeys(bookmarks);
            if (!folding) {
                // Every bookmark so far is a survivor, in place.
                result.reserve(count - 1);
                LargePages::prefer(result.data(), static_cast<size_t>(result.capacity()) * sizeof(Bookmark));
                result.append(bookmarks.cbegin(), bookmarks.cbegin() + i);
                folding = true;
            }
            Folding::fold(result[entry.position], bookmark);
        }
    }
    if (!folding)
        return {bookmarks, 0};
    return {result, count - result.size()};
}
