/*
 * Checks the library window's menu commands from the outside: a test puts the store, the focus or
 * a clipboard into some state, triggers a QAction or sends a key, and reads the outcome from the
 * store, the settings, a clipboard, a file or a child dialog. File panels, the pasteboard and the
 * yes-or-no question are answered by fixture objects that are filled in beforehand, so they must
 * be set up before the command is triggered. Many commands finish later through the event loop,
 * which is why results are polled with runUntil or read after processEvents. The tests share no
 * window, but Qt's own clipboard belongs to the whole process and carries over from one window to
 * the next. The last test goes without the menus and calls FileActions directly.
 */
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
#include "ui/library/SidebarModel.h"
#include "ui/library/SidebarView.h"
#include "ui/search/QuickOpenPalette.h"
#include "ui/sheets/ImportSheet.h"
#include "ui/sheets/InsightsSheet.h"
#include "ui/views/BookmarkCollectionView.h"
#include "ui/views/BookmarkGridView.h"
#include "ui/views/BookmarkTableModel.h"
#include "ui/views/BookmarkTableView.h"
#include "ui/views/SelectionBar.h"

#include "MainWindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;
using CommandState::Command;

namespace {

// The main window, the windows it asks for and its ends counted.
struct Menus : MainWindowFixture {
    // Kept in order of arrival. Comparing the whole list with a one-item list also shows that
    // nothing was asked for twice.
    QStringList windowsRequested;
    // A count, not a flag, so that ending twice for one command would show as 2 where 1 is
    // expected.
    int quits = 0;

    // The base fixture is complete before this body runs, so the window is already there to be
    // hooked up.
    Menus()
    {
        // Both the Quit command and a window close that quits arrive here. Counting in place of
        // ending keeps the test process alive.
        window->endApplication = [this] { ++quits; };
        QObject::connect(window.get(), &LibraryWindow::windowRequested,
                         [this](const QString& identifier) { windowsRequested.append(identifier); });
    }
    // Runs before the base fixture's members are destroyed, so the store is still there to be
    // waited for. The result is dropped here; a test that wants it checked calls finish() itself.
    ~Menus() { finish(); }

