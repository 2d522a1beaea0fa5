#pragma once

#include "models/BookmarkCategory.h"

#include <QKeySequence>
#include <QList>
#include <QString>

#include <optional>

class LibraryStore;

// The menu bar's commands: where each sits, its title and shortcut, and when it is enabled. The
// rules read only the store's observed state, so the menus follow the library as it changes.
namespace CommandState {

enum class Menu { file, edit, view, library, help };

enum class Command {
    // File
    importFromBrowsers,
    addLinkFromClipboard,
    importBookmarksFile,
    exportOrganizedBookmarks,
    quit,
    // Edit (after Undo and Redo): the editing group, acting on what has keyboard focus
    cut,
    copy,
    paste,
    deleteSelection,
    selectAll,
    find,
    settings,
    // View (followed by the "Sort By" submenu)
    asGrid,
    asList,
    // Library
    organize,
    sortNewBookmarks,
    restorePreviousArrangement,
    checkForBrokenLinks,
    newCategory,
    renameCategory, // the category selected in the sidebar
    deleteCategory,
    tags,
    libraryInsights,
    quickOpen,
    // Help
    tips,
    sendFeedback,
    about,
};

struct Entry {
    Command command;
    Menu menu;
    QString title; // the organize command's title follows the library: see title()
    QKeySequence shortcut;
    bool separatorBefore = false;
};

// Every command in menu order.
const QList<Entry>& entries();
const Entry& entry(Command command);

// What has keyboard focus, as the editing group (Cut, Copy, Paste, Delete, Select All) sees it.
struct EditFocus {
    enum class Target {
        none,      // nothing the group acts on (a button, a list of choices, no focus)
        text,      // a text field: the group edits its text
        bookmarks, // the grid or the table: the group acts on its bookmarks
    };
    Target target = Target::none;
    // text
    bool readOnly = false;
    bool hasSelectedText = false;
    bool hasText = false;
    // text: the clipboard holds text; bookmarks: the view adds links from the clipboard, which holds some
    bool canPaste = false;
    // bookmarks: how many Copy and Delete take, and how many Select All selects
    qsizetype acted = 0;
    qsizetype shown = 0;
};

// The commands of the editing group.
bool isEditing(Command command);

// What the rules read of the store.
struct Inputs {
    bool libraryEmpty = true;
    bool hasCategories = false;
    bool isOrganizing = false; // an organize or a sorting run
    qsizetype unsortedCount = 0;
    bool hasPreviousArrangement = false;
    bool isCheckingLinks = false;
    bool hasSelection = false;
    bool hasKeyboardFocus = false;
    bool categorySelected = false; // the sidebar's selection is a category
    EditFocus edit;                // not read from the store: the menus fill it in from the focus
};
Inputs read(const LibraryStore& store);
// The category selected in the sidebar, which Rename Category… and Delete Category act on.
std::optional<BookmarkCategory> selectedCategory(const LibraryStore& store);

bool enabled(Command command, const Inputs& inputs);
// "Organize" until categories exist, then "Re-organize Everything…"; the others as listed.
QString title(Command command, const Inputs& inputs);

// The letter that chooses the command in its open menu; no two commands of one menu share one
// (nor with Undo and Redo, U and R, in Edit). It is in every title the command takes.
QChar accessKey(Command command);
// `title` with the first occurrence of `key` (either case) marked as its access key: "&Find…".
QString withAccessKey(const QString& title, QChar key);

} // namespace CommandState
