#pragma once

#include "models/Bookmark.h"
#include "models/BookmarkCategory.h"
#include "models/BrowserKind.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>
#include <utility>

// The entries of one bookmark's context menu, in order, apart from any widget.
struct MenuEntry {
    enum class Kind { action, submenu, info, divider };
    enum class Action {
        none,
        open,
        openIn,
        copyLink,
        shareByMail,
        favorite,
        tags,
        moveTo,
        newCategory,
        keepLink,
        remove
    };
    Kind kind = Kind::action;
    Action action = Action::none;
    QString title;
    QString symbol;
    bool enabled = true;
    bool destructive = false;
    std::optional<QUrl> application; // openIn
    std::optional<QUuid> category;   // moveTo
    QList<MenuEntry> children;       // submenu
};

namespace BookmarkMenuModel {
// `installed`: the browsers the bookmark can open in (LibraryStore::installedBrowsers()).
QList<MenuEntry> entries(const Bookmark& bookmark, const QList<BookmarkCategory>& categories,
                         const QList<std::pair<BrowserKind, QUrl>>& installed);
// "From: " and the sources' display names, sorted and joined with ", ".
QString fromLine(const Bookmark& bookmark);
// A mailto link with the title as subject and the address as body.
QUrl mailLink(const Bookmark& bookmark);
} // namespace BookmarkMenuModel
