#pragma once

#include <QKeySequence>
#include <QString>

// The keys of the application's commands, in one place: the menus take their shortcuts from here
// and the tips window names them from here, so the two can never disagree. Texts are written as
// the platform writes keys ("Ctrl+K" here, "⌘K" on a Mac).
namespace CommandKeys {

QKeySequence asGrid();             // View ▸ as Grid
QKeySequence asList();             // View ▸ as List
QKeySequence cut();                // Edit ▸ Cut
QKeySequence copy();               // Edit ▸ Copy
QKeySequence paste();              // Edit ▸ Paste
QKeySequence deleteSelection();    // Edit ▸ Delete
QKeySequence selectAll();          // Edit ▸ Select All
QKeySequence find();               // Edit ▸ Find…
QKeySequence settings();           // Settings…
QKeySequence importFromBrowsers(); // File ▸ Import from Browsers…
QKeySequence addLinkFromClipboard();
QKeySequence importFile();      // File ▸ Import Bookmarks File…
QKeySequence exportBookmarks(); // File ▸ Export Organized Bookmarks…
QKeySequence organize();        // Library ▸ Organize / Re-organize Everything…
QKeySequence sortNewBookmarks();
QKeySequence newCategory();
QKeySequence tags();
QKeySequence insights();
QKeySequence quickOpen();
QKeySequence globalHotKey(); // pressed in any application
// Keys of the bookmark grid.
QKeySequence openBookmark();
QKeySequence toggleStar();
QKeySequence deleteBookmark();

// The sequence as the platform writes it.
QString text(const QKeySequence& keys);
// A click with the modifier held, as the platform writes it ("Ctrl+click", "⌘-click").
QString click(Qt::KeyboardModifier modifier);

} // namespace CommandKeys
