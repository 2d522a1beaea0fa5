#include "platform/core/Settings.h"
#include "platform/testing/ScriptedPrompter.h"
#include "store/Persistence.h"
#include "ui/LibraryWindow.h"
#include "ui/app/QuitGuard.h"
#include "ui/search/TraySearch.h"

#include "ViewFixture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>

#include <functional>

TEST(TraySearch, TheIconShowsUnlessTheSettingTurnsItOff)
{
    const struct {
        const char* stored;
        std::function<void(Settings&)> store;
        bool shown;
    } cases[] = {
        {"nothing", [](Settings&) {}, true},
        {"true", [](Settings& settings) { settings.setBoolean(TraySearch::settingKey, true); }, true},
        {"false", [](Settings& settings) { settings.setBoolean(TraySearch::settingKey, false); }, false},
        // A value of another type is not a choice the person made.
        {"0", [](Settings& settings) { settings.setInteger(TraySearch::settingKey, 0); }, true},
        {"\"false\"", [](Settings& settings) { settings.setString(TraySearch::settingKey, "false"); }, true},
    };
    for (const auto& c : cases) {
        const std::shared_ptr<Settings> settings = Settings::inMemory();
        c.store(*settings);
        EXPECT_EQ(TraySearch::isShownBy(*settings), c.shown) << c.stored;
    }
}

namespace {

// The main window and the tray search as the application joins them, over a loaded store: whether
// the desktop has a tray is the test's to say, the icon's messages are recorded, questions are
// answered by a script and ending the application is counted.
struct TrayAndWindow : ViewFixture {
    std::shared_ptr<ScriptedPrompter> prompter = std::make_shared<ScriptedPrompter>();
    std::unique_ptr<LibraryWindow> window;
    std::unique_ptr<TraySearch> tray;
    bool trayThere = true;
    QStringList messages;
    int quits = 0;

    TrayAndWindow() : ViewFixture(true)
    {
        fillLibrary();
        window = std::make_unique<LibraryWindow>(
            *store, std::shared_ptr<FilePanels>(&panels, [](FilePanels*) {}), prompter);
        window->endApplication = [this] { ++quits; };
        tray = std::make_unique<TraySearch>(*store);
        tray->trayAvailable = [this] { return trayThere; };
        tray->showMessage = [this](const QString& title, const QString& text) {
            messages.append(title + ": " + text);
        };
        tray->attach(*window, [this] {
            window->show();
            window->raise();
        });
        tray->setVisible(true);
        window->show();
        QApplication::processEvents();
    }

    QStringList menuTitles() const
    {
        QStringList titles;
        if (tray->icon() && tray->icon()->contextMenu())
            for (QAction* action : tray->icon()->contextMenu()->actions())
                if (!action->isSeparator())
                    titles.append(action->text());
        return titles;
    }
    QAction* menuEntry(const QString& title) const
    {
        for (QAction* action : tray->icon()->contextMenu()->actions())
            if (action->text() == title)
                return action;
        return nullptr;
    }
};

} // namespace

// Tidewell usually starts at login before the desktop's tray: the icon comes when a tray does, and
// goes while the setting turns it off.
TEST(TraySearch, TheIconComesWhenATrayAppearsLater)
{
    TrayAndWindow w;
    w.tray->setVisible(false);
    w.trayThere = false;
    w.tray->setVisible(true);
    EXPECT_FALSE(w.tray->hasIcon());
    w.scheduler->advance(TraySearch::trayCheckInterval * 5);
    EXPECT_FALSE(w.tray->hasIcon()) << "no tray yet";

    w.trayThere = true;
    w.scheduler->advance(TraySearch::trayCheckInterval);
    ASSERT_TRUE(w.tray->hasIcon());
    EXPECT_EQ(w.menuTitles(), QStringList({"Open Tidewell", "Quick Open…", "Quit Tidewell"}));

    w.tray->setVisible(false);
    EXPECT_FALSE(w.tray->hasIcon());
    w.scheduler->advance(TraySearch::trayCheckInterval * 5);
    EXPECT_FALSE(w.tray->hasIcon()) << "turned off stays off, tray or not";
    w.tray->setVisible(true);
    EXPECT_TRUE(w.tray->hasIcon());
}