    // Hands the widget back so that a caller can go on with it. It needs no fixture state, hence
    // static.
    static QWidget* focus(QWidget* widget)
    {
        // Focus takes effect at once only in the active window; in an inactive one Qt just
        // remembers it until the window is activated. So activation has to come first.
        QApplication::setActiveWindow(widget->window());
        widget->setFocus(Qt::OtherFocusReason); // not Tab, which focuses a card too
        // Lets queued reactions to the focus change run before the caller looks at the result.
        QApplication::processEvents();
        return widget;
    }
    // Follows the order of visibleBookmarks(), so an index here means the same bookmark there. The
    // ids are copied out, so the list stays as it was while a test changes the library.
    QList<QUuid> shownIds() const
    {
        QList<QUuid> ids;
        for (const Bookmark& bookmark : store->visibleBookmarks())
            ids.append(bookmark.id);
        return ids;
    }
    // The search field with `text`, all of it selected.
    QLineEdit* searchHolding(const QString& text) const
    {
        // The order counts: setText() drops any selection, so selectAll() has to follow it.
        focus(search());
        search()->setText(text);
        search()->selectAll();
        return search();
    }
    // Reads the QAction itself, which the menu entry and the shortcut share: a disabled action
    // ignores its shortcut as well.
    bool enabled(Command command) const { return action(command)->isEnabled(); }
    // Lets runs the commands started end, so nothing outlives the test.
    bool finish() const
    {
        // All three flags must be down at the same moment. The outcome is returned so that a test
        // can assert it.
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
    // Writes a separator as "-", so one list comparison checks the entries, their order and the
    // grouping. It reads one level only and does not open submenus.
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
              QStringList({"&Undo", "&Redo", "-", "Cu&t", "&Copy", "&Paste", "&Delete", "Select &All", "-",
                           "&Find…", "-", "&Settings…"}));
    // The sort orders do not appear, as only the title of their entry is read. The menu ends in a
    // separator, which is therefore part of the expected list.
    EXPECT_EQ(titles(CommandState::Menu::view), QStringList({"as &Grid", "as &List", "&Sort By", "-"}));
    EXPECT_EQ(titles(CommandState::Menu::library),
              QStringList({"Re-&organize Everything…", "&Sort New Bookmarks", "&Restore Previous Arrangement",
                           "&Check for Broken Links", "&New Category…", "R&ename Category…",
                           "&Delete Category", "&Tags…", "-", "Library &Insights", "&Quick Open…"}));
    EXPECT_EQ(titles(CommandState::Menu::help),
              QStringList({"&Tidewell Tips", "Send &Feedback…", "-", "&About Tidewell"}));
    // On macOS, Qt uses these roles to move the three entries into the application menu.
    EXPECT_EQ(m.action(Command::quit)->menuRole(), QAction::QuitRole);
    EXPECT_EQ(m.action(Command::settings)->menuRole(), QAction::PreferencesRole);
    EXPECT_EQ(m.action(Command::about)->menuRole(), QAction::AboutRole);
}

TEST(LibraryCommands, EnablingAndTitlesFollowTheStoreLive)
{
    Menus m;
    EXPECT_TRUE(m.enabled(Command::find));
    // Nothing is selected and no card has the keyboard focus yet, so there is nothing to tag.
    EXPECT_FALSE(m.enabled(Command::tags));
    EXPECT_FALSE(m.enabled(Command::restorePreviousArrangement));
    m.store->setSelectedBookmarks({m.at(0).id});
    EXPECT_TRUE(m.enabled(Command::tags));
    // The selection is emptied before a card gets the focus, so that the next check proves the
    // focused card is enough on its own.
    m.store->setSelectedBookmarks({});
    m.store->setKeyboardFocus(m.at(1).id);
    EXPECT_TRUE(m.enabled(Command::tags));

    // Rename Category… and Delete Category: for the category selected in the sidebar, in the words
    // of the sidebar category's own menu.
    for (Command command : {Command::renameCategory, Command::deleteCategory})
        EXPECT_FALSE(m.enabled(command)) << "All Bookmarks selected";
    m.store->setSelection(SidebarItem::category(m.store->categories().at(1).id));
    for (Command command : {Command::renameCategory, Command::deleteCategory})
        EXPECT_TRUE(m.enabled(command));
    SidebarView* sidebar = m.window->libraryView()->sidebar();
    // The menu is built but not shown, so nothing blocks. The test owns it and deletes it through
    // the unique_ptr.
    std::unique_ptr<QMenu> categoryMenu(
        sidebar->makeContextMenu(sidebar->model()->indexOf(*m.store->selection())));
    ASSERT_TRUE(categoryMenu);
    QStringList categoryEntries;
    for (const QAction* entry : categoryMenu->actions())
        categoryEntries.append(entry->text());
    // The sidebar's entry has no access key: "&Delete Category" without its "&" becomes "Delete
    // Category", and contains() compares whole entries.
    EXPECT_TRUE(categoryEntries.contains(m.action(Command::deleteCategory)->text().remove(QLatin1Char('&'))));
    // Favorites is a sidebar selection too, but not a category, so having something selected is
    // not enough.
    m.store->setSelection(SidebarItem::favorites());
    EXPECT_FALSE(m.enabled(Command::deleteCategory));

    // An empty arrangement will do: the command depends on one being there, not on what it holds.
    m.store->setPreviousArrangement(Arrangement{});
    EXPECT_TRUE(m.enabled(Command::restorePreviousArrangement));
    // Raises the flag alone, without a run, so the states can be read with no timing involved.
    // Organizing blocks itself and the restore, but not the link check.
    m.store->organizeRunState().setOrganizing(true);
    EXPECT_FALSE(m.enabled(Command::organize));
    EXPECT_FALSE(m.enabled(Command::restorePreviousArrangement));
    EXPECT_TRUE(m.enabled(Command::checkForBrokenLinks));
    // Lowered by hand, since there is no run that would end and do it.
    m.store->organizeRunState().setOrganizing(false);
    m.store->linkCheckRuns().setCheckingLinks(true);
    EXPECT_FALSE(m.enabled(Command::checkForBrokenLinks));
    m.store->linkCheckRuns().setCheckingLinks(false);

    // Deleting every category brings "Organize" back; emptying the library turns its commands off.
    EXPECT_EQ(m.action(Command::organize)->text(), QStringLiteral("Re-&organize Everything…"));
    // The same QAction changes its title: with categories it offers to organize again, without
    // them to organize for the first time.
    m.store->setCategories({});
    EXPECT_EQ(m.action(Command::organize)->text(), QStringLiteral("&Organize"));
    m.store->setBookmarks({});
    for (Command command : {Command::find, Command::exportOrganizedBookmarks, Command::organize,
                            Command::checkForBrokenLinks, Command::libraryInsights, Command::quickOpen})
        EXPECT_FALSE(m.enabled(command)) << CommandState::entry(command).title.toStdString();
    // The arrangement stored above outlives the emptied library, so it can still be restored; a
    // new category needs no bookmarks either.
    EXPECT_TRUE(m.enabled(Command::restorePreviousArrangement));
    EXPECT_TRUE(m.enabled(Command::newCategory));
}

TEST(LibraryCommands, EachCommandDoesWhatItsEntrySays)
{
    // One row for each command. The fixture is passed in, not captured, because each row gets a
    // new one.
    struct Case {
        Command command;
        // May be empty, for commands that need nothing set up; the loop tests it before the call.
        std::function<void(Menus&)> prepare;
        // Polled, so it may be false at first and must not change anything itself.
        std::function<bool(Menus&)> done;
    };
    // The store asks for the sheet, and the window shows it.
    const auto sheet = [](LibraryStore::PresentedSheet which, auto* shown) {
        // The second argument is a null pointer that only carries the dialog's type. decltype
        // reads that type without using the value, so the inner lambda needs to capture `which`
        // alone.
        return [which](Menus& m) {
            using Shown = std::remove_pointer_t<decltype(shown)>;
            const auto* dialog = m.window->findChild<Shown*>();
            return m.store->presentedSheet() == which && dialog && dialog->isVisible();
        };
    };
    const auto requested = [](const char* identifier) {
        // Keeps the bare pointer, which is fine for the string literals passed in, as they last as
        // long as the program.
        return [identifier](Menus& m) {
            return m.windowsRequested == QStringList{QString::fromLatin1(identifier)};
        };
    };
    // The rows below capture these two strings by reference, so they must stay alive as long as
    // the list of cases.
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
             // Writes a real file with one bookmark and names it as the panel's answer, so the
             // import goes through reading and parsing without a dialog.
             m.folder.write(QStringLiteral("in.html"), FakeHome::bookmarkHTML({{"Imported", imported}}));
             m.panels.filesToOpen = {m.folder.file(QStringLiteral("in.html"))};
         },
         [&](Menus& m) { return m.hasAddress(imported); }},
        {Command::exportOrganizedBookmarks,
         [](Menus& m) { m.panels.saveLocation = m.folder.file(QStringLiteral("out.html")); },
         [](Menus& m) {
             // QFile::size() is 0 for a file that does not exist, so this covers both a missing
             // and an empty export. The file must also have been revealed exactly once.
             return QFile(m.folder.file(QStringLiteral("out.html"))).size() > 0 &&
                    m.workspace->revealed == QStringList{m.folder.file(QStringLiteral("out.html"))};
         }},
        {Command::quit, {}, [](Menus& m) { return m.quits == 1 && m.window->isQuitting(); }},
        {Command::cut, [](Menus& m) { m.searchHolding(QStringLiteral("tide")); },
         [](Menus& m) {
             // Text from a field goes to Qt's own clipboard, while copied bookmarks go to the
             // fixture's pasteboard. The rows look in the one that fits.
             return m.search()->text().isEmpty() && QGuiApplication::clipboard()->text() == "tide";
         }},
        {Command::copy,
         [](Menus& m) {
             Menus::focus(m.grid());
             m.store->setSelectedBookmarks({m.at(1).id});
         },
         [](Menus& m) {
             // The text is optional, so it is tested before it is searched.
             return m.pasteboard->text && m.pasteboard->text->contains(m.at(1).url.absoluteString());
         }},
        {Command::paste,
         [&](Menus& m) {
             Menus::focus(m.grid());
             m.pasteboard->setString(clipped);
             // Sends the signal that opening the menu would, giving Paste the chance to take in
             // the pasteboard just filled. The loop below insists on an enabled action before it
             // triggers it.
             m.window->commands()->menu(CommandState::Menu::edit)->aboutToShow();
         },
         [&](Menus& m) { return m.hasAddress(clipped); }},
        {Command::deleteSelection,
         [](Menus& m) {
             Menus::focus(m.grid());
             m.store->setSelectedBookmarks({m.at(0).id});
         },
         [](Menus& m) { return !m.hasAddress(QStringLiteral("https://doc.qt.io/qt-6/qwidget.html")); }},
        {Command::selectAll, [](Menus& m) { Menus::focus(m.grid()); },
         [](Menus& m) {
             // Compared as sets, since the order of a selection has no meaning here.
             const QList<QUuid> shown = m.shownIds();
             return m.store->selectedBookmarks() == QSet<QUuid>(shown.cbegin(), shown.cend());
         }},
        {Command::find,
         {},
         [](Menus& m) {
             // Checks both the request counted by the store and its effect, the focus in the
             // field.
             return m.store->searchFocusRequests() == 1 && m.window->libraryView()->searchField()->hasFocus();
         }},
        {Command::settings, {}, requested("settings")},
        {Command::asList,
         {},
         [](Menus& m) {
             // The choice has to reach the pane and also the settings, where it is kept as a word.
             return m.window->pane()->viewMode() == ViewMode::list &&
                    m.settings->string(ViewModes::key) == "list";
         }},
        {Command::asGrid, [](Menus& m) { m.window->pane()->setViewMode(ViewMode::list); },
         [](Menus& m) {
             // The pane was switched to the list beforehand, so finding the grid here is the
             // command's doing.
             return m.window->pane()->viewMode() == ViewMode::grid &&
                    m.settings->string(ViewModes::key) == "grid";
         }},
        // Categories exist: the question comes first, and a "Cancel" leaves the library as it is.
        {Command::organize, [](Menus& m) { m.prompter->answer = false; },
         [](Menus& m) {
             // The size is tested first, so asked[0] is not read while no question has come yet.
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
             // The library's own categories must be gone, leaving just the one from the stored
             // arrangement.
             return m.store->categories().size() == 1 && m.store->categories()[0].name == "Earlier";
         }},
        {Command::checkForBrokenLinks,
         {},
         [](Menus& m) {
             // "Not checking" also holds before a run has begun, so each bookmark must have a
             // result as well, and an unbroken one.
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
        // The sidebar category's own actions: its edit sheet, and deleting at once.
        {Command::renameCategory,
         [](Menus& m) { m.store->setSelection(SidebarItem::category(m.store->categories().at(1).id)); },
         [](Menus& m) {
             const auto* sheet = m.window->findChild<RenameCategorySheet*>();
             // The sheet has to open with the selected category's present name filled in.
             return sheet && sheet->isVisible() &&
                    sheet->nameField()->text() == m.store->categories().at(1).name;
         }},
        {Command::deleteCategory,
         [](Menus& m) { m.store->setSelection(SidebarItem::category(m.store->categories().at(1).id)); },
         [](Menus& m) {
             // The second of the two categories was selected, so the first must be the one that is
             // left.
             return m.store->categories().size() == 1 && m.store->categories()[0].name == "Development";
         }},
        {Command::tags, [](Menus& m) { m.store->setKeyboardFocus(m.at(2).id); },
         [](Menus& m) {
             // Only the keyboard focus was set, so the sheet's single target has to be the focused
             // card.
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
             // Looks for the name and the version among the texts of the dialog's labels, wherever
             // they are laid out.
             return texts.contains("Tidewell") && texts.contains(AboutDialog::versionText());
         }},
    };
    QSet<Command> covered;
    for (const Case& c : cases) {
        // A new window and library for each row, so that a deletion or an open sheet does not
        // reach the next one.
        Menus m;
        // The library's sorter files a bookmark without a category.
        Bookmark waiting = ViewFixture::bookmark(QStringLiteral("https://docs.python.org/3/"),
                                                 QStringLiteral("Python docs"));
        // Without a bookmark waiting to be sorted, the check for Sort New Bookmarks would hold
        // before the command had run. It goes to the end, so the bookmarks before it keep their
        // positions.
        QList<Bookmark> list = m.store->bookmarks();
        list.append(waiting);
        m.store->setBookmarks(list);
        if (c.prepare)
            c.prepare(m);
        QAction* action = m.action(c.command);
        // An ASSERT leaves the whole test, so the rows after a disabled command are not run.
        ASSERT_TRUE(action->isEnabled()) << action->text().toStdString();
        action->trigger();
        // Some commands are done when trigger() returns, others finish later; polling serves both.
        EXPECT_TRUE(runUntil([&] { return c.done(m); })) << action->text().toStdString();
        EXPECT_TRUE(m.finish());
        covered.insert(c.command);
    }
    // The set counts different commands, so a repeated row cannot make up for a missing one. With
    // 27 rows, a 28th entry fails here until it gets a row of its own.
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
    // The order is written to the settings by name, not by its position in the menu.
    EXPECT_EQ(m.settings->string(LibraryStore::sortOrderKey), std::optional<QString>("name"));
    // Now the other way round: a change made in the store must move the check mark, and the old
    // order must lose it.
    m.store->setSortOrder(SortOrder::site);
    EXPECT_TRUE(orders[4]->isChecked());
    EXPECT_FALSE(orders[1]->isChecked());
}

