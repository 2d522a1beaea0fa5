/*
 * Swaps texts written for another desktop system for the wording shown here, through one fixed
 * table searched by exact text. systemRefused() looks up only its fixed opening and adds the error
 * afterwards, because a sentence with variable parts would match no entry. permissionDenied() uses
 * the table only when it has no name to put in, and the other helpers do without a lookup. The
 * table and the shared reason inside it are built on first use and do not change afterwards.
 */
#include "platform/core/PlatformWording.h"

#include <array>
#include <utility>

namespace PlatformWording {

namespace {

// Kept in one place because four table entries and modelUnavailable() give this same sentence:
// whichever cause the written text names, the reader gets one reason.
const QString& unavailableModel()
{
    // A local static is built on the first call, so it is ready when table() copies it, whatever
    // the order in which source files are initialised.
    static const QString reason = QStringLiteral(
        "No on-device language model is available here, so Tidewell uses its built-in sorter.");
    return reason;
}

// Written text → the text read here.
const std::array<std::pair<QString, QString>, 22>& table()
{
    // The array size must follow the entries: one too many does not compile, one too few leaves a
    // pair of empty strings at the end. Some keys are fragments that end in a space, such as
    // "macOS didn't allow it: ", and must match the caller's text down to that space.
    static const std::array<std::pair<QString, QString>, 22> entries{{
        {QStringLiteral("Found on this Mac"), QStringLiteral("Found on this computer")},
        {QStringLiteral(
             "Every bookmark from every browser, sorted beautifully.\nPrivately, right here on your Mac."),
         QStringLiteral("Every bookmark from every browser, sorted beautifully.\nPrivately, right here on "
                        "your computer.")},
        {QStringLiteral("Sorted on-device. Your bookmarks never leave your Mac."),
         QStringLiteral("Sorted on-device. Your bookmarks never leave your computer.")},
        {QStringLiteral("Sorted on-device by Apple Intelligence. Your bookmarks never leave your Mac."),
         QStringLiteral("Sorted on-device by Apple Intelligence. Your bookmarks never leave your computer.")},
        {QStringLiteral("Browser bookmarks need Full Disk Access."),
         QStringLiteral("Browser bookmarks can't be read: permission denied.")},
        {QStringLiteral("Show in Finder"), QStringLiteral("Show in Folder")},
        {QStringLiteral("Show Library in Finder"), QStringLiteral("Show Library Folder")},
        {QStringLiteral("This Mac doesn't support Apple Intelligence, so Tidewell uses its built-in sorter."),
         unavailableModel()},
        {QStringLiteral("Turn on Apple Intelligence in System Settings for smarter, personal categories."),
         unavailableModel()},
        {QStringLiteral("Apple Intelligence is still downloading. Tidewell will use it once it's ready."),
         unavailableModel()},
        {QStringLiteral("Apple Intelligence isn't available right now."), unavailableModel()},
        {QStringLiteral("Apple Intelligence"), QStringLiteral("On-device model")},
        // The built-in sorter files the library here: the tip names Tidewell itself.
        {QStringLiteral(
             "Apple Intelligence designs categories for your bookmarks and files them, on this Mac. Move "
             "a bookmark by hand and it stays put; Tidewell also learns the site for next time."),
         QStringLiteral(
             "Tidewell designs categories for your bookmarks and files them, on this computer. Move a "
             "bookmark by hand and it stays put; Tidewell also learns the site for next time.")},
        {QStringLiteral("Sends only what you write here, plus the app and macOS versions."),
         // The report also carries a per-installation id (Feedback::deviceID), and the line says so.
         QStringLiteral("Sends only what you write here, plus the app and system versions and an anonymous "
                        "installation ID.")},
        {QStringLiteral(
             "Icons come straight from each website, never through a third-party service. Organizing "
             "always happens on this Mac; the app only contacts websites for icons and when you ask "
             "(checking links, adding a link)."),
         QStringLiteral(
             "Icons come straight from each website, never through a third-party service. Organizing "
             "always happens on this computer; the app only contacts websites for icons and when you ask "
             "(checking links, adding a link).")},
        {QStringLiteral(
             "Spotlight's index stays on this Mac. Turning this off removes your bookmarks from it."),
         QStringLiteral(
             "Spotlight's index stays on this computer. Turning this off removes your bookmarks from it.")},
        {QStringLiteral("SF Symbol name"), QStringLiteral("Symbol name")},
        {QStringLiteral("Menu Bar & Shortcuts"), QStringLiteral("System Tray & Shortcuts")},
        {QStringLiteral("Show Tidewell in the menu bar"), QStringLiteral("Show Tidewell in the system tray")},
        {QStringLiteral("Search and open any bookmark from the menu bar, whatever app you're in."),
         QStringLiteral("Search and open any bookmark from the system tray, whatever app you're in.")},
        {QStringLiteral("Keeps the menu bar search and "), QStringLiteral("Keeps the tray search and ")},
        {QStringLiteral("macOS didn't allow it: "), QStringLiteral("The system didn't allow it: ")},
    }};
    return entries;
}

} // namespace

// Compares whole texts, case included, and replaces no words inside them: "Show in Finder" becomes
// "Show in Folder", while "Show Library in Finder" needs its own entry. When a text changes where
// it is written, its key must change with it, or the reader gets the written text back.
QString text(const QString& text)
{
    for (const auto& [written, here] : table())
        if (written == text)
            return here;
    // No replacement is itself a key, so a text passed through twice comes out as it did the first
    // time.
    return text;
}

QString symbol(const QString& symbol)
{
    // Matches the exact name only, so a longer name that starts with "command" stays as it is.
    return symbol == QStringLiteral("command") ? QStringLiteral("keyboard") : symbol;
}

QString notAllowedToRead(const QString& browserName)
{
    // The name goes in as given; unlike permissionDenied(), this has no wording for an empty one.
    return QStringLiteral("Tidewell isn't allowed to read ") + browserName + QStringLiteral(" bookmarks");
}

QString permissionDenied(const QString& browserName)
{
    // This must equal the table's key letter for letter. The text that comes back ends like the
    // sentence built below, so change the two together.
    if (browserName.isEmpty())
        return text(QStringLiteral("Browser bookmarks need Full Disk Access."));
    return browserName + QStringLiteral(" bookmarks can't be read: permission denied.");
}

QString readAccessNeeded(const QString& path)
{
    // Where the design sends the person to the privacy settings, here the file's permissions decide.
    return QStringLiteral("Give your user read access to ") + path;
}

QString systemRefused(const QString& errorText)
{
    // For the error "Disk full" the result is "The system didn't allow it: Disk full"; looking up
    // the joined text would find nothing and keep the macOS wording.
    return text(QStringLiteral("macOS didn't allow it: ")) + errorText;
}

QString modelUnavailable()
{
    return unavailableModel();
}

} // namespace PlatformWording
