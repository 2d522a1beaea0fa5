#pragma once

#include "models/Bookmark.h"

#include <QList>

#include <utility>

// The pieces of LibraryStore::collapsed(), which folds bookmarks with the same URL::dedupKey().
namespace Folding {

// The straightforward reading: every bookmark's key held in one table. LibraryStore::collapsed()
// gives the same result while holding only hashes of the keys.
std::pair<QList<Bookmark>, qsizetype> collapsedByKeys(const QList<Bookmark>& bookmarks);

// Folds what a duplicate brings into its survivor.
void fold(Bookmark& survivor, const Bookmark& duplicate);

// The survivors (bookmarks that are their own survivor), in order, each with what its duplicates
// bring folded in.
QList<Bookmark> folded(const QList<Bookmark>& bookmarks, const QList<qsizetype>& survivorOf,
                       qsizetype survivors);

} // namespace Folding
