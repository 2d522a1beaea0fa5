/*
 * Gives focus to one widget after another, as the Tab key would, and saves a picture of the
 * sidebar or the tag editor each time, once in each appearance.
 */
#include "ui/library/LibraryView.h"
#include "ui/library/SidebarView.h"
#include "ui/sheets/TagEditorSheet.h"

#include "ScreenshotFixture.h"

#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

// Keyboard focus marks, light and dark: the sidebar's current row and its "+", a chip's remove mark
// and a suggestion in the tag editor.
TEST(ScreenshotTest, FocusMarksOfTheSidebarAndTheTagEditor)
{
    for (const AppearanceChoice appearance : {AppearanceChoice::light, AppearanceChoice::dark}) {
        const QString tail =
            appearance == AppearanceChoice::dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        ScreenshotFixture s;
        auto w = s.window(appearance);
        w->activateWindow();
        // A widget has keyboard focus only while its window is active, so the pictures wait for
        // that; the editor, a window of its own, needs the same below.
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        SidebarView* sidebar = w->libraryView()->sidebar();
        sidebar->tree()->setFocus(Qt::TabFocusReason);
        s.save(*sidebar, QStringLiteral("sidebar-row-focus") + tail);
        sidebar->newCategoryButton()->setFocus(Qt::TabFocusReason);
        s.save(*sidebar, QStringLiteral("sidebar-new-category-focus") + tail);

        s.store->editTags({s.at(6).id}); // "cpp" and "reference", and five suggestions
        // The store's request makes the window open the sheet, so it is looked up among the
        // window's children.
        auto* editor = w->findChild<TagEditorSheet*>();
        ASSERT_NE(editor, nullptr);
        editor->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
        ASSERT_FALSE(editor->chips().isEmpty());
        editor->chips().first()->setFocus(Qt::TabFocusReason);
        s.save(*editor, QStringLiteral("tag-chip-remove-focus") + tail);
        ASSERT_GE(editor->suggestionButtons().size(), 2);
        editor->suggestionButtons().at(1)->setFocus(Qt::TabFocusReason);
        s.save(*editor, QStringLiteral("tag-suggestion-focus") + tail);
        // Takes the sheet down before this round's window and fixture are destroyed.
        s.store->setPresentedSheet(std::nullopt);
    }
}
