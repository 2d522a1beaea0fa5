#include "platform/core/Settings.h"
#include "platform/testing/FakeLanguageModel.h"
#include "platform/testing/ScriptedPrompter.h"
#include "store/LibraryFile.h"
#include "store/Persistence.h"
#include "support/FakeHome.h"
#include "ui/LibraryWindow.h"
#include "ui/app/AboutDialog.h"
#include "ui/app/FileActions.h"
#include "ui/app/LibraryCommands.h"
#include "ui/library/CategorySheets.h"
#include "ui/library/LibraryView.h"
#include "ui/search/QuickOpenPalette.h"
#include "ui/sheets/ImportSheet.h"
#include "ui/sheets/InsightsSheet.h"
#include "ui/views/BookmarkCollectionView.h"
#include "ui/views/BookmarkGridView.h"

#include "ViewFixture.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;
using CommandState::Command;

namespace {

// The main window over a loaded store with the fixture's library, its questions answered by a script.
struct Menus : ViewFixture {
    std::shared_ptr<ScriptedPrompter> prompter = std::make_shared<ScriptedPrompter>();
    std::unique_ptr<LibraryWindow> window;
    QStringList windowsRequested;
    int quits = 0;

    Menus() : ViewFixture(true)
    {
        fillLibrary();
        window = std::make_unique<LibraryWindow>(
            *store, std::shared_ptr<FilePanels>(&panels, [](FilePanels*) {}), prompter);
        window->endApplication = [this] { ++quits; };
        QObject::connect(window.get(), &LibraryWindow::windowRequested,
                         [this](const QString& identifier) { windowsRequested.append(identifier); });
        window->resize(1180, 760);
        window->show();
        QApplication::setActiveWindow(window.get());
        QApplication::processEvents();
    }
    ~Menus() { finish(); }

