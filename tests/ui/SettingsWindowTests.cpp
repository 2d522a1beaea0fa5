/*
 * Checks the settings window at two levels: SettingsPresenter, which reads and writes the stored
 * settings and carries out the actions, and SettingsWindow, whose switches, pickers and buttons
 * must drive that presenter and show its state. SettingsFixture joins both to a temporary store, a
 * scripted prompter, a fake model and counters, so a test can follow a click through to the stored
 * value or the callback. Many checks depend on state that changes after the presenter is built,
 * such as the model's availability or the deleted keys, which it must pick up without being made
 * again.
 */
#include "platform/core/GlobalHotKey.h"
#include "platform/core/LoginItem.h"
#include "platform/core/PlatformWording.h"
#include "platform/gui/SymbolFont.h"
#include "platform/testing/FakeLanguageModel.h"
#include "platform/testing/ScriptedPrompter.h"
#include "services/FaviconLoader.h"
#include "store/Persistence.h"
#include "ui/theme/ToggleSwitch.h"
#include "ui/windows/SettingsPresenter.h"
#include "ui/windows/SettingsWindow.h"

#include "ShownTexts.h"
#include "ViewFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Reason = LanguageModel::UnavailableReason;

// Owns everything the presenter points to. The callbacks capture this, so a fixture has to stay at
// its address while the presenter lives.
struct SettingsFixture : ViewFixture {
    ScriptedPrompter prompter;
    // Shared with the presenter, so a test can change the model's availability through this
    // pointer at any time.
    std::shared_ptr<FakeLanguageModel> model = std::make_shared<FakeLanguageModel>();
    int hotKeyApplied = 0;
    int iconCachesCleared = 0;
    // Declared last and so destroyed first, while the prompter, the model and the counters still
    // exist.
    std::unique_ptr<SettingsPresenter> presenter;

    // Takes a login item from tests that need it to fail. By default it gets one inside the
    // temporary folder, which keeps the real autostart folder out of the tests.
    explicit SettingsFixture(std::shared_ptr<LoginItem> loginItem = {})
    {
        if (!loginItem)
            loginItem = std::make_shared<LoginItem>(folder.file("autostart"), "/usr/bin/tidewell");
        SettingsPresenter::Dependencies dependencies;
        dependencies.store = store.get();
        dependencies.prompter = &prompter;
        dependencies.loginItem = loginItem;
        dependencies.model = model;
        dependencies.applyHotKey = [this] { ++hotKeyApplied; };
        dependencies.clearIconCache = [this] { ++iconCachesCleared; };
        dependencies.version = "1.4.2";
        presenter = std::make_unique<SettingsPresenter>(std::move(dependencies));
    }
};

} // namespace

TEST(SettingsPresenter, PickerLabelsAndModelStatus)
{
    EXPECT_EQ(SettingsPresenter::granularityChoices(),
              (QList<std::pair<Granularity, QString>>{{Granularity::fewer, "Fewer, broader (5-8)"},
                                                      {Granularity::balanced, "Balanced (8-12)"},
                                                      {Granularity::more, "More, specific (12-18)"}}));

    using Status = SettingsPresenter::ModelStatus;
    const QString unavailable = PlatformWording::modelUnavailable();
    // An empty reason means that the model is available; an empty status means that there is
    // nothing to show. The built-in engine has no status whatever the model says, while the other
    // two engines show "Ready" or the same unavailable text for each reason tried here.
    const struct {
        EnginePreference engine;
        std::optional<Reason> reason;
        std::optional<Status> status;
    } cases[] = {
        {EnginePreference::builtIn, std::nullopt, std::nullopt},
        {EnginePreference::builtIn, Reason::other, std::nullopt},
        {EnginePreference::automatic, std::nullopt, Status{true, "Ready"}},
        {EnginePreference::appleIntelligence, std::nullopt, Status{true, "Ready"}},
        {EnginePreference::automatic, Reason::deviceNotEligible, Status{false, unavailable}},
        {EnginePreference::appleIntelligence, Reason::modelNotReady, Status{false, unavailable}},
        {EnginePreference::automatic, Reason::other, Status{false, unavailable}},
    };
    // For example, the automatic engine with the reason modelNotReady or other gives {false,
    // unavailable}; the reason itself doesn't reach the text.
    for (const auto& c : cases)
        EXPECT_EQ(SettingsPresenter::modelStatus(c.engine, LanguageModel::Availability{c.reason}), c.status);
}