TEST(LibraryCommands, ShortcutsReachTheCommandsFromTheSearchFieldAndTheGrid)
{
    Menus m;
    QLineEdit* search = m.window->libraryView()->searchField();
    QWidget* grid = m.window->pane()->grid();
    // The cast gives both elements one type, which a braced list in a range-based for needs.
    for (QWidget* focus : {static_cast<QWidget*>(search), grid}) {
        // Starts each round without a palette or a sheet, either of which could take the keys.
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
        // With no save location there is no file to look for, so a further suggested name is the
        // sign that the export asked its panel, and asked once.
        const qsizetype asked = m.panels.suggestedNames.size();
        QTest::keyClick(focus, Qt::Key_E, Qt::ControlModifier);
        EXPECT_EQ(m.panels.suggestedNames.size(), asked + 1);
        QTest::keyClick(focus, Qt::Key_2, Qt::ControlModifier);
        EXPECT_EQ(m.window->pane()->viewMode(), ViewMode::list);
        // Going back to the grid comes last, because the second round sends its keys to the grid.
        QTest::keyClick(focus, Qt::Key_1, Qt::ControlModifier);
        EXPECT_EQ(m.window->pane()->viewMode(), ViewMode::grid);
        // The counter runs on through both rounds, so the difference is compared, not the total.
        const qint64 requests = m.store->searchFocusRequests();
        QTest::keyClick(focus, Qt::Key_F, Qt::ControlModifier);
        EXPECT_EQ(m.store->searchFocusRequests(), requests + 1);
        // In the second round the focus was in the grid, so here it must have moved.
        EXPECT_TRUE(search->hasFocus());
    }
}

