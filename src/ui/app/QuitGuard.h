#pragma once

#include "platform/core/Prompter.h"

class FilePanels;
class LibraryStore;

// Quitting must not silently lose edits the library file does not hold.
namespace QuitGuard {

enum Option { keepTrying, quitAnyway, exportBookmarks };

// The question asked when the library cannot be written at quit; options in the order of Option.
Prompter::Choice question(const QString& reason);

// Whether the application may quit now. Writes at once whatever is not saved yet; when that fails,
// asks: keep trying (stay open; the store goes on retrying), quit anyway, or export a bookmark file
// of the whole library first (quits once the file is written, asks again when it is not).
bool mayQuit(LibraryStore& store, Prompter& prompter, FilePanels& panels);

} // namespace QuitGuard
