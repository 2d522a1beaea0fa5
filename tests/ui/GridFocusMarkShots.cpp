/*
 * Renders three focus states to named images, each once in light and once in dark. Each test keeps
 * one ScreenshotFixture for both passes but makes a new window per pass, so state set in the
 * shared store has to be put back before the next pass. A window is made the active one before a
 * widget is given the focus, since Qt moves the focus only within the active window.
 */
#include "ui/LibraryWindow.h"
#include "ui/app/DisplayPreferences.h"
#include "ui/root/ContentView.h"
#include "ui/views/BookmarkCollectionView.h"
#include "ui/views/BookmarkGridModel.h"
#include "ui/views/BookmarkGridView.h"
#include "ui/views/BookmarkTableView.h"

#include "ScreenshotFixture.h"

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>

#include <gtest/gtest.h>

// Where the keyboard focus shows, rendered as scripts/screenshots keeps it: the focused card among
// selected ones, the toast's Undo without and with the focus, and the table's focused column title,
// in light and dark.
namespace {

// The second member ends the image's name, so the passes keep separate pictures, such as
// toast-undo-focused-light and toast-undo-focused-dark.
const std::pair<AppearanceChoice, const char*> appearances[] = {{AppearanceChoice::light, "light"},
                                                                {AppearanceChoice::dark, "dark"}};

} // namespace

TEST(ScreenshotTest, FocusedCardInSelectionMode)
{
    ScreenshotFixture s;
    for (const auto& [appearance, look] : appearances) {
        auto w = s.window(appearance);
        QApplication::setActiveWindow(w.get());
        BookmarkGridView* grid = w->pane()->grid();
        const auto id = [grid](int row) { return grid->gridModel().bookmark(row).id; };
        s.store->setSelectedBookmarks({id(0), id(1), id(2)});
        grid->setFocus(Qt::TabFocusReason);
        // The focus goes to the middle of the three selected rows, so its mark must stand out from
        // the plain selection on rows 0 and 2.
        s.store->setKeyboardFocus(id(1));
        s.save(*w, QStringLiteral("grid-selection-focused-card-%1").arg(QLatin1String(look)));
        // The store outlives this window: without these resets the dark pass would start with the
        // light pass's selection and focus.
        s.store->setSelectedBookmarks({});
        s.store->setKeyboardFocus(std::nullopt);
    }
}

TEST(ScreenshotTest, ToastUndoWithoutAndWithTheFocus)
{
    ScreenshotFixture s;
    for (const auto& [appearance, look] : appearances) {
        auto w = s.window(appearance);
        QApplication::setActiveWindow(w.get());
        w->pane()->grid()->setFocus(Qt::TabFocusReason);
        s.store->showToast(QStringLiteral("trash"), QStringLiteral("Bookmark removed"),
                           QStringLiteral("Undo"), [] {});
        QApplication::processEvents();
        QWidget* toast = w->contentView()->toastView();
        ASSERT_NE(toast, nullptr);
        s.save(*toast, QStringLiteral("toast-undo-unfocused-%1").arg(QLatin1String(look)));
        w->setAttribute(Qt::WA_KeyboardFocusChange); // reached by Tab, as a Tab press leaves it
        w->contentView()->toastView()->actionButton()->setFocus(Qt::TabFocusReason);
        s.save(*toast, QStringLiteral("toast-undo-focused-%1").arg(QLatin1String(look)));
        w->pane()->grid()->setFocus(Qt::TabFocusReason);
    }
}

TEST(ScreenshotTest, FocusedColumnTitle)
{
    ScreenshotFixture s;
    for (const auto& [appearance, look] : appearances) {
        auto w = s.window(appearance);
        QApplication::setActiveWindow(w.get());
        w->pane()->setViewMode(ViewMode::list);
        // Depends on the switch to the list just before: for content of another type the cast
        // gives null and the assertion ends the test.
        auto* table = qobject_cast<BookmarkTableView*>(w->pane()->currentContent());
        ASSERT_NE(table, nullptr);
        table->horizontalHeader()->setFocus(Qt::TabFocusReason);
        s.save(*w, QStringLiteral("list-column-title-focused-%1").arg(QLatin1String(look)));
        w->pane()->setViewMode(ViewMode::grid);
    }
}