TEST(SettingsPresenter, StoredValuesOfTheWrongTypeReadAsDefaultsAndAreRewritten)
{
    SettingsFixture f;
    // Covers two kinds of bad value: a wrong type, such as text or a number for a switch, and text
    // that names no known choice, such as "gpt-9" or "sepia". Neither the text "false" nor the
    // number 0 may count as off, so every switch below still reads as on.
    f.settings->setString(LibraryStore::autoSyncKey, "yes");
    f.settings->setString(LibraryStore::engineKey, "gpt-9");
    f.settings->setInteger(LibraryStore::granularityKey, 3);
    f.settings->setString(FaviconLoader::enabledKey, "false");
    f.settings->setInteger(SettingsPresenter::showMenuBarExtraKey, 0);
    f.settings->setString(Appearance::key, "sepia");
    f.settings->setString(GlobalHotKey::enabledKey, "off");
    // A window made over these values.
    SettingsPresenter::Dependencies dependencies;
    dependencies.store = f.store.get();
    // Reading settings needs nothing but the store, so the other dependencies stay empty. Setters
    // and actions may need them, which is why the fixture's presenter is used for the writing
    // below.
    const SettingsPresenter presenter(dependencies);
    EXPECT_TRUE(presenter.autoSync());
    EXPECT_EQ(presenter.engine(), EnginePreference::automatic);
    EXPECT_EQ(presenter.granularity(), Granularity::balanced);
    EXPECT_TRUE(presenter.fetchIcons());
    EXPECT_TRUE(presenter.showMenuBarExtra());
    EXPECT_EQ(presenter.appearance(), AppearanceChoice::system);
    EXPECT_TRUE(presenter.hotKeyOn());

    QList<QString> written;
    QObject::connect(f.presenter.get(), &SettingsPresenter::settingChanged,
                     [&written](const QString& key) { written << key; });
    // Each value differs from the default just read, so the stored results can't be mistaken for
    // defaults.
    f.presenter->setAutoSync(false);
    f.presenter->setEngine(EnginePreference::builtIn);
    f.presenter->setGranularity(Granularity::more);
    f.presenter->setFetchIcons(false);
    f.presenter->setShowMenuBarExtra(false);
    f.presenter->setHotKeyOn(false);
    // The setters replace the bad entries with values of the right type: booleans for the switches
    // and names for the choices.
    EXPECT_EQ(f.settings->boolean(LibraryStore::autoSyncKey), false);
    EXPECT_EQ(f.settings->string(LibraryStore::engineKey), "builtIn");
    EXPECT_EQ(f.settings->string(LibraryStore::granularityKey), "more");
    EXPECT_EQ(f.settings->boolean(FaviconLoader::enabledKey), false);
    EXPECT_EQ(f.settings->boolean(SettingsPresenter::showMenuBarExtraKey), false);
    EXPECT_EQ(f.settings->boolean(GlobalHotKey::enabledKey), false);
    // Six settings were changed, but only the one for the hot key may apply it again.
    EXPECT_EQ(f.hotKeyApplied, 1);
    // One signal for each setter, in the order of the calls, carrying the key under which the
    // value is stored.
    EXPECT_EQ(written, (QList<QString>{"autoSync", "engine", "granularity", "fetchIcons", "showMenuBarExtra",
                                       "globalHotKey"}));
    EXPECT_EQ(f.store->enginePreference(), EnginePreference::builtIn); // the store reads what was written
    EXPECT_FALSE(f.store->autoSync());
}

