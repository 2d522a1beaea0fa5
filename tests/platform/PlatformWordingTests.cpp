/*
 * Checks the table that turns interface texts written for the Mac into their wording on this
 * system, along with a few error sentences and symbol names. Texts and symbols the table doesn't
 * know come back unchanged, so callers can pass any of them through it.
 */
#include "platform/core/PlatformWording.h"

#include <gtest/gtest.h>

// Whole texts are looked up, not single words replaced: "Show in Finder" becomes "Show in Folder",
// but "Show Library in Finder" becomes "Show Library Folder". A text changed where it is written
// therefore needs its entry changed too, letter for letter. Spaces at the end count as well, as in
// the entry for the menu bar search.
TEST(PlatformWording, NamesNoFacilityThisSystemLacks)
{
    const struct {
        QString written, here;
    } cases[] = {
        {"Found on this Mac", "Found on this computer"},
        {"Show in Finder", "Show in Folder"},
        {"Show Library in Finder", "Show Library Folder"},
        {"Menu Bar & Shortcuts", "System Tray & Shortcuts"},
        {"Show Tidewell in the menu bar", "Show Tidewell in the system tray"},
        {"Keeps the menu bar search and ", "Keeps the tray search and "},
        {"Sends only what you write here, plus the app and macOS versions.",
         "Sends only what you write here, plus the app and system versions and an anonymous installation "
         "ID."},
        {"Turn on Apple Intelligence in System Settings for smarter, personal categories.",
         "No on-device language model is available here, so Tidewell uses its built-in sorter."},
        {"Apple Intelligence", "On-device model"},
        {"SF Symbol name", "Symbol name"},
        {"Apple Intelligence designs categories for your bookmarks and files them, on this Mac. Move a "
         "bookmark by "
         "hand and it stays put; Tidewell also learns the site for next time.",
         "Tidewell designs categories for your bookmarks and files them, on this computer. Move a bookmark "
         "by hand "
         "and it stays put; Tidewell also learns the site for next time."},
        {"Import & Organize", "Import & Organize"}, // not in the table: unchanged
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlatformWording::text(c.written), c.here) << c.written.toStdString();

    // These sentences are built from an argument, here a browser's name and, further down, the
    // system's own error message, so they have functions of their own instead of table entries.
    EXPECT_EQ(PlatformWording::notAllowedToRead("Firefox"),
              "Tidewell isn't allowed to read Firefox bookmarks");
    EXPECT_EQ(PlatformWording::permissionDenied(""), "Browser bookmarks can't be read: permission denied.");
    EXPECT_EQ(PlatformWording::systemRefused("Read-only file system"),
              "The system didn't allow it: Read-only file system");

    // Symbols: the Command key is no key here; the keyboard stands for the shortcuts.
    EXPECT_EQ(PlatformWording::symbol("command"), "keyboard");
    EXPECT_EQ(PlatformWording::symbol("star.fill"), "star.fill");
}
