#pragma once

#include "platform/core/Prompter.h"

class FilePanels;
class LibraryStore;

// Quitting must not silently lose edits the library file does not hold.
namespace QuitGuard {

// The answers, in the order of the options: stay open ("Keep Trying", or "Cancel" while saving is
// off), quit anyway, or export a bookmark file first.
enum Option { keepTrying, quitAnyway, exportBookmarks };

// The question asked when the library cannot be written at quit; options in the order of Option.
Prompter::Choice question(const QString& reason);
// The question asked when saving is off for the session (since the load) and the library changed.
Prompter::Choice savingOffQuestion();

// Whether the application may quit now. Writes at once whatever is not saved yet; when that fails,
// or saving is off for the session and the library changed since the load, asks: stay open (the
// store goes on retrying), quit anyway, or export a bookmark file of the whole library first (quits
// once the file is written, asks again when it is not).
bool mayQuit(LibraryStore& store, Prompter& prompter, FilePanels& panels);

} // namespace QuitGuard