    QAction* action(Command command) const { return window->commands()->action(command); }
    bool enabled(Command command) const { return action(command)->isEnabled(); }
    // Lets runs the commands started end, so nothing outlives the test.
    bool finish() const
    {
        return runUntil(
            [this] { return !store->isOrganizing() && !store->isCheckingLinks() && !store->isImporting(); });
    }
    bool hasAddress(const QString& address) const
    {
        return std::any_of(
            store->bookmarks().cbegin(), store->bookmarks().cend(),
            [&](const Bookmark& bookmark) { return bookmark.url.absoluteString() == address; });
    }
};

TEST(LibraryCommands, MenusHoldTheirCommandsInOrder)
{
    Menus m;
    QStringList menus;
    for (QAction* menu : m.window->menuBar()->actions())
        menus.append(menu->text());
    EXPECT_EQ(menus, QStringList({"&File", "&Edit", "&View", "&Library", "&Help"}));
    const auto titles = [&](CommandState::Menu which) {
        QStringList result;
        for (QAction* action : m.window->commands()->menu(which)->actions())
            result.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        return result;
    };
    // Each with its access key.
    EXPECT_EQ(titles(CommandState::Menu::file),
              QStringList({"&Import from Browsers…", "Add &Link from Clipboard", "Import Bookmarks &File…",
                           "-", "&Export Organized Bookmarks…", "-", "&Quit"}));
    EXPECT_EQ(titles(CommandState::Menu::edit),
              QStringList({"&Undo", "&Redo", "-", "&Find…", "-", "&Settings…"}));
    EXPECT_EQ(titles(CommandState::Menu::view), QStringList({"as &Grid", "as &List", "&Sort By", "-"}));
    EXPECT_EQ(titles(CommandState::Menu::library),
              QStringList({"Re-&organize Everything…", "&Sort New Bookmarks", "&Restore Previous Arrangement",
                           "&Check for Broken Links", "&New Category…", "&Tags…", "-", "Library &Insights",
                           "&Quick Open…"}));
    EXPECT_EQ(titles(CommandState::Menu::help),
              QStringList({"&Tidewell Tips", "Send &Feedback…", "-", "&About Tidewell"}));
    EXPECT_EQ(m.action(Command::quit)->menuRole(), QAction::QuitRole);
    EXPECT_EQ(m.action(Command::settings)->menuRole(), QAction::PreferencesRole);
    EXPECT_EQ(m.action(Command::about)->menuRole(), QAction::AboutRole);
}

TEST(LibraryCommands, EnablingAndTitlesFollowTheStoreLive)
{
    Menus m;
    EXPECT_TRUE(m.enabled(Command::find));
    EXPECT_FALSE(m.enabled(Command::tags));
    EXPECT_FALSE(m.enabled(Command::restorePreviousArrangement));
    m.store->setSelectedBookmarks({m.at(0).id});
    EXPECT_TRUE(m.enabled(Command::tags));
    m.store->setSelectedBookmarks({});
    m.store->setKeyboardFocus(m.at(1).id);
    EXPECT_TRUE(m.enabled(Command::tags));

    m.store->setPreviousArrangement(Arrangement{});
    EXPECT_TRUE(m.enabled(Command::restorePreviousArrangement));
    m.store->organizeRunState().setOrganizing(true);
    EXPECT_FALSE(m.enabled(Command::organize));
    EXPECT_FALSE(m.enabled(Command::restorePreviousArrangement));
    EXPECT_TRUE(m.enabled(Command::checkForBrokenLinks));
    m.store->organizeRunState().setOrganizing(false);
    m.store->linkCheckRuns().setCheckingLinks(true);
    EXPECT_FALSE(m.enabled(Command::checkForBrokenLinks));
    m.store->linkCheckRuns().setCheckingLinks(false);

    // Deleting every category brings "Organize" back; emptying the library turns its commands off.
    EXPECT_EQ(m.action(Command::organize)->text(), QStringLiteral("Re-&organize Everything…"));
    m.store->setCategories({});
    EXPECT_EQ(m.action(Command::organize)->text(), QStringLiteral("&Organize"));
    m.store->setBookmarks({});
    for (Command command : {Command::find, Command::exportOrganizedBookmarks, Command::organize,
                            Command::checkForBrokenLinks, Command::libraryInsights, Command::quickOpen})
        EXPECT_FALSE(m.enabled(command)) << CommandState::entry(command).title.toStdString();
    EXPECT_TRUE(m.enabled(Command::restorePreviousArrangement));
    EXPECT_TRUE(m.enabled(Command::newCategory));
}

TEST(LibraryCommands, EachCommandDoesWhatItsEntrySays)
{
    struct Case {
        Command command;
        std::function<void(Menus&)> prepare;
        std::function<bool(Menus&)> done;
    };
    // The store asks for the sheet, and the window shows it.
    const auto sheet = [](LibraryStore::PresentedSheet which, auto* shown) {
        return [which](Menus& m) {
            using Shown = std::remove_pointer_t<decltype(shown)>;
            const auto* dialog = m.window->findChild<Shown*>();
            return m.store->presentedSheet() == which && dialog && dialog->isVisible();
        };
    };
    const auto requested = [](const char* identifier) {
        return [identifier](Menus& m) {
            return m.windowsRequested == QStringList{QString::fromLatin1(identifier)};
        };
    };
    const QString imported = QStringLiteral("https://imported.example.org/");
    const QString clipped = QStringLiteral("https://clipboard.example.org/");
    const QList<Case> cases{
        {Command::importFromBrowsers,
         {},
         sheet(LibraryStore::PresentedSheet::importSources, static_cast<ImportSheet*>(nullptr))},
        {Command::addLinkFromClipboard, [&](Menus& m) { m.pasteboard->setString(clipped); },
         [&](Menus& m) { return m.hasAddress(clipped); }},
        {Command::importBookmarksFile,
         [&](Menus& m) {
             m.folder.write(QStringLiteral("in.html"), FakeHome::bookmarkHTML({{"Imported", imported}}));
             m.panels.filesToOpen = {m.folder.file(QStringLiteral("in.html"))};
         },
         [&](Menus& m) { return m.hasAddress(imported); }},
        {Command::exportOrganizedBookmarks,
         [](Menus& m) { m.panels.saveLocation = m.folder.file(QStringLiteral("out.html")); },
         [](Menus& m) {
             return QFile(m.folder.file(QStringLiteral("out.html"))).size() > 0 &&
                    m.workspace->revealed == QStringList{m.folder.file(QStringLiteral("out.html"))};
         }},
        {Command::quit, {}, [](Menus& m) { return m.quits == 1 && m.window->isQuitting(); }},
        {Command::find,
         {},
         [](Menus& m) {
             return m.store->searchFocusRequests() == 1 && m.window->libraryView()->searchField()->hasFocus();
         }},
        {Command::settings, {}, requested("settings")},
        {Command::asList,
         {},
         [](Menus& m) {
             return m.window->pane()->viewMode() == ViewMode::list &&
                    m.settings->string(ViewModes::key) == "list";
         }},
        {Command::asGrid, [](Menus& m) { m.window->pane()->setViewMode(ViewMode::list); },
         [](Menus& m) {
             return m.window->pane()->viewMode() == ViewMode::grid &&
                    m.settings->string(ViewModes::key) == "grid";
         }},
        // Categories exist: the question comes first, and a "Cancel" leaves the library as it is.
        {Command::organize, [](Menus& m) { m.prompter->answer = false; },
         [](Menus& m) {
             return m.prompter->asked.size() == 1 && m.prompter->asked[0].action == "Re-organize" &&
                    m.prompter->asked[0].actionIsDefault && !m.store->isOrganizing();
         }},
        {Command::sortNewBookmarks, {}, [](Menus& m) { return m.store->unsortedCount() == 0; }},
        {Command::restorePreviousArrangement,
         [](Menus& m) {
             Arrangement before;
             before.categories = {
                 ViewFixture::category(QStringLiteral("Earlier"), QStringLiteral("folder"), 1)};
             m.store->setPreviousArrangement(before);
         },
         [](Menus& m) {
             return m.store->categories().size() == 1 && m.store->categories()[0].name == "Earlier";
         }},
        {Command::checkForBrokenLinks,
         {},
         [](Menus& m) {
             return !m.store->isCheckingLinks() &&
                    std::all_of(m.store->bookmarks().cbegin(), m.store->bookmarks().cend(),
                                [](const Bookmark& b) { return b.linkCheck && !b.linkCheck->broken; });
         }},
        {Command::newCategory,
         {},
         [](Menus& m) {
             return m.store->presentedSheet() == LibraryStore::PresentedSheet::newCategory &&
                    m.window->findChild<NewCategorySheet*>() != nullptr;
         }},
        {Command::tags, [](Menus& m) { m.store->setKeyboardFocus(m.at(2).id); },
         [](Menus& m) {
             return m.store->presentedSheet() == LibraryStore::PresentedSheet::tags &&
                    m.store->tagEditorTargets() == QSet<QUuid>{m.at(2).id};
         }},
        {Command::libraryInsights,
         {},
         sheet(LibraryStore::PresentedSheet::insights, static_cast<InsightsSheet*>(nullptr))},
        {Command::quickOpen,
         {},
         [](Menus& m) {
             const auto* palette = m.window->findChild<QuickOpenPalette*>();
             return m.store->isQuickOpenPresented() && palette && palette->isVisible();
         }},
        {Command::tips, {}, requested("tips")},
        {Command::sendFeedback, {}, requested("feedback")},
        {Command::about,
         {},
         [](Menus& m) {
             const auto* about = m.window->findChild<AboutDialog*>();
             if (!about || !about->isVisible())
                 return false;
             QStringList texts;
             for (const QLabel* label : about->findChildren<QLabel*>())
                 texts.append(label->text());
             return texts.contains("Tidewell") && texts.contains(AboutDialog::versionText());
         }},
    };
    QSet<Command> covered;
    for (const Case& c : cases) {
        Menus m;
        // The library's sorter files a bookmark without a category.
        Bookmark waiting = ViewFixture::bookmark(QStringLiteral("https://docs.python.org/3/"),
                                                 QStringLiteral("Python docs"));
        QList<Bookmark> list = m.store->bookmarks();
        list.append(waiting);
        m.store->setBookmarks(list);
        if (c.prepare)
            c.prepare(m);
        QAction* action = m.action(c.command);
        ASSERT_TRUE(action->isEnabled()) << action->text().toStdString();
        action->trigger();
        EXPECT_TRUE(runUntil([&] { return c.done(m); })) << action->text().toStdString();
        EXPECT_TRUE(m.finish());
        covered.insert(c.command);
    }
    EXPECT_EQ(covered.size(), CommandState::entries().size());
}

TEST(LibraryCommands, SortByChecksTheOrderAndSetsIt)
{
    Menus m;
    const QList<QAction*>& orders = m.window->commands()->sortActions();
    ASSERT_EQ(orders.size(), 5);
    EXPECT_EQ(orders[1]->text(), QStringLiteral("&Name"));
    EXPECT_TRUE(orders[0]->isChecked());
    orders[1]->trigger();
    EXPECT_EQ(m.store->sortOrder(), SortOrder::name);
    EXPECT_EQ(m.settings->string(LibraryStore::sortOrderKey), std::optional<QString>("name"));
    m.store->setSortOrder(SortOrder::site);
    EXPECT_TRUE(orders[4]->isChecked());
    EXPECT_FALSE(orders[1]->isChecked());
}

TEST(LibraryCommands, ShortcutsReachTheCommandsFromTheSearchFieldAndTheGrid)
{
    Menus m;
    QLineEdit* search = m.window->libraryView()->searchField();
    QWidget* grid = m.window->pane()->grid();
    for (QWidget* focus : {static_cast<QWidget*>(search), grid}) {
        m.store->setQuickOpenPresented(false);
        m.store->setPresentedSheet(std::nullopt);
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_K, Qt::ControlModifier);
        EXPECT_TRUE(m.store->isQuickOpenPresented());
        // The palette goes, and the window has the keys again.
        m.store->setQuickOpenPresented(false);
        QApplication::processEvents();
        QApplication::setActiveWindow(m.window.get());
        focus->setFocus();
        // Ctrl+E is "end of line" in some desktops' text fields; here it exports.
        m.panels.saveLocation.reset();
        const qsizetype asked = m.panels.suggestedNames.size();
        QTest::keyClick(focus, Qt::Key_E, Qt::ControlModifier);
        EXPECT_EQ(m.panels.suggestedNames.size(), asked + 1);
        QTest::keyClick(focus, Qt::Key_2, Qt::ControlModifier);
        EXPECT_EQ(m.window->pane()->viewMode(), ViewMode::list);
        QTest::keyClick(focus, Qt::Key_1, Qt::ControlModifier);
        EXPECT_EQ(m.window->pane()->viewMode(), ViewMode::grid);
        const qint64 requests = m.store->searchFocusRequests();
        QTest::keyClick(focus, Qt::Key_F, Qt::ControlModifier);
        EXPECT_EQ(m.store->searchFocusRequests(), requests + 1);
        EXPECT_TRUE(search->hasFocus());
    }
}

