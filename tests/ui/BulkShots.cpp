/*
 * Puts a window, a host of single controls and the tag editor into chosen states and saves a
 * picture of each under a fixed name. The pictures are not compared here; the assertions only make
 * sure that the widgets to be shown were found. A test reuses its window and store, so a picture
 * shows whatever the steps before it left behind, and the order of the steps matters.
 */
#include "ui/LibraryWindow.h"
#include "ui/app/DisplayPreferences.h"
#include "ui/library/LibraryView.h"
#include "ui/library/OrganizeStatusCard.h"
#include "ui/sheets/TagEditorSheet.h"
#include "ui/views/BookmarkCollectionView.h"
#include "ui/views/BookmarkTableView.h"

#include "FocusRingHost.h"
#include "ScreenshotFixture.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

// The list mode, the floating bars and the tag editor, rendered as scripts/screenshots keeps them.
namespace {

struct BulkShots : ScreenshotFixture {
    BulkShots()
    {
        // Dates and more tags, so every column has something to show.
        store->updateBookmarks([](QList<Bookmark>& list) {
            // Two of every three bookmarks get a date and the third is left alone: index 0 gets 3
            // January 2023, index 1 gets 4 February, index 2 is skipped. The month is 1 + i, so
            // this suits a library of at most 12 entries; index 12 would ask for month 13, an
            // invalid date.
            for (qsizetype i = 0; i < list.size(); ++i) {
                if (i % 3 != 2)
                    list[i].dateAdded = QDateTime(QDate(2023, 1 + int(i), 3 + int(i)), QTime(9, 0), Qt::UTC);
            }
            list[4].tags = QStringList{QStringLiteral("news"), QStringLiteral("daily")};
        });
    }
};

} // namespace

TEST(ScreenshotTest, ListModeAndSelectionBar)
{
    BulkShots s;
    auto w = s.window(AppearanceChoice::light);
    w->pane()->setViewMode(ViewMode::list);
    s.save(*w, QStringLiteral("list-light"));
    s.store->setSelectedBookmarks({s.at(0).id, s.at(2).id, s.at(4).id});
    s.save(*w, QStringLiteral("list-selection-bar"));
    // The selection made in list mode is kept, so the grid is shown with the same three bookmarks
    // selected.
    w->pane()->setViewMode(ViewMode::grid);
    s.save(*w, QStringLiteral("grid-selection-bar"));
    s.store->setSelectedBookmarks({});
    Appearance::apply(AppearanceChoice::dark);
    w->pane()->setViewMode(ViewMode::list);
    s.save(*w, QStringLiteral("list-dark"));
}

// Selected rows of the table (their chips too) with its focus ring, the search field with focus, a
// button, a push button, a drop-down, a check box and a tab with focus, and the organize card's Sort button
// with focus, in light and dark.
TEST(ScreenshotTest, SelectedRowsAndFocusRings)
{
    BulkShots s;
    for (const auto& [choice, tail] : {std::pair{AppearanceChoice::light, QStringLiteral("-light")},
                                       std::pair{AppearanceChoice::dark, QStringLiteral("-dark")}}) {
        auto w = s.window(choice);
        w->activateWindow();
        w->pane()->setViewMode(ViewMode::list);
        QApplication::processEvents();
        auto* table = w->findChild<BookmarkTableView*>();
        ASSERT_NE(table, nullptr);
        table->setFocus(Qt::TabFocusReason);
        // Done before the rows are selected, because setCurrentIndex changes the selection too and
        // could replace the three rows if it came later.
        table->setCurrentIndex(table->model()->index(2, 0));
        for (const int row : {1, 2, 4})
            table->selectionModel()->select(table->model()->index(row, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
        s.save(*w, QStringLiteral("list-selected") + tail);
        w->libraryView()->searchField()->setFocus(Qt::TabFocusReason);
        s.save(*w, QStringLiteral("search-focused") + tail);
        FocusRingHost host;
        host.widget.show();
        host.widget.activateWindow();
        host.button->setFocus(Qt::TabFocusReason);
        s.save(host.widget, QStringLiteral("button-focused") + tail);
        // Qt passes this window attribute on to the style, which may draw a focus frame only when
        // it is set.
        host.widget.setAttribute(Qt::WA_KeyboardFocusChange); // as after Tab
        // The casts give the pairs one common type, without which the braced list could not be
        // looped over.
        for (const auto& [control, name] : {std::pair{static_cast<QWidget*>(host.push), "push-button"},
                                            std::pair{static_cast<QWidget*>(host.combo), "drop-down"},
                                            std::pair{static_cast<QWidget*>(host.check), "check-box"},
                                            std::pair{static_cast<QWidget*>(host.tabs), "tab"}}) {
            control->setFocus(Qt::TabFocusReason);
            s.save(host.widget, QLatin1String(name) + QStringLiteral("-focused") + tail);
        }
        // The host window took activation, and a widget has the keyboard focus only in the active
        // window.
        w->activateWindow();
        auto* card = w->findChild<OrganizeStatusCard*>();
        ASSERT_NE(card, nullptr);
        card->sortButton()->setFocus(Qt::TabFocusReason);
        s.save(*w, QStringLiteral("organize-card-focused") + tail);
    }
}

TEST(ScreenshotTest, TagEditor)
{
    BulkShots s;
    auto w = s.window(AppearanceChoice::light);
    // The sheet is given no ids, only the store, so the bookmarks to edit are set there before it
    // is built.
    s.store->editTags({s.at(0).id, s.at(2).id, s.at(6).id});
    TagEditorSheet several(*s.store, w.get());
    several.show();
    s.save(several, QStringLiteral("tag-editor-several"));
    // Closed before the store is given other targets for the second sheet.
    several.close();
    s.store->editTags({s.at(3).id});
    TagEditorSheet one(*s.store, w.get());
    one.show();
    one.field()->setText(QStringLiteral("c"));
    s.save(one, QStringLiteral("tag-editor-one"));
}
