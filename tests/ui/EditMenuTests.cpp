#include "MainWindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

// The Edit menu acts on what had focus before the menu bar took it, however the menu is opened (the
// mouse, Alt+E, F10 and the arrows) and whatever the keys did in it before.
namespace {

using CommandState::Command;
using Commands = QSet<Command>;

const Commands group{Command::cut, Command::copy, Command::paste, Command::deleteSelection,
                     Command::selectAll};

struct EditMenu : MainWindowFixture {
    QMenu* edit() const { return window->commands()->menu(CommandState::Menu::edit); }

    // A key where the application delivers it: to the open menu, else to the focus widget.
    static void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = QApplication::activePopupWidget();
        if (!target)
            target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, Qt::Key(key), modifiers);
        QApplication::processEvents();
    }
    // Clicks the Edit menu's title in the menu bar.
    void clickEdit() const
    {
        QMenuBar* bar = window->menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(edit()->menuAction()).center());
        QApplication::processEvents();
    }
    Commands enabled(const Commands& among) const
    {
        Commands result;
        for (Command command : among)
            if (action(command)->isEnabled())
                result.insert(command);
        return result;
    }

    // The search field with focus, holding `text`, all of it selected.
    void selectInSearch(const QString& text) const
    {
        search()->setFocus(Qt::MouseFocusReason);
        search()->setText(text);
        search()->selectAll();
        QApplication::processEvents();
    }
    // The grid with focus and two cards selected.
    QList<QUuid> selectTwoCards() const
    {
        search()->clear(); // every card shows
        grid()->setFocus(Qt::MouseFocusReason);
        const QList<QUuid> two{store->visibleBookmarks().at(0).id, store->visibleBookmarks().at(2).id};
        store->setSelectedBookmarks(QSet<QUuid>(two.cbegin(), two.cend()));
        QApplication::processEvents();
        return two;
    }
    QString addressOf(const QUuid& id) const
    {
        for (const Bookmark& bookmark : store->bookmarks())
            if (bookmark.id == id)
                return bookmark.url.absoluteString();
        return {};
    }
};

// The ways the keyboard opens the Edit menu.
struct Opening {
    const char* name;
    QList<std::pair<int, Qt::KeyboardModifiers>> keys;
};
const Opening openings[] = {
    {"Alt+E", {{Qt::Key_E, Qt::AltModifier}}},
    {"F10 then Right", {{Qt::Key_F10, Qt::NoModifier}, {Qt::Key_Right, Qt::NoModifier}}},
    {"F10, Escape, Right and Down",
     {{Qt::Key_F10, Qt::NoModifier},
      {Qt::Key_Escape, Qt::NoModifier},
      {Qt::Key_Right, Qt::NoModifier},
      {Qt::Key_Down, Qt::NoModifier}}},
};

void open(EditMenu& m, const Opening& opening)
{
    for (const auto& [key, modifiers] : opening.keys)
        EditMenu::press(key, modifiers);
    ASSERT_TRUE(m.edit()->isVisible()) << "the Edit menu is open";
}

} // namespace

// Opened by the keys, the menu offers what the search field's selected text or the selected cards
// offer, and its entries act on them; the field keeps its selection while the menu is open.
TEST(EditMenu, OpenedByTheKeysItActsOnWhatHadFocus)
{
    for (const Opening& opening : openings) {
        SCOPED_TRACE(opening.name);
        {
            EditMenu m;
            QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
            m.selectInSearch(QStringLiteral("tide"));
            open(m, opening);
            EXPECT_EQ(m.enabled(group), group);
            EXPECT_EQ(m.search()->selectedText(), QStringLiteral("tide")) << "the selection stays";
            EditMenu::press(Qt::Key_T); // Cu&t
            EXPECT_FALSE(m.edit()->isVisible());
            EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("tide"));
            EXPECT_TRUE(m.search()->text().isEmpty());
        }
        {
            EditMenu m;
            m.pasteboard->setString(QStringLiteral("https://clipboard.example.org/"));
            const QList<QUuid> two = m.selectTwoCards();
            open(m, opening);
            EXPECT_EQ(m.enabled(group), group - Commands{Command::cut});
            EditMenu::press(Qt::Key_C); // &Copy: the selection bar's Copy Links
            ASSERT_TRUE(m.pasteboard->text.has_value());
            EXPECT_TRUE(m.pasteboard->text->contains(m.addressOf(two[0])));
            EXPECT_TRUE(m.pasteboard->text->contains(m.addressOf(two[1])));
            const qsizetype count = m.store->bookmarks().size();
            open(m, opening);
            EditMenu::press(Qt::Key_D); // &Delete
            EXPECT_EQ(m.store->bookmarks().size(), count - 2);
        }
    }
}

// Keys worked in the menu and the menu bar left by Escape leave nothing behind: the menu opened
// again, by the mouse or the keys, follows what has focus then.
TEST(EditMenu, NoStateOutlastsAMenuLeftByEscape)
{
    EditMenu m;
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
    m.selectInSearch(QStringLiteral("wiki"));
    EditMenu::press(Qt::Key_E, Qt::AltModifier);
    EditMenu::press(Qt::Key_Down);
    EditMenu::press(Qt::Key_Escape);
    EditMenu::press(Qt::Key_Escape);
    ASSERT_FALSE(m.edit()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), m.search()) << "focus is back in the field";

    m.selectInSearch(QStringLiteral("news"));
    m.clickEdit();
    ASSERT_TRUE(m.edit()->isVisible());
    EXPECT_EQ(m.enabled(group), group) << "opened by the mouse";
    m.edit()->close();

    m.selectTwoCards();
    m.clickEdit();
    EXPECT_EQ(m.enabled(group), Commands({Command::copy, Command::deleteSelection, Command::selectAll}))
        << "opened by the mouse over the cards";
    m.edit()->close();

    m.selectInSearch(QStringLiteral("news"));
    EditMenu::press(Qt::Key_E, Qt::AltModifier);
    EXPECT_EQ(m.enabled(group), group) << "opened by the keys again";
    EditMenu::press(Qt::Key_A); // Select &All
    EXPECT_EQ(m.search()->selectedText(), QStringLiteral("news"));
}