TEST(SettingsPresenter, ARefusedLoginItemSnapsBackWithItsNoteUntilAChangeWorks)
{
    // The autostart folder is taken by a file: no one, not even root, can make the folder.
    TempFolder home;
    home.write("autostart", "in the way");
    SettingsFixture f(std::make_shared<LoginItem>(home.file("autostart"), "/usr/bin/tidewell"));
    EXPECT_FALSE(f.presenter->launchAtLogin());
    EXPECT_EQ(f.presenter->loginNote().text, "Keeps the tray search and Ctrl+Alt+B ready after you restart.");
    EXPECT_FALSE(f.presenter->loginNote().isError);

    // A refusal doesn't throw or return anything to the caller. It shows in the switch that stays
    // off and in the error the presenter keeps.
    f.presenter->setLaunchAtLogin(true);
    EXPECT_FALSE(f.presenter->launchAtLogin());
    // Stops the test here if no error was kept, since the checks on the note would then say
    // nothing.
    ASSERT_TRUE(f.presenter->loginItemError().has_value());
    EXPECT_TRUE(f.presenter->loginNote().isError);
    EXPECT_TRUE(f.presenter->loginNote().text.startsWith("The system didn't allow it: "));
    // Longer than the fixed opening, so a reason must follow it.
    EXPECT_GT(f.presenter->loginNote().text.size(), QString("The system didn't allow it: ").size());

    f.presenter->setLaunchAtLogin(true); // refused again: the note stays
    EXPECT_TRUE(f.presenter->loginNote().isError);
    f.presenter->setLaunchAtLogin(false); // works (nothing to remove): the note goes
    EXPECT_FALSE(f.presenter->launchAtLogin());
    EXPECT_FALSE(f.presenter->loginNote().isError);
    EXPECT_EQ(f.presenter->loginItemError(), std::nullopt);
}

TEST(SettingsPresenter, TheLoginItemFollowsTheSwitch)
{
    SettingsFixture f;
    f.presenter->setLaunchAtLogin(true);
    EXPECT_TRUE(f.presenter->launchAtLogin());
    // Looks at the disk as well as at the presenter: the entry has to appear with the switch and
    // be gone again after it is turned off.
    EXPECT_TRUE(f.folder.exists("autostart/tidewell.desktop"));
    EXPECT_FALSE(f.presenter->loginItemError().has_value());
    f.presenter->setLaunchAtLogin(false);
    EXPECT_FALSE(f.presenter->launchAtLogin());
    EXPECT_FALSE(f.folder.exists("autostart/tidewell.desktop"));
}

TEST(SettingsPresenter, LibraryCountsAndTheDeletedRow)
{
    // Fixes the comma as the thousands separator, whatever the machine's language. The default
    // locale belongs to the whole process, so the last line puts the system's back.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    SettingsFixture f;
    f.fillLibrary();
    EXPECT_EQ(f.presenter->bookmarkCount(), "8");
    EXPECT_EQ(f.presenter->duplicateCount(), "1"); // one bookmark from two browsers
    // With no deleted keys there is no title at all, not one with a zero. The window hides its row
    // in that case.
    EXPECT_EQ(f.presenter->bringBackTitle(), std::nullopt);

    int changes = 0;
    QObject::connect(f.presenter.get(), &SettingsPresenter::changed, [&changes] { ++changes; });
    QSet<QString> keys;
    // The number in each address keeps the keys distinct, so the set really holds 1234 entries,
    // enough to need a separator.
    for (int i = 0; i < 1234; ++i)
        keys.insert(QStringLiteral("https://example.org/%1").arg(i));
    f.store->setDeletedKeys(keys);
    EXPECT_EQ(f.presenter->bringBackTitle(), "Bring Back 1,234");
    EXPECT_EQ(SettingsPresenter::count(12345678), "12,345,678");
    f.store->setDeletedKeys({"https://a.org", "https://b.org", "https://c.org"});
    EXPECT_EQ(f.presenter->bringBackTitle(), "Bring Back 3");
    f.store->setDeletedKeys({});
    EXPECT_EQ(f.presenter->bringBackTitle(), std::nullopt);
    // One change for each of the three calls to setDeletedKeys, including the one that empties the
    // set.
    EXPECT_EQ(changes, 3);
    QLocale::setDefault(QLocale::system());
}

TEST(SettingsPresenter, EraseAsksFirstAndTheOtherActions)
{
    SettingsFixture f;
    f.fillLibrary();
    // The prompter answers no: the question must be asked, and the library must keep its eight
    // bookmarks.
    f.prompter.answer = false;
    f.presenter->eraseLibrary();
    ASSERT_EQ(f.prompter.asked.size(), 1);
    EXPECT_EQ(f.prompter.asked[0].title, "Erase your Tidewell library?");
    EXPECT_EQ(f.prompter.asked[0].message,
              "This removes bookmarks from Tidewell only. Your browsers' bookmarks are never touched.");
    EXPECT_EQ(f.prompter.asked[0].action, "Erase Library");
    EXPECT_TRUE(f.prompter.asked[0].destructive);
    EXPECT_EQ(f.store->bookmarks().size(), 8);
    // The same call with a yes has to empty the categories along with the bookmarks.
    f.prompter.answer = true;
    f.presenter->eraseLibrary();
    EXPECT_TRUE(f.store->bookmarks().isEmpty());
    EXPECT_TRUE(f.store->categories().isEmpty());

    f.presenter->showLibraryFolder();
    // Comparing with a list of one also proves that the folder was opened only once.
    EXPECT_EQ(f.workspace->openedFolders, QStringList{f.store->persistence().directory()});
    f.presenter->clearIconCache();
    EXPECT_EQ(f.iconCachesCleared, 1);
    f.presenter->setAppearance(AppearanceChoice::dark);
    EXPECT_EQ(Appearance::current(*f.settings), AppearanceChoice::dark);
    f.presenter->setAppearance(AppearanceChoice::light);
}

