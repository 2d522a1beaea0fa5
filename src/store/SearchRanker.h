#pragma once

#include "models/Bookmark.h"
#include "models/BookmarkCategory.h"
#include "store/SearchQuery.h"
#include "store/SearchRecords.h"

#include <QList>
#include <QString>

#include <optional>
#include <vector>

// Answers a typed search over a list of bookmarks: the filters "site:", "in:", "#" and "tag:"
// narrow the list, every other word is scored against the bookmark's texts with fixed weights, and
// the matches come back best first. When the exact reading finds two bookmarks or fewer, the query
// is read again forgiving mistyped words. Texts are compared lower-cased, in composed form and by
// whole user-perceived characters; diacritics are not folded ("cafe" does not find "café").
namespace SearchRanker {

// The positions in `bookmarks` of the bookmarks that match, best first (equal scores in the given
// order); a query of filters only keeps the given order. A bookmark without a record gets one for
// this call.
QList<qsizetype> rankedPositions(const QList<Bookmark>& bookmarks, const QString& query,
                                 const QList<BookmarkCategory>& categories, const Records& records);
// The same over the bookmarks at `among` (positions in `bookmarks`, in the order searched), without
// copying them out; the answer is positions in `bookmarks`.
QList<qsizetype> rankedPositions(const QList<Bookmark>& bookmarks, const QList<qsizetype>& among,
                                 const QString& query, const QList<BookmarkCategory>& categories,
                                 const Records& records);

// A search whose answer can narrow the next one.
struct Search {
    QList<qsizetype> ranked;       // the answer, as rankedPositions() gives it
    QList<qsizetype> exactMatches; // what the exact reading kept, in the order searched (when narrowable)
    bool narrowable = false;       // the query held no filters
    bool forgave = false;          // the answer is the typo-tolerant reading's
    // For each exact match: its score, and the weight of the query's last word in it.
    std::vector<qint32> exactScores;
    std::vector<quint8> lastWeights;
};
// rankedPositions() over `among`, keeping what a later, longer query needs.
Search search(const QList<Bookmark>& bookmarks, const QList<qsizetype>& among, const QString& query,
              const QList<BookmarkCategory>& categories, const Records& records);
// search() for `next` over the exact matches of `previous`, the search of `previousQuery`, where
// narrows(previousQuery, next): the words both share are not weighed again. Nothing where the exact
// reading of `next` finds so little that the typo-tolerant one must read beyond those matches.
std::optional<Search> searchNarrowed(const QList<Bookmark>& bookmarks, const Search& previous,
                                     const QString& previousQuery, const QString& next,
                                     const QList<BookmarkCategory>& categories, const Records& records);
// Whether everything the exact reading of `next` finds, the exact reading of `previous` found too,
// so `next` need only search previous.exactMatches (then, if that reading forgives, everything
// again): `next` adds words to `previous`, or letters to its last word where both sides of the join
// are plain ASCII (a join between other characters may not be a character boundary). Neither holds
// a filter.
bool narrows(const QString& previous, const QString& next);

} // namespace SearchRanker
