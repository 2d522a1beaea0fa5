#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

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
    // Edit (after Undo and Redo)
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
};
Inputs read(const LibraryStore& store);

bool enabled(Command command, const Inputs& inputs);
// "Organize" until categories exist, then "Re-organize Everything…"; the others as listed.
QString title(Command command, const Inputs& inputs);

// The letter that chooses the command in its open menu; no two commands of one menu share one
// (nor with Undo and Redo, U and R, in Edit). It is in every title the command takes.
QChar accessKey(Command command);
// `title` with the first occurrence of `key` (either case) marked as its access key: "&Find…".
QString withAccessKey(const QString& title, QChar key);

} // namespace CommandState
