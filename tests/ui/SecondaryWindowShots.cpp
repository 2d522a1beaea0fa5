/*
 * Saves pictures of the tips, feedback and settings windows in light and dark. Each test sets the
 * appearance before it makes a window, brings the window into the wanted state, mostly through its
 * presenter, and hands it to shoot. Picture names end in the appearance, so the light pass and the
 * dark pass don't overwrite each other. The presenters get senders and dependencies made here, so
 * no report leaves the test.
 */
#include "platform/core/LoginItem.h"
#include "platform/testing/FakeLanguageModel.h"
#include "platform/testing/ScriptedPrompter.h"
#include "ui/windows/FeedbackPresenter.h"
#include "ui/windows/FeedbackWindow.h"
#include "ui/windows/SettingsPresenter.h"
#include "ui/windows/SettingsWindow.h"
#include "ui/windows/TipsWindow.h"

#include "ScreenshotFixture.h"

#include <QLineEdit>
#include <QTabWidget>

#include <gtest/gtest.h>

// The tips, feedback and settings windows in light and dark, for scripts/screenshots.
namespace {

struct WindowShots : ScreenshotFixture {
    void appearance(AppearanceChoice choice) { Appearance::apply(choice); }

    // Activates the window before the grab because Qt draws active and inactive windows with
    // different palette groups. It may be called again on a window already showing, as the
    // feedback and settings tests do.
    void shoot(QWidget& window, const QString& name)
    {
        window.show();
        window.activateWindow();
        save(window, name);
    }
};

} // namespace

TEST(ScreenshotTest, TipsWindowLightAndDark)
{
    WindowShots s;
    for (const auto& [choice, name] :
         {std::pair{AppearanceChoice::light, "tips-light"}, {AppearanceChoice::dark, "tips-dark"}}) {
        s.appearance(choice);
        TipsWindow window;
        s.shoot(window, name);
    }
}

TEST(ScreenshotTest, FeedbackWindowLightAndDark)
{
    WindowShots s;
    for (const auto& [choice, suffix] :
         {std::pair{AppearanceChoice::light, "light"}, {AppearanceChoice::dark, "dark"}}) {
        s.appearance(choice);
        // The sender is a coroutine that rejects every report, so the failed phase is reached
        // without a network.
        FeedbackPresenter presenter({[](Feedback::Report) -> QCoro::Task<Feedback::Outcome> {
                                         co_return Feedback::SendError::rejected("too many reports today");
                                     },
                                     s.workspace.get(), QString(), QStringLiteral("help@example.org")});
        // Declared after the presenter it works on, so it is destroyed first.
        FeedbackWindow window(presenter);
        s.shoot(window, QStringLiteral("feedback-empty-") + suffix);
        presenter.setKind(Feedback::Kind::bug);
        presenter.setMessage(
            QStringLiteral("The list view forgets its sort order when I switch back from the grid."));
        // No dot after the @: this is the state for the warning picture. The address is completed
        // before send().
        presenter.setEmail(QStringLiteral("me@example"));
        s.shoot(window, QStringLiteral("feedback-warning-") + suffix);
        presenter.setEmail(QStringLiteral("me@example.org"));
        presenter.send();
        // Waits for the outcome, as a picture taken right after send() could still show the report
        // on its way.
        ASSERT_TRUE(runUntil([&] { return presenter.phase() == FeedbackPresenter::Phase::failed; }));
        s.shoot(window, QStringLiteral("feedback-failed-") + suffix);
    }
    s.appearance(AppearanceChoice::light);
    // The success case: this sender returns a number where the other one returns an error, and the
    // window answers with its thanks.
    FeedbackPresenter presenter(
        {[](Feedback::Report) -> QCoro::Task<Feedback::Outcome> { co_return qint64(4); }, s.workspace.get(),
         QString(), QStringLiteral("help@example.org")});
    FeedbackWindow window(presenter);
    presenter.setMessage(QStringLiteral("Love it"));
    presenter.setEmail(QStringLiteral("me@example.org"));
    presenter.send();
    ASSERT_TRUE(runUntil([&] { return window.showsThanks(); }));
    s.shoot(window, QStringLiteral("feedback-thanks-light"));
}

TEST(ScreenshotTest, SettingsWindowLightAndDark)
{
    WindowShots s;
    ScriptedPrompter prompter;
    TempFolder home;
    // A file where the login item needs a folder, so that setLaunchAtLogin(true) fails further
    // down.
    home.write("autostart", "in the way");
    SettingsPresenter::Dependencies dependencies;
    dependencies.store = s.store.get();
    dependencies.prompter = &prompter;
    dependencies.loginItem = std::make_shared<LoginItem>(home.file("autostart"), "/usr/bin/tidewell");
    dependencies.model = std::make_shared<FakeLanguageModel>();
    dependencies.applyHotKey = [] {};
    dependencies.clearIconCache = [] {};
    dependencies.version = QStringLiteral("1.0.0");
    SettingsPresenter presenter(dependencies);
    // Two deleted keys give the library tab its row for bringing bookmarks back.
    s.store->setDeletedKeys({QStringLiteral("https://a.org"), QStringLiteral("https://b.org")});
    // Must follow the order of the window's tabs: the same index picks the tab and names its
    // picture.
    const QStringList tabs = {QStringLiteral("general"), QStringLiteral("shortcuts"),
                              QStringLiteral("privacy"), QStringLiteral("library")};
    for (const auto& [choice, suffix] :
         {std::pair{AppearanceChoice::light, "light"}, {AppearanceChoice::dark, "dark"}}) {
        s.appearance(choice);
        SettingsWindow window(presenter);
        for (int i = 0; i < tabs.size(); ++i) {
            window.tabs()->setCurrentIndex(i);
            s.shoot(window, QStringLiteral("settings-") + tabs[i] + u'-' + suffix);
        }
    }
    s.appearance(AppearanceChoice::light);
    presenter.setLaunchAtLogin(true); // refused: the folder is taken by a file
    SettingsWindow window(presenter);
    window.tabs()->setCurrentIndex(1);
    s.shoot(window, QStringLiteral("settings-login-refused-light"));
}