TEST(LibraryCommands, TextKeysInTheSearchFieldEditTheText)
{
    Menus m;
    QLineEdit* search = m.window->libraryView()->searchField();
    search->setFocus();
    m.store->setSelectedBookmarks({m.at(0).id});
    m.store->setKeyboardFocus(m.at(0).id);
    const qsizetype count = m.store->bookmarks().size();
    QTest::keyClicks(search, QStringLiteral("tidex"));
    QTest::keyClick(search, Qt::Key_Backspace);
    EXPECT_EQ(search->text(), QStringLiteral("tide"));
    QTest::keyClick(search, Qt::Key_Home);
    QTest::keyClick(search, Qt::Key_Delete);
    EXPECT_EQ(search->text(), QStringLiteral("ide"));
    EXPECT_EQ(m.store->searchText(), QStringLiteral("ide"));
    EXPECT_EQ(m.store->bookmarks().size(), count);
    EXPECT_TRUE(search->hasFocus());
}

TEST(LibraryCommands, ClosingTheWindowQuitsUnlessTheTrayKeepsTheApplication)
{
    Menus m;
    bool trayShown = true;
    m.window->keepsRunningWhenClosed = [&trayShown] { return trayShown; };
    EXPECT_FALSE(m.window->close());
    EXPECT_FALSE(m.window->isVisible());
    EXPECT_EQ(m.quits, 0);

    m.window->show();
    trayShown = false;
    // A change still waiting in its delay reaches the file when the window's close ends the application.
    m.store->toggleFavorite(m.at(0).id);
    const bool favourite = m.at(0).isFavorite;
    EXPECT_TRUE(m.window->close());
    EXPECT_EQ(m.quits, 1);
    const std::optional<LibrarySnapshot> written =
        LibraryFile::decode(m.folder.read(Persistence::libraryFileName));
    ASSERT_TRUE(written.has_value());
    ASSERT_FALSE(written->bookmarks.isEmpty());
    EXPECT_EQ(written->bookmarks[0].isFavorite, favourite);
}

} // namespace

TEST(LibraryCommands, TheReorganizeQuestionTimesTheEngineThatWillRun)
{
    auto model = std::make_shared<FakeLanguageModel>();
    ViewFixture f(false,
                  [&model](ViewFixture& fixture) { fixture.organizeRuns = OrganizeRuns::standard(model); });
    f.fillLibrary(); // categories: the question comes first
    ScriptedPrompter prompter;
    prompter.answer = false;
    const auto asked = [&] {
        FileActions::organize(*f.store, prompter);
        return prompter.asked.isEmpty() ? QString() : prompter.asked.takeLast().message;
    };

    model->current = {LanguageModel::UnavailableReason::other}; // the rules sort
    EXPECT_FALSE(asked().contains("minute"));
    model->current = {}; // the model sorts, at its own pace
    EXPECT_TRUE(asked().contains("which takes about 1 minute."));
    f.settings->setString(LibraryStore::engineKey, "builtIn"); // the rules sort, whatever the model
    EXPECT_FALSE(asked().contains("minute"));
    EXPECT_FALSE(f.store->isOrganizing());
}
