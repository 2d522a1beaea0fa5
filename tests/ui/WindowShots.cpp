/*
 * Puts the library window, its menus, the about box and the bare backdrop into chosen states and
 * saves a picture of each. A test usually makes a fixture, asks it for a window in one appearance,
 * changes the store or the view, and then saves under a name of its own. The store is shared by
 * the fixture and the window, so a change made through it must come before the save that should
 * show it, and it stays in force for later pictures of the same test.
 */
#include "ui/LibraryWindow.h"
#include "ui/app/AboutDialog.h"
#include "ui/app/DisplayPreferences.h"
#include "ui/app/LibraryCommands.h"
#include "ui/library/LibraryView.h"
#include "ui/theme/AmbientBackground.h"
#include "ui/theme/Palette.h"
#include "ui/views/BookmarkCollectionView.h"
#include "ui/views/BookmarkGridModel.h"
#include "ui/views/BookmarkGridView.h"
#include "ui/views/BookmarkMenu.h"

#include "ScreenshotFixture.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

// Renders the pane's main states. scripts/screenshots runs these with TIDEWELL_SCREENSHOTS_DIR set
// and keeps the pictures; otherwise they go to a temporary folder and only their rendering is
// checked.
namespace {

// Adds nothing to the fixture; it gives the tests a short name that is private to this file.
struct Shots : ScreenshotFixture {};

} // namespace

TEST(ScreenshotTest, GridLightAndDark)
{
    Shots s;
    {
        // The block releases the light window before the dark one is made from the same fixture.
        auto w = s.window(AppearanceChoice::light);
        s.save(*w, QStringLiteral("grid-light"));
    }
    {
        auto w = s.window(AppearanceChoice::dark);
        s.save(*w, QStringLiteral("grid-dark"));
    }
}

TEST(ScreenshotTest, SelectedFocusedAndHoveredCards)
{
    Shots s;
    auto w = s.window(AppearanceChoice::light);
    BookmarkGridView& grid = *w->pane()->grid();
    // Selection, focus and hover go to rows 2, 4 and 3, so one picture shows the three states side
    // by side on different cards.
    s.store->toggleSelection(s.at(2).id);
    s.store->setKeyboardFocus(s.at(4).id);
    // The position is in viewport coordinates, as cardRect gives it, and no button is held, so the
    // move reads as hovering and not as a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(grid.cardRect(3).center()),
                     grid.viewport()->mapToGlobal(grid.cardRect(3).center()), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(grid.viewport(), &move);
    // sendEvent delivers at once, so the hover can be checked here; without it the picture would
    // lack one of its states.
    EXPECT_EQ(grid.hoveredRow(), 3);
    s.save(*w, QStringLiteral("grid-selected-focused"));
}

TEST(ScreenshotTest, BrokenLinksAndCategory)
{
    Shots s;
    auto w = s.window(AppearanceChoice::light);
    s.store->setSelection(SidebarItem::broken());
    s.save(*w, QStringLiteral("broken-links"));
    // Needs at least one category in the fixture, since first() must not be called on an empty
    // list.
    s.store->setSelection(SidebarItem::category(s.store->categories().first().id));
    s.save(*w, QStringLiteral("category"));
}

TEST(ScreenshotTest, EmptyStates)
{
    Shots s;
    auto w = s.window(AppearanceChoice::light);
    s.store->setSelection(SidebarItem::recent());
    s.store->setSearchText(QStringLiteral("nothing matches this"));
    s.save(*w, QStringLiteral("empty-search"));
    // The search is cleared first, so that the next empty state comes from the sidebar item having
    // no bookmarks and not from the filter.
    s.store->setSearchText(QString());
    s.store->setSelection(SidebarItem::unsorted());
    // Empties the unsorted list without deleting anything: each bookmark lacking a category gets a
    // fresh random one. The comma joins both assignments into the single statement governed by the
    // if.
    s.store->updateBookmarks([](QList<Bookmark>& list) {
        for (Bookmark& b : list)
            if (!b.categoryID)
                b.isManuallyPlaced = true, b.categoryID = QUuid::createUuid();
    });
    s.save(*w, QStringLiteral("empty-unsorted"));
}

TEST(ScreenshotTest, ContextMenu)
{
    Shots s;
    auto w = s.window(AppearanceChoice::light);
    // Registered before the menu is built, so that the browser is already there for anything build
    // looks up.
    s.workspace->installed.insert(QStringLiteral("com.google.Chrome"),
                                  QUrl("file:///usr/share/applications/google-chrome.desktop"));
    QMenu* menu = BookmarkMenu::build(*s.store, s.at(1), w.get());
    menu->adjustSize();
    // show() returns at once, where exec() would wait for a choice and block the test.
    menu->show();
    s.save(*menu, QStringLiteral("context-menu"));
    menu->close();
}