TEST(LibraryCommands, TextKeysInTheSearchFieldEditTheText)
{
    Menus m;
    QLineEdit* search = m.window->libraryView()->searchField();
    search->setFocus();
    // A selected and focused card is what Delete would remove if the key got past the field.
    m.store->setSelectedBookmarks({m.at(0).id});
    m.store->setKeyboardFocus(m.at(0).id);
    const qsizetype count = m.store->bookmarks().size();
    QTest::keyClicks(search, QStringLiteral("tidex"));
    QTest::keyClick(search, Qt::Key_Backspace);
    EXPECT_EQ(search->text(), QStringLiteral("tide"));
    // With the cursor at the front, Delete takes the "t", so "tide" becomes "ide". Backspace
    // before it removed the "x" at the end.
    QTest::keyClick(search, Qt::Key_Home);
    QTest::keyClick(search, Qt::Key_Delete);
    EXPECT_EQ(search->text(), QStringLiteral("ide"));
    EXPECT_EQ(m.store->searchText(), QStringLiteral("ide"));
    EXPECT_EQ(m.store->bookmarks().size(), count);
    EXPECT_TRUE(search->hasFocus());
}

// Cut, Copy, Paste, Delete and Select All are on where what has focus offers them something, as
// the open Edit menu shows them, and follow focus, text and selection as they change.
TEST(LibraryCommands, TheEditingGroupIsOnWhereFocusOffersItSomething)
{
    using Set = QSet<Command>;
    // The complete group; the rows write their expectation as this set or a part of it.
    const Set group{Command::cut, Command::copy, Command::paste, Command::deleteSelection,
                    Command::selectAll};
    const struct {
        const char* name;
        std::function<void(Menus&)> focus;
        Set expected;
    } cases[] = {
        {"an empty search field", [](Menus& m) { Menus::focus(m.search()); }, {Command::paste}},
        {"the search field with text",
         [](Menus& m) {
             Menus::focus(m.search());
             QTest::keyClicks(m.search(), QStringLiteral("wiki"));
         },
         {Command::paste, Command::selectAll}},
        {"the search field with selected text", [](Menus& m) { m.searchHolding(QStringLiteral("wiki")); },
         group},
        {"a description field with selected text",
         [](Menus& m) {
             // The window is the sheet's parent and deletes it along with itself if it is not
             // closed before. open() returns at once, where exec() would hold up the test.
             auto* sheet = new RenameCategorySheet(*m.store, m.store->categories().first(), m.window.get());
             sheet->setAttribute(Qt::WA_DeleteOnClose);
             sheet->open();
             QPlainTextEdit* field = sheet->summaryField();
             Menus::focus(field);
             field->setPlainText(QStringLiteral("Code and docs"));
             field->selectAll();
         },
         group},
        {"the grid, nothing selected",
         [](Menus& m) { Menus::focus(m.grid()); },
         {Command::paste, Command::selectAll}},
        {"the grid with a card focused",
         [](Menus& m) {
             Menus::focus(m.grid());
             // The focused card alone is enough for Copy and Delete. Cut is the one command taken
             // out, since it is not offered for bookmarks.
             m.store->setKeyboardFocus(m.at(2).id);
         },
         group - Set{Command::cut}},
        {"the grid with cards selected",
         [](Menus& m) {
             Menus::focus(m.grid());
             m.store->setSelectedBookmarks({m.at(0).id, m.at(3).id});
         },
         group - Set{Command::cut}},
        {"the table, no row selected",
         [](Menus& m) {
             BookmarkTableView* table = m.table();
             Menus::focus(table);
             // Cleared after the focus has arrived, so a row selected on the way there does not
             // decide the result.
             table->clearSelection();
         },
         {Command::paste, Command::selectAll}},
        {"the table with rows selected",
         [](Menus& m) {
             BookmarkTableView* table = m.table();
             Menus::focus(table);
             table->selectRow(1);
         },
         group - Set{Command::cut}},
        {"the sidebar", [](Menus& m) { Menus::focus(m.window->libraryView()->sidebar()); }, {}},
    };
    for (const auto& c : cases) {
        // Adds the row's name to a failure, as the check below is the same line for all of them.
        SCOPED_TRACE(c.name);
        Menus m;
        // Both clipboards are filled, so that Paste has something to offer in a text field as well
        // as on the bookmarks, and the rows differ by focus and selection alone.
        QGuiApplication::clipboard()->setText(QStringLiteral("https://clipboard.example.org/"));
        m.pasteboard->setString(QStringLiteral("https://clipboard.example.org/"));
        c.focus(m);
        QMenu* edit = m.window->commands()->menu(CommandState::Menu::edit);
        // popup() returns while the menu stays open, so the states can be read as the user would
        // see them.
        edit->popup(m.window->mapToGlobal(QPoint(20, 20)));
        QApplication::processEvents();
        Set enabled;
        for (Command command : group)
            if (m.enabled(command))
                enabled.insert(command);
        // Closed before the comparison, so the popup is gone before its window is.
        edit->close();
        EXPECT_EQ(enabled, c.expected);
    }

    // Live: focus, text and selection change what the group can do, with no menu shown.
    Menus m;
    // The rows above left an address in this clipboard, which would keep Paste on in the new
    // window.
    QGuiApplication::clipboard()->clear();
    Menus::focus(m.search());
    EXPECT_FALSE(m.enabled(Command::selectAll));
    QTest::keyClicks(m.search(), QStringLiteral("news"));
    EXPECT_TRUE(m.enabled(Command::selectAll));
    // Text alone is enough for Select All, but Copy needs a selected part of it.
    EXPECT_FALSE(m.enabled(Command::copy));
    m.search()->selectAll();
    EXPECT_TRUE(m.enabled(Command::copy));
    EXPECT_FALSE(m.enabled(Command::paste));
    // Only the clipboard changes here; focus and text stay as they are, and Paste has to notice.
    QGuiApplication::clipboard()->setText(QStringLiteral("more"));
    EXPECT_TRUE(m.enabled(Command::paste));
    // The field's text is also the store's search. With "news" left in it the shown list could be
    // empty, and first() further down needs at least one bookmark.
    m.search()->clear();
    Menus::focus(m.grid());
    EXPECT_FALSE(m.enabled(Command::copy));
    EXPECT_FALSE(m.enabled(Command::cut));
    m.store->setSelectedBookmarks({m.shownIds().first()});
    EXPECT_TRUE(m.enabled(Command::copy));
    EXPECT_TRUE(m.enabled(Command::deleteSelection));
    // Emptied so that from here on the table's own rows decide, not a selection left from the
    // grid.
    m.store->setSelectedBookmarks({});
    BookmarkTableView* table = m.table();
    Menus::focus(table);
    table->clearSelection();
    EXPECT_FALSE(m.enabled(Command::deleteSelection));
    table->selectRow(0);
    EXPECT_TRUE(m.enabled(Command::deleteSelection));
    Menus::focus(m.window->libraryView()->sidebar());
    EXPECT_FALSE(m.enabled(Command::deleteSelection));
    EXPECT_FALSE(m.enabled(Command::selectAll));
}

