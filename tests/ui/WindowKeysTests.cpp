#include "platform/core/LoginItem.h"
#include "platform/testing/ScriptedPrompter.h"
#include "ui/LibraryWindow.h"
#include "ui/app/LibraryCommands.h"
#include "ui/library/CategorySheets.h"
#include "ui/library/LibraryView.h"
#include "ui/root/WelcomeView.h"
#include "ui/search/QuickOpenPalette.h"
#include "ui/sheets/ImportSheet.h"
#include "ui/theme/ToggleSwitch.h"
#include "ui/views/BookmarkCollectionView.h"
#include "ui/views/BookmarkGridView.h"
#include "ui/views/BookmarkTableView.h"
#include "ui/windows/FeedbackWindow.h"
#include "ui/windows/SecondaryWindows.h"
#include "ui/windows/SettingsWindow.h"
#include "ui/windows/TipsWindow.h"

#include "ViewFixture.h"
#include "WindowDoubles.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

using CommandState::Command;

namespace {

// The main window over a loaded store with the fixture's library and the secondary windows joined
// to it, as the application has them; ending the application is counted.
struct KeysFixture : ViewFixture {
    std::shared_ptr<ScriptedPrompter> prompter = std::make_shared<ScriptedPrompter>();
    std::unique_ptr<LibraryWindow> window;
    std::unique_ptr<SecondaryWindows> windows;
    int quits = 0;

    KeysFixture() : ViewFixture(true)
    {
        fillLibrary();
        window = std::make_unique<LibraryWindow>(
            *store, std::shared_ptr<FilePanels>(&panels, [](FilePanels*) {}), prompter);
        window->endApplication = [this] { ++quits; };
        windows = std::make_unique<SecondaryWindows>(*store, windowDoubles(folder));
        windows->attach(*window);
        window->resize(1180, 760);
        window->show();
        activate(window.get());
    }
    ~KeysFixture()
    {
        runUntil(
            [this] { return !store->isOrganizing() && !store->isCheckingLinks() && !store->isImporting(); });
    }

    static void activate(QWidget* shown)
    {
        QApplication::setActiveWindow(shown);
        QApplication::processEvents();
    }
    // A key pressed where the application would send it: to the focus widget, else the active window.
    static void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target =
            QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, Qt::Key(key), modifiers);
        QApplication::processEvents();
    }
    QWidget* secondary(const QString& identifier)
    {
        QWidget* shown = windows->show(identifier);
        activate(shown);
        return shown;
    }
    void closeQuickOpen()
    {
        if (auto* palette = window->findChild<QuickOpenPalette*>())
            palette->reject();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QList<QUuid> visibleIds()
    {
        QList<QUuid> ids;
        for (const Bookmark& bookmark : store->visibleBookmarks())
            ids.append(bookmark.id);
        return ids;
    }
};

// The text of a menu entry as shown, without its access key mark.
QString shown(const QString& text)
{
    QString result = text;
    return result.remove(QLatin1Char('&'));
}

} // namespace

// The application's commands are the application's, not the main window's: their keys work while
// the tips, settings or feedback window is the active one.
TEST(WindowKeys, TheApplicationsCommandsWorkInEveryWindow)
{
    for (const QString& identifier :
         {SecondaryWindows::tips, SecondaryWindows::settings, SecondaryWindows::feedback}) {
        SCOPED_TRACE(identifier.toStdString());
        KeysFixture f;
        QWidget* other = f.secondary(identifier);
        ASSERT_EQ(QApplication::activeWindow(), other);

        KeysFixture::press(Qt::Key_K, Qt::ControlModifier);
        EXPECT_TRUE(f.store->isQuickOpenPresented()) << "Ctrl+K";
        f.closeQuickOpen();

        KeysFixture::activate(other);
        KeysFixture::press(Qt::Key_2, Qt::ControlModifier);
        EXPECT_EQ(f.window->pane()->viewMode(), ViewMode::list) << "Ctrl+2";

        if (identifier != SecondaryWindows::settings) {
            KeysFixture::activate(other);
            KeysFixture::press(Qt::Key_Comma, Qt::ControlModifier);
            ASSERT_NE(f.windows->window(SecondaryWindows::settings), nullptr) << "Ctrl+,";
            EXPECT_TRUE(f.windows->window(SecondaryWindows::settings)->isVisible());
        }

        KeysFixture::activate(other);
        KeysFixture::press(Qt::Key_Q, Qt::ControlModifier);
        EXPECT_EQ(f.quits, 1) << "Ctrl+Q";
    }
}

