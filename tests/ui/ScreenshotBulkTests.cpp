/*
 * Renders the library window in list and grid mode, with and without a selection, and the tag
 * editor, and saves each picture as a PNG. BulkShots prepares the store before a window exists;
 * the tests then change the store or the view and call save, which processes pending events before
 * it grabs the widget. No picture is compared with a reference: the assertions are that it isn't
 * empty and could be written.
 */
#include "ui/LibraryWindow.h"
#include "ui/app/DisplayPreferences.h"
#include "ui/sheets/TagEditorSheet.h"
#include "ui/views/BookmarkCollectionView.h"

#include "ScreenshotFixture.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>

#include <gtest/gtest.h>

// The list mode, the floating bars and the tag editor, rendered as scripts/screenshots keeps them.
namespace {

struct BulkShots : ScreenshotFixture {
    BulkShots()
    {
        // Dates and more tags, so every column has something to show.
        store->updateBookmarks([](QList<Bookmark>& list) {
            // Index 0 gets 3 January 2023 and index 4 gets 7 May; indexes 2 and 5 stay as they
            // were, so dated and undated rows both appear. The month is 1 + i, so this holds for
            // at most twelve bookmarks.
            for (qsizetype i = 0; i < list.size(); ++i) {
                if (i % 3 != 2)
                    list[i].dateAdded = QDateTime(QDate(2023, 1 + int(i), 3 + int(i)), QTime(9, 0), Qt::UTC);
            }
            // Needs at least five bookmarks from fillLibrary().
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
    w->pane()->setViewMode(ViewMode::grid);
    s.save(*w, QStringLiteral("grid-selection-bar"));
    // Emptied so that the dark picture shows the list without a selection.
    s.store->setSelectedBookmarks({});
    Appearance::apply(AppearanceChoice::dark);
    w->pane()->setViewMode(ViewMode::list);
    s.save(*w, QStringLiteral("list-dark"));
}

TEST(ScreenshotTest, TagEditor)
{
    BulkShots s;
    auto w = s.window(AppearanceChoice::light);
    s.store->editTags({s.at(0).id, s.at(2).id, s.at(6).id});
    TagEditorSheet several(*s.store, w.get());
    several.show();
    s.save(several, QStringLiteral("tag-editor-several"));
    several.close();
    s.store->editTags({s.at(3).id});
    TagEditorSheet one(*s.store, w.get());
    one.show();
    one.field()->setText(QStringLiteral("c"));
    s.save(one, QStringLiteral("tag-editor-one"));
}