// The keys act where focus is, each once (a key two shortcuts claim would do nothing): in the grid
// and the table on the bookmarks, Copy as the selection bar's Copy Links and Delete as an undoable
// step with its toast; in a text field on the text, never on bookmarks.
TEST(LibraryCommands, TheEditingKeysActWhereFocusIs)
{
    // Static because a message handler is a plain function pointer: the lambda must not capture,
    // and it can use a static without doing so. Clearing it drops what an earlier run of this test
    // in the same process collected.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { warnings.append(message); });
    // Ctrl is the default since most of the keys here need it; Delete is sent with NoModifier.
    const auto press = [](QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
        QTest::keyClick(target, Qt::Key(key), modifiers);
        QApplication::processEvents();
    };
    Menus m;
    const qsizetype count = m.store->bookmarks().size();

    // The grid: Copy is the selection bar's Copy Links.
    BookmarkGridView* grid = m.grid();
    Menus::focus(grid);
    const QList<QUuid> shown = m.shownIds();
    // Two cards with one between them, so that copying a range would not pass for copying the
    // selection.
    m.store->setSelectedBookmarks({shown[0], shown[2]});
    QApplication::processEvents();
    auto* bar = m.window->findChild<SelectionBar*>();
    ASSERT_NE(bar, nullptr);
    bar->copyButton()->click();
    // Keeps the bar's result as the pattern that the key and the menu entry must match.
    const std::optional<QString> copyLinks = m.pasteboard->text;
    ASSERT_TRUE(copyLinks && copyLinks->contains(m.store->visibleBookmarks().at(2).url.absoluteString()));
    // Emptied before each further copy; otherwise the text from the last one would satisfy the
    // comparison.
    m.pasteboard->clearContents();
    press(grid, Qt::Key_C);
    EXPECT_EQ(m.pasteboard->text, copyLinks);
    m.pasteboard->clearContents();
    m.window->commands()->action(Command::copy)->trigger();
    EXPECT_EQ(m.pasteboard->text, copyLinks) << "the menu's Copy";

    press(grid, Qt::Key_A);
    EXPECT_EQ(m.store->selectedBookmarks(), QSet<QUuid>(shown.cbegin(), shown.cend()));

    // Delete through the menu: one undoable step, with its toast.
    m.store->setSelectedBookmarks({shown[1]});
    m.window->commands()->action(Command::deleteSelection)->trigger();
    EXPECT_EQ(m.store->bookmarks().size(), count - 1);
    // An ASSERT, because the next lines look into the toast.
    ASSERT_TRUE(m.store->toast());
    EXPECT_EQ(m.store->toast()->symbol, "trash");
    EXPECT_EQ(m.store->toast()->actionTitle, std::optional<QString>("Undo"));
    m.window->undoAction()->trigger();
    EXPECT_EQ(m.store->bookmarks().size(), count);
    // And the key.
    Menus::focus(grid);
    // Undo brought the bookmark back under its old id, so the same id can be selected and deleted
    // again.
    m.store->setSelectedBookmarks({shown[1]});
    press(grid, Qt::Key_Delete, Qt::NoModifier);
    EXPECT_EQ(m.store->bookmarks().size(), count - 1);
    // Back to the full count, which the table's checks start from.
    m.window->undoAction()->trigger();

    // The table: its own selection.
    BookmarkTableView* table = m.table();
    Menus::focus(table);
    table->clearSelection();
    press(table, Qt::Key_A);
    // The table's selection is read from the table itself and compared by size with what is shown.
    EXPECT_EQ(table->selectedIds().size(), m.shownIds().size());
    table->clearSelection();
    table->selectRow(0);
    // A copy of the bookmark in the first row, in the table's own order, which need not be that of
    // the store's list.
    const Bookmark first = table->tableModel()->bookmarkAt(0);
    m.pasteboard->clearContents();
    press(table, Qt::Key_C);
    ASSERT_TRUE(m.pasteboard->text);
    EXPECT_TRUE(m.pasteboard->text->contains(first.url.absoluteString()));
    EXPECT_EQ(m.store->toast()->message, "Link copied");
    press(table, Qt::Key_Delete, Qt::NoModifier);
    EXPECT_EQ(m.store->bookmarks().size(), count - 1);
    EXPECT_EQ(m.store->toast()->actionTitle, std::optional<QString>("Undo"));
    m.window->undoAction()->trigger();
    EXPECT_EQ(m.store->bookmarks().size(), count);

    // A text field: the keys and the menu edit the text.
    m.window->pane()->setViewMode(ViewMode::grid);
    QLineEdit* search = m.search();
    Menus::focus(search);
    QTest::keyClicks(search, QStringLiteral("tide"));
    press(search, Qt::Key_A);
    EXPECT_EQ(search->selectedText(), "tide");
    press(search, Qt::Key_C);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "tide");
    press(search, Qt::Key_X);
    EXPECT_TRUE(search->text().isEmpty());
    press(search, Qt::Key_V);
    EXPECT_EQ(search->text(), "tide");
    // Pasting leaves the cursor behind the text with nothing selected, where Delete would have
    // nothing to remove.
    search->selectAll();
    press(search, Qt::Key_Delete, Qt::NoModifier);
    EXPECT_TRUE(search->text().isEmpty());
    // The menu's entries, on the same field.
    search->setText(QStringLiteral("news"));
    m.action(Command::selectAll)->trigger();
    EXPECT_EQ(search->selectedText(), "news");
    m.action(Command::cut)->trigger();
    EXPECT_TRUE(search->text().isEmpty());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "news");
    // Cut has left the field empty, so two pastes give "news" and then "newsnews". An entry that
    // acted twice for each trigger would give four.
    m.action(Command::paste)->trigger();
    m.action(Command::paste)->trigger();
    EXPECT_EQ(search->text(), "newsnews");
    m.action(Command::selectAll)->trigger();
    m.action(Command::copy)->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "newsnews");
    m.action(Command::deleteSelection)->trigger();
    EXPECT_TRUE(search->text().isEmpty());
    EXPECT_EQ(m.store->bookmarks().size(), count) << "no bookmark went with the text";

    // The former handler goes back before the checks, so their own messages are not collected.
    qInstallMessageHandler(previous);
    // Qt warns of an "Ambiguous shortcut overload" when two actions claim one key, and then runs
    // neither. as_const keeps the loop from detaching the list.
    for (const QString& warning : std::as_const(warnings))
        EXPECT_FALSE(warning.contains("Ambiguous")) << warning.toStdString();
}