TEST(SettingsWindow, ClickThroughTheTabs)
{
    SettingsFixture f;
    f.fillLibrary();
    // Makes the model unavailable, so the status row has the unavailable text to show.
    f.model->current = {Reason::other};
    SettingsWindow window(*f.presenter);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.size(), QSize(500, 400));
    EXPECT_EQ(window.tabs()->currentIndex(), 0);
    EXPECT_EQ(window.tabs()->count(), 4);

    // General: the model row goes with the built-in engine and comes back.
    EXPECT_TRUE(window.modelStatusRow()->isVisibleTo(&window));
    EXPECT_EQ(window.modelStatusLabel()->text(), PlatformWording::modelUnavailable());
    // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex, so
    // the test emits it itself. Index 2 is the built-in engine and index 0 the automatic one, in
    // the order of engineChoices.
    window.enginePicker()->setCurrentIndex(2);
    emit window.enginePicker()->activated(2);
    EXPECT_FALSE(window.modelStatusRow()->isVisibleTo(&window));
    EXPECT_EQ(f.settings->string(LibraryStore::engineKey), "builtIn");
    window.enginePicker()->setCurrentIndex(0);
    emit window.enginePicker()->activated(0);
    EXPECT_TRUE(window.modelStatusRow()->isVisibleTo(&window));
    EXPECT_EQ(window.granularityPicker()->currentText(), "Balanced (8-12)");
    EXPECT_EQ(window.versionLabel()->text(), "1.4.2");
    // Sync starts switched on, so one click must store false.
    QTest::mouseClick(window.autoSyncSwitch(), Qt::LeftButton);
    EXPECT_EQ(f.settings->boolean(LibraryStore::autoSyncKey), false);

    // Shortcuts.
    window.tabs()->setCurrentIndex(1);
    EXPECT_TRUE(window.hotKeySwitch()->isChecked());
    QTest::mouseClick(window.hotKeySwitch(), Qt::LeftButton);
    // The click must reach the callback once; a second call would mean that updating the switch
    // triggers the setter again.
    EXPECT_EQ(f.hotKeyApplied, 1);
    EXPECT_FALSE(window.hotKeySwitch()->isChecked());
    // The fixture's autostart path is free, so the login item can be written and the switch stays
    // on.
    QTest::mouseClick(window.loginSwitch(), Qt::LeftButton);
    EXPECT_TRUE(window.loginSwitch()->isChecked());
    QTest::mouseClick(window.trayIconSwitch(), Qt::LeftButton);
    EXPECT_EQ(f.settings->boolean(SettingsPresenter::showMenuBarExtraKey), false);

    // Privacy.
    window.tabs()->setCurrentIndex(2);
    QTest::mouseClick(window.iconsSwitch(), Qt::LeftButton);
    EXPECT_EQ(f.settings->boolean(FaviconLoader::enabledKey), false);
    QTest::mouseClick(window.clearIconsButton(), Qt::LeftButton);
    EXPECT_EQ(f.iconCachesCleared, 1);

    // Library.
    window.tabs()->setCurrentIndex(3);
    EXPECT_EQ(window.bookmarkCountLabel()->text(), "8");
    // The library tab has to be current before this check: pages of other tabs are hidden, and the
    // row would then count as hidden whatever its own state.
    EXPECT_FALSE(window.deletedRow()->isVisibleTo(&window));
    // Changes the store while the window is open; the row must appear without the window being
    // made or shown again.
    f.store->setDeletedKeys({"https://a.org", "https://b.org"});
    EXPECT_TRUE(window.deletedRow()->isVisibleTo(&window));
    EXPECT_EQ(window.bringBackButton()->text(), "Bring Back 2");
    EXPECT_EQ(window.showFolderButton()->text(), "Show Library Folder");
    QTest::mouseClick(window.showFolderButton(), Qt::LeftButton);
    EXPECT_EQ(f.workspace->openedFolders.size(), 1);
    // With a no from the prompter, the click still asks its question, and the count below must
    // stay at eight.
    f.prompter.answer = false;
    QTest::mouseClick(window.eraseButton(), Qt::LeftButton);
    EXPECT_EQ(f.prompter.asked.size(), 1);
    EXPECT_EQ(window.bookmarkCountLabel()->text(), "8");
}

