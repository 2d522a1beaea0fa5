/*
 * Builds a bookmark's context menu from the entries that BookmarkMenuModel supplies and carries
 * out the chosen one. build() fetches the entries, fill() turns them into Qt actions and submenus,
 * and a triggered action calls perform(), which passes the work to the store or its pasteboard and
 * workspace.
 */
#include "ui/views/BookmarkMenu.h"

#include "platform/core/Pasteboard.h"
#include "platform/core/Workspace.h"
#include "platform/gui/SymbolFont.h"
#include "store/LibraryStore.h"
#include "ui/theme/BoundedText.h"
#include "ui/theme/Ink.h"
#include "ui/views/BookmarkMenuModel.h"

#include <QMenu>
#include <QPointer>

namespace {

// Store calls that work on several bookmarks get a list holding this one id.
void perform(LibraryStore& store, const Bookmark& bookmark, const MenuEntry& entry)
{
    using A = MenuEntry::Action;
    switch (entry.action) {
    case A::open:
        store.open(bookmark);
        break;
    case A::openIn:
        store.open(bookmark, entry.application);
        break;
    case A::copyLink:
        store.pasteboard().clearContents();
        store.pasteboard().setString(bookmark.url.absoluteString());
        store.showToast(QStringLiteral("doc.on.doc"), QStringLiteral("Link copied"));
        break;
    case A::shareByMail:
        store.workspace().openMail(BookmarkMenuModel::mailLink(bookmark));
        break;
    case A::favorite:
        store.toggleFavorite(bookmark.id);
        break;
    case A::tags:
        store.editTags({bookmark.id});
        break;
    case A::moveTo:
        store.move({bookmark.id}, entry.category);
        break;
    case A::newCategory:
        // Only opens the sheet; the bookmark is not handed over.
        store.setPresentedSheet(LibraryStore::PresentedSheet::newCategory);
        break;
    case A::keepLink:
        store.markLinksWorking({bookmark.id});
        break;
    case A::remove:
        store.deleteBookmarks({bookmark.id});
        break;
    case A::none:
        break;
    }
}

// Calls itself for submenus, each filling its own QMenu, which the parent menu owns.
void fill(QMenu* menu, LibraryStore& store, const Bookmark& bookmark, const QList<MenuEntry>& entries)
{
    const Ink iconColor = Ink::primary();
    // The menu stays open after build() returns, so the store could go first; the guard is then
    // null and a click does nothing.
    QPointer<LibraryStore> guard(&store);
    for (const MenuEntry& entry : entries) {
        switch (entry.kind) {
        case MenuEntry::Kind::divider:
            menu->addSeparator();
            break;
        case MenuEntry::Kind::info:
            menu->addAction(BoundedText::menuText(entry.title))->setEnabled(false);
            break;
        case MenuEntry::Kind::submenu: {
            QMenu* sub = menu->addMenu(BoundedText::menuText(entry.title));
            if (!entry.symbol.isEmpty())
                sub->setIcon(Inks::icon(entry.symbol, iconColor));
            fill(sub, store, bookmark, entry.children);
            break;
        }
        case MenuEntry::Kind::action: {
            QAction* action = menu->addAction(BoundedText::menuText(entry.title));
            if (!entry.symbol.isEmpty())
                action->setIcon(
                    Inks::icon(entry.symbol, entry.destructive ? Ink(QColor(255, 59, 48)) : iconColor));
            action->setEnabled(entry.enabled);
            // Bookmark and entry are captured by value: the entry list is a temporary of build(),
            // gone before the first click, and the bookmark may sit in a list that changes while
            // the menu is open.
            QObject::connect(action, &QAction::triggered, menu, [guard, bookmark, entry] {
                if (guard)
                    perform(*guard, bookmark, entry);
            });
            break;
        }
        }
    }
}

} // namespace

namespace BookmarkMenu {

// Returns the menu unshown; the caller pops it up. It deletes itself after closing, so the pointer
// must not be kept. Closing only schedules the deletion, which lets the chosen action still
// arrive.
QMenu* build(LibraryStore& store, const Bookmark& bookmark, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    fill(menu, store, bookmark,
         BookmarkMenuModel::entries(bookmark, store.categories(), store.installedBrowsers(bookmark)));
    return menu;
}

} // namespace BookmarkMenu
