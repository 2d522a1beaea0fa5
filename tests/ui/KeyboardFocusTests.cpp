#include "platform/core/UndoManager.h"
#include "ui/LibraryWindow.h"
#include "ui/library/LibraryView.h"
#include "ui/library/OrganizeStatusCard.h"
#include "ui/library/SidebarModel.h"
#include "ui/library/SidebarView.h"
#include "ui/views/BookmarkCollectionView.h"
#include "ui/views/BookmarkGridModel.h"
#include "ui/views/BookmarkGridView.h"
#include "ui/views/BookmarkTableView.h"
#include "ui/views/SelectionBar.h"
#include "ui/views/TableColumnTitles.h"

#include "AccessibilityEvents.h"
#include "ViewFixture.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

// Keys typed into the search field edit its text, whatever the results do meanwhile: the pane never
// takes keyboard focus from a text field, so Backspace never reaches a focused card.
namespace {

struct Typing {
    ViewMode mode;
    QString typed;
    int backspaces;
    QString expected;
};

class SearchFieldKeys : public ::testing::TestWithParam<Typing> {};

TEST_P(SearchFieldKeys, EditTheTextAndNeverABookmark)
{
    const Typing& typing = GetParam();
    ViewFixture fixture;
    fixture.fillLibrary();
    LibraryWindow window(*fixture.store, std::shared_ptr<FilePanels>(&fixture.panels, [](FilePanels*) {}));
    window.resize(1180, 760);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.pane()->setViewMode(typing.mode);
    const qsizetype count = fixture.store->bookmarks().size();

    // A card has the keyboard focus (or a row is selected) before the field is clicked.
    QWidget* content = window.pane()->currentContent();
    content->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(content, Qt::Key_Down);
    if (typing.mode == ViewMode::grid) {
        ASSERT_TRUE(fixture.store->keyboardFocus().has_value());
    }

    QLineEdit* search = window.libraryView()->searchField();
    QTest::mouseClick(search, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), search);
    // Every key goes where the application would send it: to whatever has focus now.
    for (const QChar character : typing.typed)
        QTest::keyClicks(QApplication::focusWidget(), QString(character));
    for (int i = 0; i < typing.backspaces; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);

    EXPECT_EQ(QApplication::focusWidget(), search);
    EXPECT_EQ(search->text(), typing.expected);
    EXPECT_EQ(fixture.store->bookmarks().size(), count);
    EXPECT_FALSE(fixture.store->toast().has_value()) << fixture.store->toast()->message.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    GridAndList, SearchFieldKeys,
    ::testing::Values(Typing{ViewMode::grid, QStringLiteral("zalqqq"), 8, QString()},
                      Typing{ViewMode::list, QStringLiteral("zalqqq"), 8, QString()},
                      Typing{ViewMode::grid, QStringLiteral("#news"), 0, QStringLiteral("#news")},
                      Typing{ViewMode::list, QStringLiteral("#news"), 0, QStringLiteral("#news")},
                      Typing{ViewMode::grid, QStringLiteral("wikizz"), 2, QStringLiteral("wiki")}),
    [](const ::testing::TestParamInfo<Typing>& info) {
        return (info.param.mode == ViewMode::grid ? std::string("Grid") : std::string("List")) + "_" +
               std::to_string(info.index);
    });

} // namespace

namespace {

// The main window, shown and active, over the small library.
struct Window : ViewFixture {
    std::unique_ptr<LibraryWindow> window;

    Window()
    {
        fillLibrary();
        window =
            std::make_unique<LibraryWindow>(*store, std::shared_ptr<FilePanels>(&panels, [](FilePanels*) {}));
        window->resize(1180, 760);
        window->show();
        QApplication::setActiveWindow(window.get());
        QApplication::processEvents();
    }
    BookmarkGridView* grid() const { return window->pane()->grid(); }
    SidebarView* sidebar() const { return window->libraryView()->sidebar(); }
    QUuid idAt(int row) const { return grid()->gridModel().bookmark(row).id; }
    static QString name(const QWidget* widget)
    {
        return widget ? QString::fromLatin1(widget->metaObject()->className()) : QStringLiteral("nothing");
    }
    // A step of a link check: a result written into the library and the count moved on.
    void linkCheckStep(int done)
    {
        QList<Bookmark> checked = store->bookmarks();
        checked[done % checked.size()].linkCheck = LinkCheck{clock->now(), false, std::nullopt};
        store->setBookmarks(checked);
        store->linkCheckRuns().setLinkCheckDone(done);
        QApplication::processEvents();
    }
};

} // namespace

// In list mode Tab goes from the search field to the column titles, then to the rows, then on out of
// the table; it never walks the cells.
TEST(KeyboardFocusTest, TabReachesTheColumnTitlesThenTheRowsThenLeaves)
{
    Window w;
    w.window->pane()->setViewMode(ViewMode::list);
    auto* table = qobject_cast<BookmarkTableView*>(w.window->pane()->currentContent());
    ASSERT_NE(table, nullptr);
    QLineEdit* search = w.window->libraryView()->searchField();
    search->setFocus(Qt::TabFocusReason);
    QTest::keyClick(search, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), table->horizontalHeader())
        << Window::name(QApplication::focusWidget()).toStdString();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), table) << Window::name(QApplication::focusWidget()).toStdString();
    QTest::keyClick(table, Qt::Key_Tab);
    QWidget* next = QApplication::focusWidget();
    EXPECT_TRUE(next && next != table && !table->isAncestorOf(next)) << Window::name(next).toStdString();
    EXPECT_TRUE(table->selectedIds().isEmpty());
    QTest::keyClick(next, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), table) << Window::name(QApplication::focusWidget()).toStdString();
}

