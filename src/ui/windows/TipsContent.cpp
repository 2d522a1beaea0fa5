#include "ui/windows/TipsContent.h"

#include "platform/core/PlatformWording.h"
#include "ui/app/CommandKeys.h"

namespace TipsContent {

QList<Tip> defaultTips()
{
    using CommandKeys::text;
    return {
        {QStringLiteral("sparkles"), QStringLiteral("Organize"),
         PlatformWording::text(
             QStringLiteral("Apple Intelligence designs categories for your bookmarks and files them, on "
                            "this Mac. Move a bookmark "
                            "by hand and it stays put; Tidewell also learns the site for next time."))},
        {QStringLiteral("arrow.triangle.2.circlepath"), QStringLiteral("Stays in sync"),
         QStringLiteral(
             "New bookmarks in your browsers are picked up and filed automatically. Ones you delete here "
             "stay deleted.")},
        {QStringLiteral("plus.circle"), QStringLiteral("Add links"),
         QStringLiteral(
             "Drop links or an exported bookmarks file onto the window, or copy a link and press ") +
             text(CommandKeys::addLinkFromClipboard()) + u'.'},
        {QStringLiteral("exclamationmark.triangle"), QStringLiteral("Broken links"),
         QStringLiteral("Library > Check for Broken Links finds pages that are gone. Sign-in-only and "
                        "company-network pages are never marked dead.")},
        {QStringLiteral("arrow.uturn.backward"), QStringLiteral("Undo"),
         QStringLiteral("Deleting, merging categories and re-organizing can all be undone.")},
        {QStringLiteral("square.and.arrow.up"), QStringLiteral("Take it with you"),
         QStringLiteral(
             "Export a standard bookmarks file any browser can import. Your browsers' own files are never "
             "changed.")},
    };
}

QList<ShortcutTip> defaultShortcuts()
{
    using CommandKeys::text;
    const QString slash = QStringLiteral(" / ");
    return {
        {QStringLiteral("Quick Open"), text(CommandKeys::quickOpen())},
        {QStringLiteral("Quick Open from any app"), text(CommandKeys::globalHotKey())},
        {QStringLiteral("Search"), text(CommandKeys::find())},
        {QStringLiteral("Grid / List"), text(CommandKeys::asGrid()) + slash + text(CommandKeys::asList())},
        {QStringLiteral("Import from Browsers"), text(CommandKeys::importFromBrowsers())},
        {QStringLiteral("Add Link from Clipboard"), text(CommandKeys::addLinkFromClipboard())},
        {QStringLiteral("Sort New Bookmarks"), text(CommandKeys::sortNewBookmarks())},
        {QStringLiteral("Export"), text(CommandKeys::exportBookmarks())},
        {QStringLiteral("Filter by site or category"), QStringLiteral("site:github in:design")},
        {QStringLiteral("Move between cards"), QStringLiteral("Arrow keys")},
        {QStringLiteral("Open / Star / Delete"), text(CommandKeys::openBookmark()) + slash +
                                                     text(CommandKeys::toggleStar()) + slash +
                                                     text(CommandKeys::deleteBookmark())},
        {QStringLiteral("Select several"), CommandKeys::click(Qt::ControlModifier) + QStringLiteral(", ") +
                                               CommandKeys::click(Qt::ShiftModifier)},
    };
}

} // namespace TipsContent
