#include "ui/LibraryWindow.h"
#include "ui/app/DisplayPreferences.h"
#include "ui/library/CategorySheets.h"
#include "ui/sheets/ImportSheet.h"
#include "ui/sheets/InsightsSheet.h"
#include "ui/theme/GlassButton.h"
#include "ui/theme/Palette.h"
#include "ui/theme/ToggleSwitch.h"
#include "ui/views/BookmarkCollectionView.h"
#include "ui/views/BookmarkTableView.h"
#include "ui/windows/FeedbackWindow.h"
#include "ui/windows/SecondaryWindows.h"
#include "ui/windows/SettingsWindow.h"

#include "ScreenshotFixture.h"
#include "WindowDoubles.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include <gtest/gtest.h>

// Every kind of control unchecked, checked, focused and disabled, in the windows it lives in, and the
// palette's texts on what they meet (cards of every tint, rows selected and not with their chips and
// tags), in light and dark: to look at and measure contrast on.
namespace {

QString tailOf(AppearanceChoice appearance)
{
    return appearance == AppearanceChoice::dark ? QStringLiteral("-dark") : QStringLiteral("-light");
}

// Gives `control` keyboard focus in `window`, as Tab does.
void tabTo(QWidget& window, QWidget* control)
{
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    window.setAttribute(Qt::WA_KeyboardFocusChange);
    control->setFocus(Qt::TabFocusReason);
}

struct ContrastShots : ScreenshotFixture {
    // A category of each colour, each with a tagged bookmark, so every card tint and chip shows.
    void fillColours()
    {
        QList<BookmarkCategory> categories;
        QList<Bookmark> list;
        for (int index = 0; index < Palette::count; ++index) {
            categories.append(
                category(QStringLiteral("Colour %1").arg(index), QStringLiteral("folder"), index));
            list.append(bookmark(QStringLiteral("https://site%1.example/page").arg(index),
                                 QStringLiteral("A page in colour %1").arg(index)));
            list.last().categoryID = categories.last().id;
            list.last().tags = QStringList{QStringLiteral("news"), QStringLiteral("daily")};
            list.last().dateAdded = QDateTime(QDate(2023, 1 + index, 3), QTime(9, 0), Qt::UTC);
        }
        store->setCategories(categories);
        store->setBookmarks(list);
    }
};

} // namespace

TEST(ScreenshotTest, ControlsInEveryState)
{
    ContrastShots s;
    for (const AppearanceChoice appearance : {AppearanceChoice::light, AppearanceChoice::dark}) {
        const QString tail = tailOf(appearance);
        Appearance::apply(appearance);
        SecondaryWindows windows(*s.store, windowDoubles(s.folder));

        // Settings: a switch on, then off with focus, then disabled; a drop-down and a tab with focus.
        auto* settings = qobject_cast<SettingsWindow*>(windows.show(SecondaryWindows::settings));
        ASSERT_NE(settings, nullptr);
        settings->autoSyncSwitch()->setChecked(true);
        s.save(*settings, QStringLiteral("controls-settings") + tail);
        tabTo(*settings, settings->tabs()->tabBar());
        s.save(*settings, QStringLiteral("controls-settings-tab-focused") + tail);
        tabTo(*settings, settings->appearancePicker());
        s.save(*settings, QStringLiteral("controls-settings-drop-down-focused") + tail);
        settings->autoSyncSwitch()->setChecked(false);
        tabTo(*settings, settings->autoSyncSwitch());
        s.save(*settings, QStringLiteral("controls-settings-switch-off-focused") + tail);
        settings->autoSyncSwitch()->clearFocus();
        settings->autoSyncSwitch()->setEnabled(false);
        settings->appearancePicker()->setEnabled(false);
        s.save(*settings, QStringLiteral("controls-settings-disabled") + tail);
        settings->close();

        // The import sheet: its check box checked, unchecked, focused and disabled; Import disabled
        // (nothing to import), then enabled with focus.
        ImportSheet import(*s.store, s.panels);
        import.show();
        import.sortAfterBox()->clearFocus();
        s.save(import, QStringLiteral("controls-import-checked-import-disabled") + tail);
        import.sortAfterBox()->setChecked(false);
        tabTo(import, import.sortAfterBox());
        s.save(import, QStringLiteral("controls-import-unchecked-focused") + tail);
        import.sortAfterBox()->setEnabled(false);
        s.save(import, QStringLiteral("controls-import-check-box-disabled") + tail);
        s.store->setDetectedSources({s.readSource(QStringLiteral("Chrome"))});
        QApplication::processEvents();
        import.adjustSize();
        for (auto* button : import.findChildren<GlassButton*>())
            if (button->kind() == GlassButton::Kind::prominent) // "Import 3"
                tabTo(import, button);
        s.save(import, QStringLiteral("controls-import-prominent-focused") + tail);
        s.store->setDetectedSources({});

        // Feedback: a kind with focus, the e-mail field with focus, Send disabled and enabled, Cancel
        // with focus.
        auto* feedback = qobject_cast<FeedbackWindow*>(windows.show(SecondaryWindows::feedback));
        ASSERT_NE(feedback, nullptr);
        tabTo(*feedback, feedback->kindButton(1));
        s.save(*feedback, QStringLiteral("controls-feedback-kind-focused-send-disabled") + tail);
        tabTo(*feedback, feedback->emailField());
        s.save(*feedback, QStringLiteral("controls-feedback-field-focused") + tail);
        feedback->messageEditor()->setPlainText(QStringLiteral("The grid is lovely."));
        tabTo(*feedback, feedback->cancelButton());
        s.save(*feedback, QStringLiteral("controls-feedback-glass-focused-send-enabled") + tail);
        feedback->messageEditor()->clear();
        feedback->close();

        // A field of several lines, without and with focus, and Create disabled.
        NewCategorySheet category(*s.store);
        tabTo(category, category.nameField());
        s.save(category, QStringLiteral("controls-category-sheet") + tail);
        tabTo(category, category.summaryField());
        s.save(category, QStringLiteral("controls-category-sheet-summary-focused") + tail);
    }
}

TEST(ScreenshotTest, PaletteTextsOnWhatTheyMeet)
{
    ContrastShots s;
    s.fillColours();
    for (const AppearanceChoice appearance : {AppearanceChoice::light, AppearanceChoice::dark}) {
        const QString tail = tailOf(appearance);
        auto w = s.window(appearance);
        w->pane()->setViewMode(ViewMode::grid);
        s.store->setSelectedBookmarks({s.at(1).id, s.at(6).id});
        s.save(*w, QStringLiteral("texts-cards-every-tint") + tail);
        s.store->setSelection(SidebarItem::favorites());
        s.store->updateBookmarks(
            [](QList<Bookmark>& list) { list[2].isFavorite = list[5].isFavorite = true; });
        s.save(*w, QStringLiteral("texts-cards-favorites") + tail);
        s.store->setSelection(SidebarItem::all());
        w->pane()->setViewMode(ViewMode::list);
        auto* table = w->findChild<BookmarkTableView*>();
        ASSERT_NE(table, nullptr);
        for (const int row : {1, 4, 5})
            table->selectionModel()->select(table->model()->index(row, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
        s.save(*w, QStringLiteral("texts-rows-selected-and-not") + tail);
        s.store->setSelectedBookmarks({});

        InsightsSheet insights(*s.store, w.get());
        insights.show();
        s.save(insights, QStringLiteral("texts-insights") + tail);
    }
}