// The rows reached by the keyboard show their current row, wherever the list was scrolled or sorted
// meanwhile, so the next arrow acts on a row the person sees; a click or the window coming back leaves
// the rows where they were scrolled.
TEST(KeyboardFocusTest, TheRowsReachedByTheKeysShowTheCurrentRow)
{
    Window w;
    w.addPages(120);
    w.window->pane()->setViewMode(ViewMode::list);
    auto* table = qobject_cast<BookmarkTableView*>(w.window->pane()->currentContent());
    ASSERT_NE(table, nullptr);
    QHeaderView* titles = table->horizontalHeader();
    table->setFocus(Qt::TabFocusReason);
    QTest::keyClick(table, Qt::Key_Down);
    const int current = table->currentIndex().row();
    ASSERT_GE(current, 0);
    const auto shown = [table, current] {
        QApplication::processEvents();
        return table->viewport()->rect().intersects(table->visualRect(table->model()->index(current, 0)));
    };
    ASSERT_TRUE(shown());

    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        titles->setFocus(Qt::TabFocusReason);
        table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum());
        ASSERT_FALSE(shown());
        if (key == Qt::Key_Tab) {
            QTest::keyClick(titles, Qt::Key_Tab);
        } else {
            QTest::keyClick(titles, Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        }
        ASSERT_EQ(QApplication::focusWidget(), table)
            << Window::name(QApplication::focusWidget()).toStdString();
        EXPECT_TRUE(shown()) << "after " << (key == Qt::Key_Tab ? "Tab" : "Shift+Tab");
    }

    titles->setFocus(Qt::TabFocusReason);
    table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum());
    table->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(shown());
}

// The selection bar's Delete, pressed from the keyboard, takes the bar away: the focus goes back to
// the cards, on the card that took the place of the first one deleted.
TEST(KeyboardFocusTest, DeletingFromTheSelectionBarLeavesTheFocusOnTheCards)
{
    Window w;
    const QUuid expected = w.idAt(2);
    w.store->setSelectedBookmarks({w.idAt(1), w.idAt(3)});
    QApplication::processEvents();
    auto* bar = w.window->findChild<SelectionBar*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    bar->deleteButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(bar->deleteButton(), Qt::Key_Space);
    ASSERT_EQ(w.store->bookmarks().size(), 6);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), w.grid())
        << Window::name(QApplication::focusWidget()).toStdString();
    EXPECT_EQ(w.store->keyboardFocus(), expected);
}

// A running link check moves no focus: its Stop button keeps the keyboard focus at every step.
TEST(KeyboardFocusTest, ALinkCheckStepLeavesTheFocusOnStop)
{
    Window w;
    w.store->linkCheckRuns().setLinkCheckTotal(153);
    w.store->linkCheckRuns().setCheckingLinks(true);
    QApplication::processEvents();
    ASSERT_NE(w.sidebar()->linkCheckRow(), nullptr);
    auto* stop = w.sidebar()->linkCheckRow()->findChild<QToolButton*>();
    ASSERT_NE(stop, nullptr);
    stop->setFocus(Qt::TabFocusReason);
    for (int done = 1; done <= 8; ++done)
        w.linkCheckStep(done);
    EXPECT_EQ(QApplication::focusWidget(), stop) << Window::name(QApplication::focusWidget()).toStdString();
    EXPECT_EQ(w.sidebar()->linkCheckRow()->progressLabel()->text(), QStringLiteral("8/153"));
    // The row stands over its place in the list, and Tab reaches Stop from the list.
    const QRect place = w.sidebar()->tree()->visualRect(w.sidebar()->model()->linkCheckRow());
    EXPECT_EQ(w.sidebar()->linkCheckRow()->geometry(), place);
    w.sidebar()->tree()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w.sidebar()->tree(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), stop) << Window::name(QApplication::focusWidget()).toStdString();
}

// While the focus is in the grid, the sidebar tells a screen reader of no focus of its own, whatever
// rebuilds its rows: a delete, its undo, a link check's steps. With the focus, it still does.
TEST(KeyboardFocusTest, TheSidebarAnnouncesNoFocusItDoesNotHave)
{
    Window w;
    UndoManager* undo = w.window->undoManager();
    w.grid()->setFocus(Qt::TabFocusReason);
    w.store->setKeyboardFocus(w.idAt(0));
    ASSERT_EQ(QApplication::focusWidget(), w.grid());
    AccessibilityEvents heard;
    ASSERT_TRUE(AccessibilityEvents::isActive());
    SidebarView* sidebar = w.sidebar();
    const auto fromSidebar = [sidebar](QObject* object) {
        auto* widget = qobject_cast<QWidget*>(object);
        return widget && (widget == sidebar || sidebar->isAncestorOf(widget));
    };

    QTest::keyClick(w.grid(), Qt::Key_Delete);
    ASSERT_EQ(w.store->bookmarks().size(), 7);
    undo->undo();
    ASSERT_EQ(w.store->bookmarks().size(), 8);
    w.store->linkCheckRuns().setLinkCheckTotal(153);
    w.store->linkCheckRuns().setCheckingLinks(true);
    for (int done = 1; done <= 3; ++done)
        w.linkCheckStep(done);
    EXPECT_EQ(QApplication::focusWidget(), w.grid());
    EXPECT_TRUE(heard.of(QAccessible::Focus, fromSidebar).isEmpty());

    // The list itself, focused, announces the row it moves to.
    w.sidebar()->tree()->setFocus(Qt::TabFocusReason);
    heard.clear();
    QTest::keyClick(w.sidebar()->tree(), Qt::Key_Down);
    EXPECT_FALSE(heard.of(QAccessible::Focus, fromSidebar).isEmpty());
}
