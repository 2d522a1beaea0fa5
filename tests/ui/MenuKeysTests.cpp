/*
 * Opens context menus from the keyboard and by right click and checks that each one belongs to the
 * right item and appears in the right place. A table of cases brings a view into a state and
 * returns the item's place on the screen with a check to run later; the test presses a key in
 * between. Which item a menu belongs to is told by triggering one of its entries and looking at
 * the effect, such as the copied link or the number of deleted bookmarks.
 */
#include "ui/library/SidebarModel.h"
#include "ui/views/BookmarkTableModel.h"

#include "MainWindowFixture.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QMenu>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

// The Menu key and Shift+F10 open the menu of the focused card, row or sidebar category, placed at
// it and not at the pointer, as a right click opens the clicked one's.
namespace {

// Adds helpers for focus, screen positions and the open menu to the main window, and records which
// category the sidebar wants to edit.
struct MenuKeys : MainWindowFixture {
    std::optional<BookmarkCategory> renamed; // by the sidebar's "Rename…"

    MenuKeys()
    {
        // Replaces the edit sheet, so "Rename…" leaves the category here instead of opening a
        // sheet.
        sidebar()->presentEditSheet = [this](const BookmarkCategory& category) { renamed = category; };
    }

    static QWidget* focus(QWidget* widget)
    {
        // Returns after pending events have run, so the focus change has taken effect when the
        // case goes on.
        widget->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        return widget;
    }
    // A rectangle of a view's viewport, on the screen.
    static QRect onScreen(const QAbstractScrollArea* view, const QRect& rect)
    {
        // Item rectangles are relative to the viewport, not to the view, so the viewport does the
        // mapping; the size stays as it is.
        return QRect(view->viewport()->mapToGlobal(rect.topLeft()), rect.size());
    }
    // Triggers the open menu's entry of that title.
    static bool trigger(const QString& title)
    {
        // Returns false when no menu is open or no entry has the title. Only the top level is
        // searched, not submenus.
        QMenu* menu = openMenu();
        if (!menu)
            return false;
        for (QAction* action : menu->actions()) {
            // Shortcut marks are removed from a copy of the text, so titles are given without
            // them.
            if (action->text().remove(QLatin1Char('&')) == title) {
                // Closed before the entry runs, so its effect doesn't happen under an open popup.
                menu->close();
                action->trigger();
                return true;
            }
        }
        return false;
    }
    bool linkCopied(const Bookmark& bookmark) const
    {
        return pasteboard->text == bookmark.url.absoluteString();
    }
};

// A view with an item focused: the item's place on the screen, and whether the open menu is the
// item's (by what one of its entries does).
struct Focused {
    // In screen coordinates, like the geometry of the menu it is compared with.
    QRect item;
    // Closes the menu and may change the library, so it can be called once and only after the
    // menu's place has been checked.
    std::function<bool()> menuIsTheItems;
};

// The name goes into the failure trace; the function prepares the state in the fixture it is
// given.
struct Case {
    const char* name;
    std::function<Focused(MenuKeys&)> focusItem;
};

// The returned checks keep a reference to the fixture and must run before it is destroyed.
const Case cases[] = {
    {"a card",
     [](MenuKeys& m) -> Focused {
         BookmarkGridView* grid = m.grid();
         MenuKeys::focus(grid);
         const Bookmark card = m.store->visibleBookmarks().at(5);
         // Focus is set through the store; index 5 is the same card here and in the grid's
         // rectangle.
         m.store->setKeyboardFocus(card.id);
         return {MenuKeys::onScreen(grid, grid->cardRect(5)),
                 [&m, card] { return MenuKeys::trigger(QStringLiteral("Copy Link")) && m.linkCopied(card); }};
     }},
    {"a selected card, none focused",
     [](MenuKeys& m) -> Focused {
         BookmarkGridView* grid = m.grid();
         MenuKeys::focus(grid);
         // With no focused card the selection has to decide which menu opens.
         m.store->setKeyboardFocus(std::nullopt);
         const QList<Bookmark> shown = m.store->visibleBookmarks().toList();
         // Given in the reverse of the shown order: the card at 1 must win over the one at 6,
         // though it comes second in this list.
         m.store->setSelectedBookmarks({shown.at(6).id, shown.at(1).id});
         const Bookmark card = shown.at(1); // the first selected one shown
         return {MenuKeys::onScreen(grid, grid->cardRect(1)),
                 [&m, card] { return MenuKeys::trigger(QStringLiteral("Copy Link")) && m.linkCopied(card); }};
     }},
    {"a row",
     [](MenuKeys& m) -> Focused {
         BookmarkTableView* table = m.table();
         MenuKeys::focus(table);
         // Makes row 3 current and selects it alone, so both point to the same bookmark.
         table->selectionModel()->setCurrentIndex(
             table->model()->index(3, 1), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
         const Bookmark row = table->tableModel()->bookmarkAt(3);
         return {MenuKeys::onScreen(table, table->visualRect(table->currentIndex())),
                 [&m, row] { return MenuKeys::trigger(QStringLiteral("Copy Link")) && m.linkCopied(row); }};
     }},
    {"a row of a selection",
     [](MenuKeys& m) -> Focused {
         BookmarkTableView* table = m.table();
         MenuKeys::focus(table);
         table->selectionModel()->select(table->model()->index(1, 0),
                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
         // Adds row 4 to row 1 instead of replacing it, which leaves a gap between the two
         // selected rows.
         table->selectionModel()->select(table->model()->index(4, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
         // Moves only the current row and leaves both rows selected.
         table->selectionModel()->setCurrentIndex(table->model()->index(4, 0), QItemSelectionModel::NoUpdate);
         const qsizetype count = m.store->bookmarks().size();
         return {MenuKeys::onScreen(table, table->visualRect(table->currentIndex())), [&m, count] {
                     // The menu must act on the whole selection: the title says two, and the store
                     // must hold two fewer afterwards.
                     return MenuKeys::trigger(QStringLiteral("Delete 2 Bookmarks")) &&
                            m.store->bookmarks().size() == count - 2;
                 }};
     }},
    {"a row outside the selection, then alone in it",
     [](MenuKeys& m) -> Focused {
         BookmarkTableView* table = m.table();
         MenuKeys::focus(table);
         table->selectionModel()->select(table->model()->index(1, 0),
                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
         // Row 5 becomes current while row 1 stays the selected one, so the two disagree when the
         // key is pressed.
         table->selectionModel()->setCurrentIndex(table->model()->index(5, 0), QItemSelectionModel::NoUpdate);
         const Bookmark row = table->tableModel()->bookmarkAt(5);
         return {MenuKeys::onScreen(table, table->visualRect(table->currentIndex())), [&m, table, row] {
                     // Opening the menu must have moved the selection to row 5. This is read
                     // first, before an entry is triggered.
                     return table->selectedIds() == QList<QUuid>{row.id} &&
                            MenuKeys::trigger(QStringLiteral("Copy Link")) && m.linkCopied(row);
                 }};
     }},
    {"a sidebar category",
     [](MenuKeys& m) -> Focused {
         QTreeView* tree = m.sidebar()->tree();
         MenuKeys::focus(tree);
         const BookmarkCategory news = m.store->categories().at(1);
         // Selected through the store; the tree's current row, read below, follows once events
         // have run.
         m.store->setSelection(SidebarItem::category(news.id));
         QApplication::processEvents();
         return {MenuKeys::onScreen(tree, tree->visualRect(tree->currentIndex())), [&m, news] {
                     return MenuKeys::trigger(QStringLiteral("Rename…")) && m.renamed &&
                            m.renamed->id == news.id;
                 }};
     }},
};

} // namespace

TEST(MenuKeys, OpenTheFocusedItemsMenuAtTheItem)
{
    // Both keys are tried on every case, which makes twelve runs for the six cases.
    const std::pair<const char*, std::pair<int, Qt::KeyboardModifiers>> keys[] = {
        {"Menu", {Qt::Key_Menu, Qt::NoModifier}}, {"Shift+F10", {Qt::Key_F10, Qt::ShiftModifier}}};
    for (const Case& c : cases) {
        for (const auto& [keyName, key] : keys) {
            SCOPED_TRACE(std::string(c.name) + ", " + keyName);
            // A new window and library for each run, because the checks delete bookmarks and
            // change the selection.
            MenuKeys m;
            // The pointer rests elsewhere.
            const QPoint pointer =
                m.window->mapToGlobal(QPoint(m.window->width() - 5, m.window->height() - 5));
            // Near the window's lower right corner, away from the items, so a menu placed at the
            // pointer is told apart from one at the item.
            QCursor::setPos(pointer);
            QApplication::processEvents();
            const Focused focused = c.focusItem(m);
            // An empty rectangle would mean that the item isn't laid out, and the comparison below
            // would say nothing.
            ASSERT_FALSE(focused.item.isEmpty());
            // Sent to the widget that has focus, not to the window, as a real key press would be.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key.first), key.second);
            QApplication::processEvents();
            QMenu* menu = MenuKeys::openMenu();
            ASSERT_NE(menu, nullptr) << "a menu opened";
            // Overlapping is enough; the exact corner is left open.
            EXPECT_TRUE(menu->geometry().intersects(focused.item))
                << "at the item: the menu at " << menu->x() << "," << menu->y() << ", the item at "
                << focused.item.x() << "," << focused.item.y();
            EXPECT_FALSE(menu->geometry().contains(pointer));
            EXPECT_TRUE(focused.menuIsTheItems());
        }
    }
}

// A right click still opens the clicked row's or category's menu, where the pointer is.
TEST(MenuKeys, ARightClickOpensTheClickedItemsMenu)
{
    {
        MenuKeys m;
        BookmarkTableView* table = m.table();
        const QPoint at = table->visualRect(table->model()->index(2, 0)).center();
        // The event carries the position twice, in viewport and in screen coordinates; both must
        // mean the same point.
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, table->viewport()->mapToGlobal(at));
        QApplication::sendEvent(table->viewport(), &click);
        QMenu* menu = MenuKeys::openMenu();
        ASSERT_NE(menu, nullptr);
        // Unlike with the keys, the menu's corner must be exactly at the clicked point.
        EXPECT_EQ(menu->pos(), table->viewport()->mapToGlobal(at));
        EXPECT_TRUE(MenuKeys::trigger(QStringLiteral("Copy Link")));
        // The row was neither selected nor current beforehand, so the link can only come from the
        // click's position.
        EXPECT_TRUE(m.linkCopied(table->tableModel()->bookmarkAt(2)));
    }
    {
        // A second window for the sidebar, with its own clean pasteboard and no recorded category.
        MenuKeys m;
        QTreeView* tree = m.sidebar()->tree();
        const BookmarkCategory dev = m.store->categories().at(0);
        const QPoint at =
            tree->visualRect(m.sidebar()->model()->indexOf(SidebarItem::category(dev.id))).center();
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
        QApplication::sendEvent(tree->viewport(), &click);
        QMenu* menu = MenuKeys::openMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->pos(), tree->viewport()->mapToGlobal(at));
        EXPECT_TRUE(MenuKeys::trigger(QStringLiteral("Rename…")));
        // Stops before the next line reads an optional that has no value.
        ASSERT_TRUE(m.renamed.has_value());
        EXPECT_EQ(m.renamed->id, dev.id);
    }
}