// In the list, "Tags…" acts on the rows selected there, never on the card the hidden grid had in focus,
// and is off while no row is selected; back in the grid, it is the grid's again.
TEST(LibraryCommands, TagsActsOnTheRowsSelectedInTheList)
{
    Menus m;
    const QList<QUuid> shown = m.shownIds();
    m.store->setKeyboardFocus(shown[0]); // the grid's focused card
    BookmarkTableView* table = m.table();
    ASSERT_NE(table, nullptr);
    Menus::focus(table);
    table->clearSelection();
    QApplication::processEvents();
    ASSERT_TRUE(table->selectedIds().isEmpty());
    EXPECT_FALSE(m.enabled(Command::tags));

    // Selects the complete row through the selection model, without moving the table's current
    // index.
    table->selectionModel()->select(table->model()->index(2, 0),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QApplication::processEvents();
    const QList<QUuid> row = table->selectedIds();
    ASSERT_EQ(row.size(), 1);
    // The row has to be another bookmark than the grid's card, or the targets below could not tell
    // which of the two was used.
    ASSERT_NE(row.first(), shown[0]);
    EXPECT_TRUE(m.enabled(Command::tags));
    m.action(Command::tags)->trigger();
    EXPECT_EQ(m.store->tagEditorTargets(), QSet<QUuid>{row.first()});
    // Takes the sheet away, so the second "Tags…" starts afresh and sets its own targets.
    m.store->setPresentedSheet(std::nullopt);

    m.window->pane()->setViewMode(ViewMode::grid);
    QApplication::processEvents();
    EXPECT_TRUE(m.enabled(Command::tags));
    m.action(Command::tags)->trigger();
    // The store kept the card's keyboard focus while the list was showing, so the grid acts on it
    // again.
    EXPECT_EQ(m.store->tagEditorTargets(), QSet<QUuid>{shown[0]});
}

TEST(LibraryCommands, ClosingTheWindowQuitsUnlessTheTrayKeepsTheApplication)
{
    Menus m;
    bool trayShown = true;
    // Reads the variable by reference, so changing it later changes the answer of the same hook.
    m.window->keepsRunningWhenClosed = [&trayShown] { return trayShown; };
    // close() returns false when the window refuses the close event. The window is hidden all the
    // same and nothing ends.
    EXPECT_FALSE(m.window->close());
    EXPECT_FALSE(m.window->isVisible());
    EXPECT_EQ(m.quits, 0);

    m.window->show();
    trayShown = false;
    // A change still waiting in its delay reaches the file when the window's close ends the application.
    m.store->toggleFavorite(m.at(0).id);
    // Read after the toggle, so the check holds whichever value the bookmark began with.
    const bool favourite = m.at(0).isFavorite;
    EXPECT_TRUE(m.window->close());
    EXPECT_EQ(m.quits, 1);
    // Reads the file back from disk, as the store would show the new value even if nothing had
    // been written. No waiting comes before it: the write must be done when close() returns.
    const std::optional<LibrarySnapshot> written =
        LibraryFile::decode(m.folder.read(Persistence::libraryFileName));
    ASSERT_TRUE(written.has_value());
    ASSERT_FALSE(written->bookmarks.isEmpty());
    EXPECT_EQ(written->bookmarks[0].isFavorite, favourite);
}

} // namespace

