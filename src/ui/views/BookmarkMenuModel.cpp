/*
 * Builds the context menu of one bookmark as plain values, which the caller can turn into widgets.
 * The small builders in the unnamed namespace each fill in one kind of MenuEntry, and entries()
 * appends their results in display order, nesting submenus as child lists. Nothing is stored
 * between calls, so the menu reflects the bookmark, categories and browsers as passed in.
 */
#include "ui/views/BookmarkMenuModel.h"

#include <algorithm>

namespace BookmarkMenuModel {

namespace {

// The kind stays at its default, Kind::action, and the entry stays enabled. An empty symbol is the
// default for entries without an icon.
MenuEntry action(MenuEntry::Action kind, const QString& title, const QString& symbol = {})
{
    MenuEntry entry;
    entry.action = kind;
    entry.title = title;
    entry.symbol = symbol;
    return entry;
}

// Disabled and with Action::none, so the line can be read but has nothing to trigger.
MenuEntry info(const QString& title)
{
    MenuEntry entry;
    entry.kind = MenuEntry::Kind::info;
    entry.title = title;
    entry.enabled = false;
    return entry;
}

MenuEntry divider()
{
    MenuEntry entry;
    entry.kind = MenuEntry::Kind::divider;
    return entry;
}

MenuEntry submenu(const QString& title, const QString& symbol, QList<MenuEntry> children)
{
    MenuEntry entry;
    entry.kind = MenuEntry::Kind::submenu;
    entry.title = title;
    entry.symbol = symbol;
    entry.children = std::move(children);
    return entry;
}

} // namespace

// Sorting makes the text independent of the order in which forEach visits the sources. Without
// sources only the prefix is left.
QString fromLine(const Bookmark& bookmark)
{
    QStringList names;
    bookmark.sources.forEach([&](BrowserKind kind) { names.append(kind.displayName()); });
    std::sort(names.begin(), names.end());
    return QStringLiteral("From: ") + names.join(QStringLiteral(", "));
}

// Both values are percent-encoded so that their own characters cannot end a field: a title "A & B"
// becomes "A%20%26%20B", and its ampersand does not start another header. The encoded bytes are
// plain ASCII, which makes fromLatin1 lossless.
QUrl mailLink(const Bookmark& bookmark)
{
    const QString text = QStringLiteral("mailto:?subject=") +
                         QString::fromLatin1(QUrl::toPercentEncoding(bookmark.displayTitle())) +
                         QStringLiteral("&body=") +
                         QString::fromLatin1(QUrl::toPercentEncoding(bookmark.url.absoluteString()));
    return QUrl(text, QUrl::StrictMode);
}

QList<MenuEntry> entries(const Bookmark& bookmark, const QList<BookmarkCategory>& categories,
                         const QList<std::pair<BrowserKind, QUrl>>& installed)
{
    using A = MenuEntry::Action;
    QList<MenuEntry> menu;
    menu.append(action(A::open, QStringLiteral("Open"), QStringLiteral("arrow.up.right.square")));
    // With fewer than two browsers there is nothing to choose between, and the plain Open entry is
    // enough.
    if (installed.size() >= 2) {
        QList<MenuEntry> browsers;
        for (const auto& [kind, application] : installed) {
            MenuEntry entry = action(A::openIn, kind.displayName() + (bookmark.sources.contains(kind)
                                                                          ? QStringLiteral(" (saved here)")
                                                                          : QString()));
            entry.application = application;
            browsers.append(entry);
        }
        menu.append(submenu(QStringLiteral("Open In"), {}, browsers));
    }
    menu.append(action(A::copyLink, QStringLiteral("Copy Link"), QStringLiteral("doc.on.doc")));
    // Sharing on Linux: by e-mail, or the link copied.
    menu.append(submenu(QStringLiteral("Share…"), QStringLiteral("square.and.arrow.up"),
                        {action(A::shareByMail, QStringLiteral("Email Link")),
                         action(A::copyLink, QStringLiteral("Copy Link"))}));
    menu.append(action(A::favorite,
                       bookmark.isFavorite ? QStringLiteral("Remove from Favorites")
                                           : QStringLiteral("Add to Favorites"),
                       QStringLiteral("star")));
    // A missing tag list and an empty one both count as untagged.
    const bool tagged = bookmark.tags && !bookmark.tags->isEmpty();
    menu.append(action(A::tags, tagged ? QStringLiteral("Edit Tags…") : QStringLiteral("Add Tags…"),
                       QStringLiteral("tag")));
    QList<MenuEntry> targets;
    for (const BookmarkCategory& category : categories) {
        MenuEntry entry = action(A::moveTo, category.name, category.symbol);
        entry.category = category.id;
        // The bookmark's present category stays in the list but cannot be picked. A bookmark
        // without a category differs from every id, so all targets are enabled.
        entry.enabled = bookmark.categoryID != category.id;
        targets.append(entry);
    }
    targets.append(divider());
    targets.append(action(A::newCategory, QStringLiteral("New Category…")));
    menu.append(submenu(QStringLiteral("Move to"), {}, targets));
    if (!bookmark.originalPath.isEmpty())
        menu.append(info(QStringLiteral("Was in: ") + bookmark.originalPath.join(QStringLiteral(" › "))));
    menu.append(info(fromLine(bookmark)));
    // A bookmark that was never checked, or whose link passed, gets neither the reason nor the
    // entry that overrules the check.
    if (bookmark.linkCheck && bookmark.linkCheck->broken) {
        menu.append(info(bookmark.linkCheck->reason.value_or(QStringLiteral("Broken link"))));
        menu.append(action(A::keepLink, QStringLiteral("Keep It, the Link Works"),
                           QStringLiteral("checkmark.circle")));
    }
    menu.append(divider());
    MenuEntry remove = action(A::remove, QStringLiteral("Delete"), QStringLiteral("trash"));
    // Marks the one entry that removes data, so that whoever shows the menu can set it apart.
    remove.destructive = true;
    menu.append(remove);
    return menu;
}

} // namespace BookmarkMenuModel
