#pragma once

#include <QString>

// Where Tidewell keeps its files.
namespace Paths {

// The library folder: "Tidewell" in the user's data folder (~/.local/share/Tidewell).
// The environment variable TIDEWELL_LIBRARY_DIR points it elsewhere (screenshot runs, manual tests).
QString libraryFolder();
// The library folder is one the person named through TIDEWELL_LIBRARY_DIR: theirs, not ours.
bool isLibraryFolderNamed();

} // namespace Paths