TEST(SettingsWindow, ARefusedLoginSwitchSnapsBackWithAnOrangeNote)
{
    TempFolder home;
    // A file in place of the folder makes the login item fail, as in the presenter's own test.
    home.write("autostart", "in the way");
    SettingsFixture f(std::make_shared<LoginItem>(home.file("autostart"), "/usr/bin/tidewell"));
    SettingsWindow window(*f.presenter);
    window.show();
    window.tabs()->setCurrentIndex(1);
    // The click turns the switch on by itself, so after the refusal the window has to set it back
    // to the presenter's value.
    QTest::mouseClick(window.loginSwitch(), Qt::LeftButton);
    EXPECT_FALSE(window.loginSwitch()->isChecked());
    EXPECT_TRUE(window.loginNote()->text().startsWith("The system didn't allow it: "));
}

TEST(SettingsPresenter, TheModelIsAnOnDeviceModelThatSaysWhenItIsMissing)
{
    SettingsFixture f;
    using Choices = QList<std::pair<EnginePreference, QString>>;
    // Set after the presenter was built: the labels must follow the model's present state, not the
    // one at construction.
    f.model->current = {Reason::deviceNotEligible};
    // The order is that of the picker's entries, which other tests choose by index. Only the
    // model's entry carries the note that it is unavailable; the row label below stays the same in
    // both states.
    EXPECT_EQ(f.presenter->engineChoices(),
              (Choices{{EnginePreference::automatic, "Automatic"},
                       {EnginePreference::appleIntelligence, "On-device model (unavailable)"},
                       {EnginePreference::builtIn, "Built-in rules"}}));
    EXPECT_EQ(f.presenter->modelRowLabel(), "On-device model");
    f.model->current = {}; // a model that answers
    EXPECT_EQ(f.presenter->engineChoices().at(1).second, "On-device model");
    EXPECT_EQ(f.presenter->modelRowLabel(), "On-device model");
}

TEST(SettingsWindow, NamesNothingThisSystemLacks)
{
    SettingsFixture f;
    f.fillLibrary();
    // One deleted key brings up the row for bringing bookmarks back, and the unavailable model
    // adds its own wording, so these texts are checked too.
    f.store->setDeletedKeys({"https://a.org"});
    f.model->current = {Reason::other};
    SettingsWindow window(*f.presenter);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(namingAnotherSystem(shownTexts(&window)), QStringList());
    EXPECT_EQ(window.enginePicker()->itemText(1), "On-device model (unavailable)");
    EXPECT_EQ(window.modelStatusTitle()->text(), "On-device model");

    // The model comes: the picker says so when the window shows again.
    f.model->current = {};
    // The change of the fake model's state is a plain assignment that announces nothing. Hiding
    // and showing the window is what makes it read the availability again.
    window.hide();
    window.show();
    EXPECT_EQ(window.enginePicker()->itemText(1), "On-device model");
    EXPECT_EQ(window.modelStatusLabel()->text(), "Ready");
}

TEST(SettingsWindow, TheShortcutsTabShowsAKeyboard)
{
    SettingsFixture f;
    SettingsWindow window(*f.presenter);
    // The expected icons are drawn in the window's own text colour, since a different ink would
    // make the same symbol unequal.
    const QColor ink = window.palette().color(QPalette::WindowText);
    // QIcon has no comparison, so both icons are rendered at 16 by 16 and compared pixel by pixel.
    const auto drawn = [](const QIcon& icon) { return icon.pixmap(16, 16).toImage(); };
    EXPECT_EQ(drawn(window.tabs()->tabIcon(1)), drawn(SymbolFont::icon("keyboard", ink, 16)));
    // Guards the check above: if the two symbols drew alike, for instance both as an empty
    // picture, equality with the keyboard would prove nothing.
    EXPECT_NE(drawn(window.tabs()->tabIcon(1)), drawn(SymbolFont::icon("command", ink, 16)));
}