// Closing the window hides it only while an icon is in a tray to bring it back from; the first
// time, the icon says that Tidewell keeps running there, and never again (also after a restart).
// Once the tray has gone, closing the window quits as Quit does.
TEST(TraySearch, ClosingTheWindowHidesItOnlyWhileTheIconIsInATray)
{
    TrayAndWindow w;
    ASSERT_TRUE(w.tray->hasIcon());
    EXPECT_FALSE(w.window->close());
    EXPECT_FALSE(w.window->isVisible());
    EXPECT_EQ(w.quits, 0);
    ASSERT_EQ(w.messages.size(), 1);
    EXPECT_TRUE(w.messages.first().contains(QStringLiteral("system tray")))
        << w.messages.first().toStdString();

    w.menuEntry(QStringLiteral("Open Tidewell"))->trigger();
    EXPECT_TRUE(w.window->isVisible());
    EXPECT_FALSE(w.window->close());
    EXPECT_FALSE(w.window->isVisible());
    EXPECT_EQ(w.messages.size(), 1) << "said once";

    // The next run reads that it was said.
    TraySearch again(*w.store);
    QStringList messagesAgain;
    again.trayAvailable = [] { return true; };
    again.showMessage = [&messagesAgain](const QString& title, const QString&) {
        messagesAgain.append(title);
    };
    again.setVisible(true);
    EXPECT_TRUE(again.keepRunningInTray());
    EXPECT_TRUE(messagesAgain.isEmpty());

    // The tray host went away: nothing would bring a hidden window back.
    w.window->show();
    w.trayThere = false;
    EXPECT_FALSE(w.tray->hasIcon());
    EXPECT_TRUE(w.window->close());
    EXPECT_EQ(w.quits, 1);
}

// A window hidden in the tray comes back when the tray goes away (its panel quit or crashed), so a
// running Tidewell is never left with neither a window nor an icon.
TEST(TraySearch, AHiddenWindowComesBackWhenTheTrayGoesAway)
{
    TrayAndWindow w;
    EXPECT_FALSE(w.window->close());
    ASSERT_FALSE(w.window->isVisible());
    w.scheduler->advance(TraySearch::trayCheckInterval * 3);
    EXPECT_FALSE(w.window->isVisible()) << "the tray is still there";

    w.trayThere = false;
    w.scheduler->advance(TraySearch::trayCheckInterval);
    EXPECT_TRUE(w.window->isVisible());
    EXPECT_EQ(w.quits, 0);

    // Shown again by the person, nothing is watched: a tray that comes and goes moves no window.
    w.trayThere = true;
    w.scheduler->advance(TraySearch::trayCheckInterval);
    w.window->hide();
    w.trayThere = false;
    w.scheduler->advance(TraySearch::trayCheckInterval * 3);
    EXPECT_FALSE(w.window->isVisible()) << "hidden by the program, not closed to the tray";
}

// The icon's menu: the window, Quick Open over it, and Quit, which asks about unsaved edits as
// File ▸ Quit does.
TEST(TraySearch, TheIconsMenuOpensTheWindowQuickOpenAndQuits)
{
    TrayAndWindow w;
    w.window->hide();
    w.menuEntry(QStringLiteral("Quick Open…"))->trigger();
    EXPECT_TRUE(w.window->isVisible());
    EXPECT_TRUE(w.store->isQuickOpenPresented());
    w.store->setQuickOpenPresented(false);
    QApplication::processEvents();

    // Edits the library file cannot hold are asked about, and staying keeps the application.
    ASSERT_TRUE(QDir(w.folder.path()).mkdir(Persistence::libraryFileName));
    w.store->toggleFavorite(w.store->bookmarks().first().id);
    w.prompter->choices = {QuitGuard::keepTrying};
    w.menuEntry(QStringLiteral("Quit Tidewell"))->trigger();
    EXPECT_EQ(w.prompter->chosenFrom.size(), 1);
    EXPECT_EQ(w.quits, 0);
    ASSERT_TRUE(QDir(w.folder.path()).rmdir(Persistence::libraryFileName));
    w.menuEntry(QStringLiteral("Quit Tidewell"))->trigger();
    EXPECT_EQ(w.quits, 1);

    // An empty library has nothing to jump to.
    w.store->setBookmarks({});
    EXPECT_FALSE(w.menuEntry(QStringLiteral("Quick Open…"))->isEnabled());
    EXPECT_TRUE(w.menuEntry(QStringLiteral("Open Tidewell"))->isEnabled());
}