TEST(LibraryCommands, TheReorganizeQuestionTimesTheEngineThatWillRun)
{
    // Shared by the test and the organize runs, so that changing it below changes what the runs
    // see.
    auto model = std::make_shared<FakeLanguageModel>();
    ViewFixture f(false,
                  [&model](ViewFixture& fixture) { fixture.organizeRuns = OrganizeRuns::standard(model); });
    f.fillLibrary(); // categories: the question comes first
    ScriptedPrompter prompter;
    // A "no" to each question, so that no run starts and only the wording is looked at.
    prompter.answer = false;
    const auto asked = [&] {
        // Takes the message out of the list, so each call returns its own question; if none was
        // asked, the result is an empty string.
        FileActions::organize(*f.store, prompter);
        return prompter.asked.isEmpty() ? QString() : prompter.asked.takeLast().message;
    };

    model->current = {LanguageModel::UnavailableReason::other}; // the rules sort
    EXPECT_FALSE(asked().contains("minute"));
    model->current = {}; // the model sorts, at its own pace
    EXPECT_TRUE(asked().contains("which takes about 1 minute."));
    // The model is still available here, so the missing time shows that the setting goes before
    // it. The store has to read the setting for each question, not once at the start.
    f.settings->setString(LibraryStore::engineKey, "builtIn"); // the rules sort, whatever the model
    EXPECT_FALSE(asked().contains("minute"));
    EXPECT_FALSE(f.store->isOrganizing());
}