// Undo and Redo take back and make again the focused field's own edits while it has some, named
// plainly; elsewhere, or while the field has none, they are the library's named steps.
TEST(EditMenu, UndoAndRedoAreTheFieldsWhileItHasEditsToTakeBack)
{
    EditMenu m;
    QAction* undo = m.window->undoAction();
    QAction* redo = m.window->redoAction();
    const qsizetype count = m.store->bookmarks().size();
    m.store->deleteBookmarks({m.store->bookmarks().first().id});
    ASSERT_EQ(m.store->bookmarks().size(), count - 1);

    m.search()->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(undo->text(), QStringLiteral("&Undo Delete")) << "the field has nothing to take back";
    QTest::keyClicks(m.search(), QStringLiteral("tide")); // the grid still shows a card
    EXPECT_EQ(undo->text(), QStringLiteral("&Undo"));
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());

    // From the menu opened by the keys, as from the mouse.
    EditMenu::press(Qt::Key_E, Qt::AltModifier);
    ASSERT_TRUE(m.edit()->isVisible());
    EditMenu::press(Qt::Key_U); // &Undo
    EXPECT_TRUE(m.search()->text().isEmpty());
    EXPECT_EQ(m.store->bookmarks().size(), count - 1) << "the library's step stays";
    EXPECT_EQ(undo->text(), QStringLiteral("&Undo"));
    EXPECT_FALSE(undo->isEnabled()) << "the field's history has only a step to make again";
    EXPECT_EQ(redo->text(), QStringLiteral("&Redo"));
    ASSERT_TRUE(redo->isEnabled());
    redo->trigger();
    EXPECT_EQ(m.search()->text(), QStringLiteral("tide"));

    // The grid: the library's step.
    m.grid()->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(undo->text(), QStringLiteral("&Undo Delete"));
    undo->trigger();
    EXPECT_EQ(m.store->bookmarks().size(), count);
    EXPECT_EQ(m.search()->text(), QStringLiteral("tide"));
}

// Paste in the table adds the clipboard's links, by its key and from the menu, as in the grid.
TEST(EditMenu, PasteInTheTableAddsTheClipboardsLinks)
{
    EditMenu m;
    BookmarkTableView* table = m.table();
    ASSERT_NE(table, nullptr);
    const auto pasted = [&m](const QString& address) {
        return runUntil([&] {
            const QList<Bookmark>& list = m.store->bookmarks();
            return !m.store->isOrganizing() &&
                   std::any_of(list.cbegin(), list.cend(),
                               [&](const Bookmark& b) { return b.url.absoluteString() == address; });
        });
    };

    table->setFocus(Qt::MouseFocusReason);
    m.pasteboard->setString(QStringLiteral("https://key.example.org/"));
    EditMenu::press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(pasted(QStringLiteral("https://key.example.org/")));

    table->setFocus(Qt::MouseFocusReason);
    m.pasteboard->setString(QStringLiteral("https://menu.example.org/"));
    m.clickEdit();
    ASSERT_TRUE(m.action(Command::paste)->isEnabled());
    EditMenu::press(Qt::Key_P); // &Paste
    EXPECT_TRUE(pasted(QStringLiteral("https://menu.example.org/")));
}

// The editing group with the grid focused and a card selected shows Cut off and the others on; in
// the search field with selected text, all on; in an empty field only Paste (text on the clipboard).
TEST(EditMenu, TheEditingGroupAsTheMenuShowsIt)
{
    EditMenu m;
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
    m.pasteboard->setString(QStringLiteral("https://clipboard.example.org/"));
    m.grid()->setFocus(Qt::MouseFocusReason);
    m.store->setSelectedBookmarks({m.at(0).id});
    m.clickEdit();
    EXPECT_EQ(m.enabled(group), group - Commands{Command::cut});
    m.edit()->close();

    m.selectInSearch(QStringLiteral("tide"));
    m.clickEdit();
    EXPECT_EQ(m.enabled(group), group);
    m.edit()->close();

    m.selectInSearch(QString());
    m.clickEdit();
    EXPECT_EQ(m.enabled(group), Commands{Command::paste});
    m.edit()->close();
}

// The clipboard is read when the Edit menu opens, for Paste, and as it changes, never while the
// window and its menus are built and shown.
TEST(EditMenu, TheClipboardIsNotReadWhileTheWindowIsBuilt)
{
    ViewFixture f(true);
    f.fillLibrary();
    f.pasteboard->setString(QStringLiteral("https://clipboard.example.org/"));
    f.pasteboard->reads = 0;
    LibraryWindow window(*f.store, std::shared_ptr<FilePanels>(&f.panels, [](FilePanels*) {}));
    window.resize(1180, 760);
    window.show();
    QApplication::setActiveWindow(&window);
    window.pane()->grid()->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(f.pasteboard->reads, 0);

    // The count sees a read: the menu's opening reads it.
    QMenu* edit = window.commands()->menu(CommandState::Menu::edit);
    edit->popup(window.mapToGlobal(QPoint(40, 30)));
    QApplication::processEvents();
    EXPECT_GT(f.pasteboard->reads, 0);
    edit->close();
}
