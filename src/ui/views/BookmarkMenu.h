#pragma once

#include "models/Bookmark.h"

class LibraryStore;
class QMenu;
class QWidget;

// The context menu of one bookmark (cards and table rows), built fresh each time it opens.
namespace BookmarkMenu {
QMenu* build(LibraryStore& store, const Bookmark& bookmark, QWidget* parent);
} // namespace BookmarkMenu