// The backdrop alone, at both window sizes, as the root shows it before loading: its faint
// gradients are where banding would show.
TEST(ScreenshotTest, AmbientBackdrop)
{
    Shots s;
    for (const AppearanceChoice appearance : {AppearanceChoice::light, AppearanceChoice::dark}) {
        // No window is requested from the fixture here, so the appearance has to be applied
        // directly, before the backdrop is made.
        Appearance::apply(appearance);
        for (const QSize size : {QSize(860, 560), QSize(1180, 760)}) {
            AmbientBackground backdrop;
            backdrop.setTint(Palette::colors()[0]);
            backdrop.setIntensity(1.0);
            backdrop.resize(size);
            // Each arg call fills the lowest marker left, so the order matters: the first picture
            // is backdrop-light-860x560.
            s.save(backdrop, QStringLiteral("backdrop-%1-%2x%3")
                                 .arg(appearance == AppearanceChoice::light ? QStringLiteral("light")
                                                                            : QStringLiteral("dark"))
                                 .arg(size.width())
                                 .arg(size.height()));
        }
    }
}

TEST(ScreenshotTest, AboutBoxAndLibraryMenu)
{
    Shots s;
    auto w = s.window(AppearanceChoice::light);
    w->commands()->action(CommandState::Command::about)->trigger();
    // The dialog is looked up straight after the trigger, so the action must return with the box
    // still open and parented under the window.
    auto* about = w->findChild<AboutDialog*>();
    ASSERT_NE(about, nullptr);
    s.save(*about, QStringLiteral("about"));
    QMenu* library = w->commands()->menu(CommandState::Menu::library);
    library->popup(w->mapToGlobal(QPoint(200, 30)));
    s.save(*library, QStringLiteral("menu-library"));
    library->hide();
}

// The Edit menu in both appearances, with the grid focused and a card selected (EditMenuTests checks
// which entries are on).
TEST(ScreenshotTest, EditMenu)
{
    for (const AppearanceChoice appearance : {AppearanceChoice::light, AppearanceChoice::dark}) {
        Shots s;
        auto w = s.window(appearance);
        // A widget receives keyboard focus only in the active window, so activation comes before
        // the grid's setFocus.
        QApplication::setActiveWindow(w.get());
        w->pane()->grid()->setFocus();
        s.store->setSelectedBookmarks({s.at(0).id});
        QMenu* edit = w->commands()->menu(CommandState::Menu::edit);
        edit->popup(w->mapToGlobal(QPoint(60, 30)));
        s.save(*edit, appearance == AppearanceChoice::light ? QStringLiteral("menu-edit-light")
                                                            : QStringLiteral("menu-edit-dark"));
        edit->hide();
    }
}

// The Edit menu opened by Alt+E over text selected in the search field, in both appearances: the
// menu, and the window's toolbar with the field still holding its selection.
TEST(ScreenshotTest, EditMenuByKeyboard)
{
    for (const AppearanceChoice appearance : {AppearanceChoice::light, AppearanceChoice::dark}) {
        Shots s;
        auto w = s.window(appearance);
        QApplication::setActiveWindow(w.get());
        QApplication::processEvents();
        QLineEdit* search = w->libraryView()->searchField();
        // With a mouse reason QLineEdit does not select its text by itself, as it does for Tab;
        // the selection then comes from selectAll, which has to follow setText because that call
        // drops any selection.
        search->setFocus(Qt::MouseFocusReason);
        search->setText(QStringLiteral("news"));
        search->selectAll();
        QApplication::processEvents();
        // The key goes to the field, not to the menu, so the shortcut is tested along the path a
        // user's typing takes.
        QTest::keyClick(search, Qt::Key_E, Qt::AltModifier);
        QMenu* edit = w->commands()->menu(CommandState::Menu::edit);
        // Stops the test if the shortcut opened nothing, as the pictures would otherwise show a
        // closed menu.
        ASSERT_TRUE(edit->isVisible());
        const QString look =
            appearance == AppearanceChoice::light ? QStringLiteral("light") : QStringLiteral("dark");
        s.save(*edit, QStringLiteral("menu-edit-keyboard-") + look);
        // Taken while the menu is still open, to show that the field keeps its selection after
        // losing the keys to the popup.
        s.save(*w, QStringLiteral("menu-edit-keyboard-window-") + look);
        edit->hide();
    }
}

// The smallest main window (what fits a 1920 × 1080 screen at 200 %): the grid with the selection
// bar, the table, and the welcome screen still lay out.
TEST(ScreenshotTest, SmallestWindow)
{
    Shots s;
    auto w = s.window(AppearanceChoice::light);
    w->resize(w->minimumSize());
    s.store->setSelectedBookmarks({s.at(0).id});
    s.save(*w, QStringLiteral("smallest-grid"));
    // Cleared so that the table is drawn without the selection bar.
    s.store->setSelectedBookmarks({});
    w->pane()->setViewMode(ViewMode::list);
    s.save(*w, QStringLiteral("smallest-list"));
    w->pane()->setViewMode(ViewMode::grid);
    // Removing all bookmarks brings up the welcome screen; the view is back on the grid by then.
    s.store->setBookmarks({});
    s.save(*w, QStringLiteral("smallest-welcome"));
}
