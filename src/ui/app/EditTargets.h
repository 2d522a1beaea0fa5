#pragma once

#include "ui/app/CommandState.h"

#include <QList>
#include <QMetaObject>

#include <functional>

class LibraryStore;
class QObject;
class QWidget;

// Where the Edit menu's editing group (Cut, Copy, Paste, Delete, Select All) acts: on the widget with
// keyboard focus (the one that had it before the menu bar took it). In a text field it edits the
// text; in the grid or the table it acts on the bookmarks, through the same functions as their own
// keys and the selection bar; elsewhere it has nothing to act on.
namespace EditTargets {

// What the clipboard offers to paste; read when it changes, not at every change of focus.
struct Clipboard {
    bool text = false;  // text for a text field
    bool links = false; // something the grid and the table add as links
};
Clipboard readClipboard(const LibraryStore& store);

CommandState::EditFocus describe(QWidget* focus, const Clipboard& clipboard);
// Runs the command on `focus`, where the rules found it enabled (in a text field, Delete deletes
// the selected text); true when `focus` is something the group acts on.
bool perform(CommandState::Command command, QWidget* focus);
// The edits of its own that a text field `focus` could take back or make again. While it has any,
// Undo and Redo are the field's, as its keys are; otherwise they are the library's.
struct TextHistory {
    bool undo = false;
    bool redo = false;
    bool any() const { return undo || redo; }
};
TextHistory textHistory(QWidget* focus);
// Takes back (makes again) the last text edit of `focus`; nothing when it has none.
void undoText(QWidget* focus);
void redoText(QWidget* focus);
// Calls `changed` whenever what describe() says of `focus` may have changed (its text, its
// selection, the bookmarks it shows); the connections end with `context` or when disconnected.
QList<QMetaObject::Connection> watch(QWidget* focus, QObject* context, const std::function<void()>& changed);

} // namespace EditTargets
