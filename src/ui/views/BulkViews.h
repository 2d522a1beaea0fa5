#pragma once

class BookmarkCollectionView;
class LibraryStore;
class Prompter;
class QWidget;

// Plugs the list mode's table and the two floating bars into the pane, and presents the tag
// editor sheet over `window` whenever the store asks for it.
namespace BulkViews {
void install(BookmarkCollectionView& pane, LibraryStore& store, Prompter& prompter, QWidget& window);
} // namespace BulkViews
