#pragma once

#include "models/Bookmark.h"

#include <QList>

#include <utility>

// The one application-wide store of the library. For now it holds only the folding of duplicate
// addresses that the start-up load applies; the store's state and operations join it here.
class LibraryStore {
public:
    // Folds every group of bookmarks with the same URL::dedupKey() into its first member.
    // Returns the folded list (order of first occurrences) and how many bookmarks were folded away.
    static std::pair<QList<Bookmark>, qsizetype> collapsed(const QList<Bookmark>& bookmarks);
};
