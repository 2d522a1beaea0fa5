#pragma once

class LibraryStore;
class LibraryWindow;

// Start-up as a person sees it, for the start-up benchmark: with TIDEWELL_STARTUP_PROBE set to a
// text, the application writes "loaded" when the library is in, "records" when the search records
// are made, "painted" when the window has drawn the library, types the text into the search field,
// writes "typed" when the keys are handled and "answered <peak KiB> <CPU ms>" when the window has
// drawn the results, and quits. Each line is written the moment it happens, so the reader times them;
// "records" may come at any point after "loaded". With TIDEWELL_STARTUP_PROBE_THEN set to "organize"
// or to "import=<bookmark file>", it then does that as the commands do, writes "organized <peak KiB>"
// or "imported <peak KiB> <bookmarks added>" when the window has drawn the outcome, and quits. When the
// application has ended, with the work still queued at the time done, it writes "ended <peak KiB>".
namespace StartupProbe {

void installIfAsked(LibraryWindow& window, LibraryStore& store);
// Writes the last line when destroyed: made before the store and the window, it outlives them.
struct EndReport {
    EndReport() = default;
    EndReport(const EndReport&) = delete;
    EndReport& operator=(const EndReport&) = delete;
    ~EndReport();
};

} // namespace StartupProbe