// Escape and Ctrl+W close the tips and settings windows (and the feedback window, whose Escape is
// its Cancel), wherever focus is in them.
TEST(WindowKeys, EscapeAndCtrlWCloseTheSecondaryWindows)
{
    KeysFixture f;
    const std::pair<int, Qt::KeyboardModifiers> keys[] = {{Qt::Key_Escape, Qt::NoModifier},
                                                          {Qt::Key_W, Qt::ControlModifier}};
    for (const QString& identifier :
         {SecondaryWindows::tips, SecondaryWindows::settings, SecondaryWindows::feedback}) {
        for (const auto& [key, modifiers] : keys) {
            SCOPED_TRACE(identifier.toStdString() + (key == Qt::Key_Escape ? " Escape" : " Ctrl+W"));
            QWidget* other = f.secondary(identifier);
            ASSERT_TRUE(other->isVisible());
            KeysFixture::press(key, modifiers);
            EXPECT_FALSE(other->isVisible());
        }
    }
    EXPECT_TRUE(f.window->isVisible());
    EXPECT_EQ(f.quits, 0);
}

// Escape closes the innermost open thing only: an open list, menu or completion first, and the
// window (or what the window's own Escape does) with the next one.
TEST(WindowKeys, EscapeClosesAnOpenPopupBeforeItsWindow)
{
    struct Case {
        const char* name;
        // Opens the popup in its window and answers that window.
        std::function<QWidget*(KeysFixture&)> open;
        // What the window's own Escape did, once it reached the window.
        std::function<bool(KeysFixture&, const QPointer<QWidget>&)> windowEscaped;
    };
    const auto closed = [](KeysFixture&, const QPointer<QWidget>& window) {
        return !window || !window->isVisible();
    };
    const auto comboOf = [](QComboBox* (SettingsWindow::*picker)() const) {
        return [picker](KeysFixture& f) -> QWidget* {
            auto* settings = qobject_cast<SettingsWindow*>(f.secondary(SecondaryWindows::settings));
            QComboBox* box = (settings->*picker)();
            box->setFocus(Qt::TabFocusReason);
            box->showPopup();
            return settings;
        };
    };
    const QList<Case> cases{
        {"the settings' Sort with list", comboOf(&SettingsWindow::enginePicker), closed},
        {"the settings' Appearance list", comboOf(&SettingsWindow::appearancePicker), closed},
        {"the category sheet's symbol completion",
         [](KeysFixture& f) -> QWidget* {
             auto* sheet = new RenameCategorySheet(*f.store, f.store->categories().first(), f.window.get());
             sheet->setAttribute(Qt::WA_DeleteOnClose);
             sheet->open();
             KeysFixture::activate(sheet);
             sheet->symbolField()->setFocus(Qt::TabFocusReason);
             sheet->symbolField()->clear();
             QTest::keyClicks(sheet->symbolField(), QStringLiteral("sta"));
             return sheet;
         },
         closed},
        {"a card's menu over a selection in the main window",
         [](KeysFixture& f) -> QWidget* {
             BookmarkGridView* grid = f.window->pane()->grid();
             grid->setFocus(Qt::TabFocusReason);
             f.store->setSelectedBookmarks({f.visibleIds().first()});
             const QPoint at = grid->cardRect(0).center();
             QContextMenuEvent menu(QContextMenuEvent::Keyboard, grid->viewport()->mapTo(grid, at),
                                    grid->viewport()->mapToGlobal(at));
             QApplication::sendEvent(grid, &menu);
             return f.window.get();
         },
         [](KeysFixture& f, const QPointer<QWidget>&) { return f.store->selectedBookmarks().isEmpty(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeysFixture f;
        const QPointer<QWidget> window = c.open(f);
        QApplication::processEvents();
        QWidget* popup = QApplication::activePopupWidget();
        ASSERT_NE(popup, nullptr) << "the popup is open";
        // As the system sends a key: to the window that has focus (the popup's, or the window
        // under it, which gives it to the popup).
        const auto pressEscape = [](QWindow* target) {
            QTest::keyClick(target, Qt::Key_Escape);
            QApplication::processEvents();
        };
        pressEscape(QGuiApplication::focusWindow() ? QGuiApplication::focusWindow() : window->windowHandle());
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the popup closed";
        EXPECT_TRUE(window && window->isVisible()) << "the window stays";
        if (!window || !window->isVisible())
            continue;
        EXPECT_FALSE(c.windowEscaped(f, window)) << "the window's Escape waits for the next one";
        KeysFixture::activate(window);
        pressEscape(window->windowHandle());
        EXPECT_TRUE(c.windowEscaped(f, window)) << "the next Escape is the window's";
    }
}

// Escape in the search field clears it; a second Escape leaves it for the bookmarks.
TEST(WindowKeys, EscapeInTheSearchFieldClearsItThenLeavesIt)
{
    KeysFixture f;
    QLineEdit* search = f.window->libraryView()->searchField();
    search->setFocus(Qt::ShortcutFocusReason);
    QTest::keyClicks(search, QStringLiteral("wiki"));
    ASSERT_EQ(f.store->searchText(), QStringLiteral("wiki"));

    KeysFixture::press(Qt::Key_Escape);
    EXPECT_TRUE(search->text().isEmpty());
    EXPECT_TRUE(f.store->searchText().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), search);

    KeysFixture::press(Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), f.window->pane()->currentContent());
}

// Tab leads from the search field to the bookmarks (in the table, past its column titles), where the
// focus shows (a focused card, a current row); Ctrl+A there selects every bookmark shown, and Ctrl+A in the
// search field stays the field's.
TEST(WindowKeys, TabReachesTheBookmarksWhereCtrlASelectsThemAll)
{
    for (const ViewMode mode : {ViewMode::grid, ViewMode::list}) {
        SCOPED_TRACE(mode == ViewMode::grid ? "grid" : "list");
        KeysFixture f;
        f.window->pane()->setViewMode(mode);
        QApplication::processEvents();
        QLineEdit* search = f.window->libraryView()->searchField();
        search->setFocus(Qt::ShortcutFocusReason);
        QTest::keyClicks(search, QStringLiteral("e"));
        KeysFixture::press(Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(search->selectedText(), QStringLiteral("e"));
        EXPECT_TRUE(f.store->selectedBookmarks().isEmpty());
        search->clear();

        KeysFixture::press(Qt::Key_Tab);
        QWidget* content = f.window->pane()->currentContent();
        if (mode == ViewMode::list) // the column titles first, a Tab stop of their own
            KeysFixture::press(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), content)
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                            : "nothing");
        const QList<QUuid> ids = f.visibleIds();
        ASSERT_GE(ids.size(), 2);
        if (mode == ViewMode::grid) {
            EXPECT_EQ(f.store->keyboardFocus(), ids.first()) << "the first card shows the focus";
        } else {
            auto* table = qobject_cast<BookmarkTableView*>(content);
            ASSERT_NE(table, nullptr);
            EXPECT_EQ(table->currentIndex().row(), 0) << "the first row shows the focus";
        }

        KeysFixture::press(Qt::Key_A, Qt::ControlModifier);
        if (mode == ViewMode::grid) {
            EXPECT_EQ(f.store->selectedBookmarks(), QSet<QUuid>(ids.cbegin(), ids.cend()));
        } else {
            EXPECT_EQ(qobject_cast<BookmarkTableView*>(content)->selectedIds().size(), ids.size());
        }
    }
}

