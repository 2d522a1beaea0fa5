#pragma once

#include <QString>
#include <QStringList>

// Where Tidewell keeps its files.
namespace Paths {

// The library folder: "Tidewell" in the user's data folder (~/.local/share/Tidewell).
// The environment variable TIDEWELL_LIBRARY_DIR points it elsewhere (screenshot runs, manual tests).
QString libraryFolder();
// The library folder is one the person named through TIDEWELL_LIBRARY_DIR: theirs, not ours.
bool isLibraryFolderNamed();

// Where a library that could not be saved when a session ended is kept, in order of preference:
// "Tidewell" in the user's state folder ($XDG_STATE_HOME, else ~/.local/state), then in the cache
// folder ($XDG_CACHE_HOME, else ~/.cache); never the runtime folder, which is emptied at logout.
// With TIDEWELL_LIBRARY_DIR, only that folder, so such runs leave the person's own folders alone.
QStringList unsavedLibraryFolders();

} // namespace Paths
