#pragma once

class LibraryStore;
class LibraryWindow;

// Start-up as a person sees it, for the start-up benchmark: with TIDEWELL_STARTUP_PROBE set to a
// text, the application writes "loaded" when the library is in, "painted" when the window has drawn
// it, types the text into the search field, writes "answered <peak KiB> <CPU ms>" when the window has drawn
// the results, and quits. Each line is written the moment it happens, so the reader times them.
namespace StartupProbe {

void installIfAsked(LibraryWindow& window, LibraryStore& store);

} // namespace StartupProbe