// Grabs of a widget with and without keyboard focus differ: the focus is drawn.
TEST(WindowKeys, TheFocusedRowOfTheTableIsDrawn)
{
    KeysFixture f;
    f.window->pane()->setViewMode(ViewMode::list);
    QApplication::processEvents();
    auto* table = qobject_cast<BookmarkTableView*>(f.window->pane()->currentContent());
    ASSERT_NE(table, nullptr);
    table->setCurrentIndex(table->model()->index(0, 0));
    f.window->libraryView()->searchField()->setFocus();
    const QImage unfocused = table->viewport()->grab().toImage();
    table->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(table->hasFocus());
    EXPECT_NE(table->viewport()->grab().toImage(), unfocused);
}

// The import sheet's Return presses Import wherever focus is in it, as the welcome screen's does.
TEST(WindowKeys, ReturnInTheImportSheetPressesImport)
{
    KeysFixture f;
    const DetectedSource source = f.readSource(QStringLiteral("Chromium"));
    f.store->setDetectedSources({source});
    f.store->setPresentedSheet(LibraryStore::PresentedSheet::importSources);
    auto* sheet = f.window->findChild<ImportSheet*>();
    ASSERT_NE(sheet, nullptr);
    KeysFixture::activate(sheet);
    f.store->setDetectedSources({source}); // as the sheet's own look found them
    ASSERT_TRUE(sheet->picker()->primaryButton()->isEnabled());
    int pressed = 0;
    QObject::connect(sheet->picker(), &SourcePicker::importRequested, [&pressed] { ++pressed; });
    sheet->sortAfterBox()->setFocus();
    KeysFixture::press(Qt::Key_Return);
    EXPECT_EQ(pressed, 1);
}

