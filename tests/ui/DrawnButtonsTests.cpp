#include "platform/core/LoginItem.h"
#include "platform/testing/FakeLanguageModel.h"
#include "platform/testing/ScriptedPrompter.h"
#include "ui/root/FeedbackPromptCard.h"
#include "ui/search/QuickSearchView.h"
#include "ui/theme/GlassButton.h"
#include "ui/theme/Palette.h"
#include "ui/theme/ToggleSwitch.h"
#include "ui/windows/SettingsPresenter.h"
#include "ui/windows/SettingsWindow.h"

#include "ViewFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTabWidget>

#include <gtest/gtest.h>

// Buttons are drawn as the design's glass and prominent buttons, never left as the platform's plain
// ones, and the controls of a settings form end at one trailing edge.
namespace {

bool drawnAs(const QPushButton* button, GlassButton::Kind kind)
{
    const auto* drawn = qobject_cast<const GlassButton*>(button);
    return drawn && drawn->kind() == kind;
}

// The room beside a button's title, each side.
int sidePadding(const QPushButton* button)
{
    return (button->width() - button->fontMetrics().horizontalAdvance(button->text())) / 2;
}

// Where a control's drawing ends, in window coordinates: a switch keeps room for its focus ring
// beyond its track.
int trailingEdge(const QWidget* control)
{
    const int inset = qobject_cast<const ToggleSwitch*>(control) ? ToggleSwitch::ringRoom : 0;
    return control->mapTo(control->window(), QPoint(control->width() - inset, 0)).x();
}

struct SettingsShown : ViewFixture {
    ScriptedPrompter prompter;
    std::unique_ptr<SettingsPresenter> presenter;
    std::unique_ptr<SettingsWindow> window;

    SettingsShown()
    {
        fillLibrary();
        store->setDeletedKeys({"https://a.org", "https://b.org"});
        SettingsPresenter::Dependencies dependencies;
        dependencies.store = store.get();
        dependencies.prompter = &prompter;
        dependencies.loginItem = std::make_shared<LoginItem>(folder.file("autostart"), "/usr/bin/tidewell");
        dependencies.model = std::make_shared<FakeLanguageModel>();
        dependencies.applyHotKey = [] {};
        dependencies.clearIconCache = [] {};
        dependencies.version = "1.4.2";
        presenter = std::make_unique<SettingsPresenter>(std::move(dependencies));
        window = std::make_unique<SettingsWindow>(*presenter);
        window->show();
        QApplication::processEvents();
    }
    void showTab(int index)
    {
        window->tabs()->setCurrentIndex(index);
        QApplication::processEvents();
    }
};

} // namespace

TEST(DrawnButtonsTest, TheFeedbackPromptAndTheTraysEmptyLibraryOfferProminentButtons)
{
    const FeedbackPromptCard card;
    EXPECT_TRUE(drawnAs(card.feedbackButton(), GlassButton::Kind::prominent));
    EXPECT_TRUE(drawnAs(card.notNowButton(), GlassButton::Kind::glass));

    ViewFixture f; // an empty library
    QuickSearchView tray(*f.store, QuickSearchModel::Flavor::tray);
    tray.show();
    QApplication::processEvents();
    ASSERT_TRUE(tray.importButton()->isVisible());
    EXPECT_TRUE(drawnAs(tray.importButton(), GlassButton::Kind::prominent));
    EXPECT_GE(sidePadding(tray.importButton()), 12);
}

TEST(DrawnButtonsTest, SettingsButtonsAreGlassWithRoomBesideTheirTitles)
{
    SettingsShown s;
    s.showTab(2);
    s.showTab(3);
    for (QPushButton* button : {s.window->clearIconsButton(), s.window->bringBackButton(),
                                s.window->showFolderButton(), s.window->eraseButton()}) {
        SCOPED_TRACE(button->text().toStdString());
        EXPECT_TRUE(drawnAs(button, GlassButton::Kind::glass));
        EXPECT_GE(sidePadding(button), 12);
    }
    // The destructive one reads red.
    EXPECT_EQ(s.window->eraseButton()->palette().color(QPalette::ButtonText), Palette::red());
}

TEST(DrawnButtonsTest, SettingsControlsEndAtOneTrailingEdge)
{
    SettingsShown s;
    s.showTab(0);
    const QList<QComboBox*> pickers = {s.window->appearancePicker(), s.window->enginePicker(),
                                       s.window->granularityPicker()};
    for (QComboBox* picker : pickers) {
        SCOPED_TRACE(picker->currentText().toStdString());
        EXPECT_EQ(picker->width(), pickers.first()->width()) << "pickers share one width";
        EXPECT_EQ(trailingEdge(picker), trailingEdge(pickers.first()));
    }
    EXPECT_NEAR(trailingEdge(s.window->autoSyncSwitch()), trailingEdge(pickers.first()), 1);

    s.showTab(1);
    for (const ToggleSwitch* toggle :
         {s.window->trayIconSwitch(), s.window->hotKeySwitch(), s.window->loginSwitch()})
        EXPECT_NEAR(trailingEdge(toggle), trailingEdge(pickers.first()), 1);

    s.showTab(3);
    const int edge = trailingEdge(s.window->bookmarkCountLabel());
    EXPECT_NEAR(trailingEdge(s.window->bringBackButton()), edge, 1);
    EXPECT_NEAR(trailingEdge(s.window->eraseButton()), edge, 1);
    EXPECT_NEAR(trailingEdge(s.window->bookmarkCountLabel()), trailingEdge(pickers.first()), 1);
}