// Every menu title and entry has an access key, no two alike in one menu, and F10 opens the first menu.
TEST(WindowKeys, MenusHaveAccessKeysAndF10OpensTheMenuBar)
{
    KeysFixture f;
    const auto accessKey = [](const QString& text) -> QChar {
        const qsizetype at = text.indexOf(QLatin1Char('&'));
        if (at < 0 || at + 1 >= text.size() || text.indexOf(QLatin1Char('&'), at + 1) >= 0)
            return {};
        return text.at(at + 1).toLower();
    };
    const std::function<void(const QList<QAction*>&, const QString&)> check =
        [&](const QList<QAction*>& actions, const QString& where) {
            QSet<QChar> taken;
            for (QAction* action : actions) {
                if (action->isSeparator())
                    continue;
                const QChar key = accessKey(action->text());
                EXPECT_FALSE(key.isNull()) << where.toStdString() << ": " << action->text().toStdString();
                EXPECT_TRUE(key.isNull() || !taken.contains(key))
                    << where.toStdString() << ": " << action->text().toStdString();
                taken.insert(key);
                if (action->menu())
                    check(action->menu()->actions(), shown(action->text()));
            }
        };
    check(f.window->menuBar()->actions(), QStringLiteral("menu bar"));
    // Titles that follow the library keep theirs.
    f.store->setCategories({});
    EXPECT_FALSE(accessKey(f.window->commands()->action(Command::organize)->text()).isNull());
    f.store->deleteBookmarks({f.store->bookmarks().first().id});
    EXPECT_FALSE(accessKey(f.window->undoAction()->text()).isNull())
        << f.window->undoAction()->text().toStdString();

    QMenu* file = f.window->commands()->menu(CommandState::Menu::file);
    ASSERT_FALSE(file->isVisible());
    KeysFixture::press(Qt::Key_F10);
    EXPECT_TRUE(file->isVisible());
    file->close();
}

// The settings window: focus starts on its first control, Tab goes through every control of the
// tab (never the page's scroll area), and Ctrl+Tab or Ctrl+Page Down switch tabs from anywhere.
TEST(WindowKeys, SettingsAreReachedByTabAndTheirTabsByCtrlTab)
{
    KeysFixture f;
    auto* settings = qobject_cast<SettingsWindow*>(f.secondary(SecondaryWindows::settings));
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), settings->appearancePicker());
    EXPECT_TRUE(settings->testAttribute(Qt::WA_KeyboardFocusChange)) << "the focus shows from the start";

    QList<QWidget*> reached;
    for (int i = 0; i < 12 && !reached.contains(QApplication::focusWidget()); ++i) {
        reached.append(QApplication::focusWidget());
        KeysFixture::press(Qt::Key_Tab);
    }
    for (QWidget* control : {static_cast<QWidget*>(settings->appearancePicker()),
                             static_cast<QWidget*>(settings->enginePicker()),
                             static_cast<QWidget*>(settings->granularityPicker()),
                             static_cast<QWidget*>(settings->autoSyncSwitch())})
        EXPECT_TRUE(reached.contains(control)) << control->metaObject()->className();
    for (QWidget* widget : reached)
        EXPECT_EQ(qobject_cast<QAbstractScrollArea*>(widget), nullptr) << "a stop on the scroll area";

    settings->autoSyncSwitch()->setFocus(Qt::TabFocusReason);
    KeysFixture::press(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(settings->tabs()->currentIndex(), 1);
    KeysFixture::press(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(settings->tabs()->currentIndex(), 2);
    KeysFixture::press(Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(settings->tabs()->currentIndex(), 1);
    KeysFixture::press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(settings->tabs()->currentIndex(), 0);
    KeysFixture::press(Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(settings->tabs()->currentIndex(), 3) << "round from the first to the last";

    // On the Library tab the buttons are reached too.
    reached.clear();
    settings->tabs()->tabBar()->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 12 && !reached.contains(QApplication::focusWidget()); ++i) {
        reached.append(QApplication::focusWidget());
        KeysFixture::press(Qt::Key_Tab);
    }
    EXPECT_TRUE(reached.contains(settings->eraseButton()));
    EXPECT_TRUE(reached.contains(settings->showFolderButton()));
}
