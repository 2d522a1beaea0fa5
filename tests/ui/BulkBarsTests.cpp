/*
 * Drives the selection bar and the broken links bar through clicks and store changes, then reads
 * the outcome back from the store, the undo manager, the recorded openings or the scripted
 * prompter. The bars hold no list handed to them by the tests: they are built on the store and
 * have to follow it. The last two tests put the selection bar in a whole window and compare
 * rectangles, all mapped to the pane's coordinates.
 */
#include "ViewFixture.h"
#include "platform/core/UndoManager.h"
#include "platform/testing/ScriptedPrompter.h"
#include "ui/LibraryWindow.h"
#include "ui/views/BookmarkCollectionView.h"
#include "ui/views/BookmarkGridModel.h"
#include "ui/views/BookmarkGridView.h"
#include "ui/views/BookmarkTableView.h"
#include "ui/views/BrokenLinksBar.h"
#include "ui/views/CollectionHeader.h"
#include "ui/views/SelectionBar.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

struct BarsFixture : ViewFixture {
    UndoManager undo;
    BarsFixture()
    {
        // The library is filled before the undo manager is attached, so the filling leaves no step
        // on it and a test can count its own steps from zero.
        fillLibrary();
        store->setUndoManager(&undo);
    }
    // Looks the positions up at the moment of the call. A set taken before a deletion keeps naming
    // the same bookmarks, while the positions behind a deleted one shift.
    QSet<QUuid> ids(std::initializer_list<int> positions) const
    {
        QSet<QUuid> result;
        for (int i : positions)
            result.insert(at(i).id);
        return result;
    }
};

} // namespace

TEST(SelectionBarTest, CountsAndLimitsTheSelection)
{
    BarsFixture f;
    // Built before anything is selected, so the label and buttons have to follow later changes of
    // the store.
    SelectionBar bar(*f.store);
    f.store->setSelectedBookmarks(f.ids({0, 2}));
    EXPECT_EQ(bar.countLabel()->text(), QStringLiteral("2 selected"));
    EXPECT_TRUE(bar.openAllButton()->isEnabled());

    QList<Bookmark> many;
    // 21 is one more than Open All accepts, the smallest count that disables it.
    for (int i = 0; i < 21; ++i)
        many.append(ViewFixture::bookmark(QStringLiteral("https://many%1.example/").arg(i), QString()));
    f.store->setBookmarks(many);
    QSet<QUuid> all;
    for (const Bookmark& b : many)
        all.insert(b.id);
    f.store->setSelectedBookmarks(all);
    EXPECT_EQ(bar.countLabel()->text(), QStringLiteral("21 selected"));
    EXPECT_FALSE(bar.openAllButton()->isEnabled());
    EXPECT_EQ(bar.openAllButton()->toolTip(), QStringLiteral("Select 20 or fewer to open them all"));
}

TEST(SelectionBarTest, MoveTagFavoriteAndDeleteWithUndo)
{
    BarsFixture f;
    SelectionBar bar(*f.store);
    const QUuid news = f.store->categories().at(1).id;

    // A move ends the selection, unlike tagging and favouriting below, so the next step has to
    // select anew.
    f.store->setSelectedBookmarks(f.ids({0, 3}));
    bar.moveTo(news);
    EXPECT_EQ(f.at(0).categoryID, news);
    EXPECT_EQ(f.at(3).categoryID, news);
    EXPECT_TRUE(f.store->selectedBookmarks().isEmpty());
    EXPECT_EQ(f.undo.undoActionName(), QStringLiteral("Move"));

    f.store->setSelectedBookmarks(f.ids({2, 4}));
    bar.tagButton()->click();
    EXPECT_EQ(f.store->tagEditorTargets(), f.ids({2, 4}));
    bar.favoriteButton()->click();
    EXPECT_TRUE(f.at(2).isFavorite);
    EXPECT_TRUE(f.at(4).isFavorite);
    EXPECT_EQ(f.store->selectedBookmarks(), f.ids({2, 4})); // tag and favourite keep the selection

    const qsizetype before = f.store->bookmarks().size();
    bar.deleteButton()->click();
    EXPECT_EQ(f.store->bookmarks().size(), before - 2);
    EXPECT_TRUE(f.store->selectedBookmarks().isEmpty());
    // A single undo brings both bookmarks back, so deleting a selection is one step and not one
    // per bookmark.
    f.undo.undo();
    EXPECT_EQ(f.store->bookmarks().size(), before);
}

TEST(SelectionBarTest, OpenAllGoesInLibraryOrderAndSelectAllTakesTheShownList)
{
    BarsFixture f;
    SelectionBar bar(*f.store);
    f.store->setSelectedBookmarks(f.ids({4, 1}));
    bar.openAllButton()->click();
    // Each link is an opening of its own. The ids were given as 4, 1 but open as 1, 4, the order
    // of the library.
    ASSERT_EQ(f.workspace->openings.size(), 2);
    EXPECT_EQ(f.workspace->openings[0].urls, QList<QUrl>{f.at(1).url.toQUrl()});
    EXPECT_EQ(f.workspace->openings[1].urls, QList<QUrl>{f.at(4).url.toQUrl()});

    bar.selectAllButton()->click();
    EXPECT_EQ(f.store->selectedBookmarks().size(), f.store->visibleBookmarks().size());
    bar.doneButton()->click();
    EXPECT_TRUE(f.store->selectedBookmarks().isEmpty());
}

TEST(BrokenLinksBarTest, DeletesAllListedAfterConfirmation)
{
    BarsFixture f;
    ScriptedPrompter prompter;
    // The section is chosen before the bar is built. The fixture's library has one broken
    // bookmark, hence the 1 in the texts below.
    f.store->setSelection(SidebarItem::broken());
    BrokenLinksBar bar(*f.store, prompter);
    EXPECT_EQ(bar.deleteAllButton()->text(), QStringLiteral("Delete All 1"));

    const qsizetype before = f.store->bookmarks().size();
    // A refusal still asks the question, but the library and the chosen section stay as they were.
    prompter.answer = false;
    bar.deleteAllButton()->click();
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked[0].title, QStringLiteral("Delete 1 broken bookmarks?"));
    EXPECT_EQ(prompter.asked[0].action, QStringLiteral("Delete 1"));
    EXPECT_EQ(prompter.asked[0].message, QStringLiteral("You can undo right after."));
    EXPECT_EQ(f.store->bookmarks().size(), before);
    EXPECT_EQ(f.store->selection(), std::optional<SidebarItem>(SidebarItem::broken()));

    prompter.answer = true;
    bar.deleteAllButton()->click();
    EXPECT_EQ(f.store->bookmarks().size(), before - 1);
    // The deletion empties the section, and the store moves on to all bookmarks.
    EXPECT_EQ(f.store->selection(), std::optional<SidebarItem>(SidebarItem::all()));
    // The refused attempt left no undo step, so the confirmed one is the only one.
    EXPECT_EQ(f.undo.undoCount(), 1);
    f.undo.undo();
    EXPECT_EQ(f.store->bookmarks().size(), before);
}

TEST(BrokenLinksBarTest, CheckAgainIsDisabledWhileAnyCheckRuns)
{
    BarsFixture f;
    ScriptedPrompter prompter;
    f.store->setSelection(SidebarItem::broken());
    BrokenLinksBar bar(*f.store, prompter);
    EXPECT_TRUE(bar.checkAgainButton()->isEnabled());
    // The state is switched by hand here, and the existing bar has to follow it both ways.
    f.store->linkCheckRuns().setCheckingLinks(true);
    EXPECT_FALSE(bar.checkAgainButton()->isEnabled());
    f.store->linkCheckRuns().setCheckingLinks(false);
    EXPECT_TRUE(bar.checkAgainButton()->isEnabled());
}

// The selection bar floats over the pane's top edge without covering the grid's header title or, in
// list mode, the table's first rows: the content makes room below it.
TEST(SelectionBarTest, CoversNeitherTheHeaderNorTheFirstRows)
{
    BarsFixture f;
    // The panels are a member of the fixture, so the shared pointer gets a deleter that does
    // nothing; the default one would delete an object that was not made with new. The fixture is
    // declared first and so outlives the window.
    LibraryWindow window(*f.store, std::shared_ptr<FilePanels>(&f.panels, [](FilePanels*) {}));
    window.resize(1180, 760);
    window.show();
    // Layout work is queued as events, so geometry is read only after they have been processed.
    QApplication::processEvents();
    f.store->setSelectedBookmarks(f.ids({0, 1}));
    auto* bar = window.pane()->findChild<SelectionBar*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    // The widget is larger than the glass by its shadow margins. The shadow may fall on the
    // content, the glass may not.
    const QRect glass = bar->geometry().marginsRemoved(bar->shadowMargins());
    const auto inPane = [&window](QWidget* widget, const QRect& rect) {
        return QRect(widget->mapTo(window.pane(), rect.topLeft()), rect.size());
    };
    for (const ViewMode mode : {ViewMode::grid, ViewMode::list}) {
        window.pane()->setViewMode(mode);
        QApplication::processEvents();
        if (mode == ViewMode::grid) {
            QWidget* header = window.pane()->grid()->header();
            EXPECT_FALSE(inPane(header, header->rect()).intersects(glass));
        } else {
            auto* table = window.pane()->findChild<BookmarkTableView*>();
            ASSERT_NE(table, nullptr);
            EXPECT_FALSE(
                inPane(table->horizontalHeader(), table->horizontalHeader()->rect()).intersects(glass));
            for (int row = 0; row < 2; ++row) {
                // visualRect is relative to the viewport, which begins below the header, so the
                // cell is mapped from the viewport and not from the table.
                const QRect cell = table->visualRect(table->model()->index(row, 0));
                EXPECT_FALSE(inPane(table->viewport(), cell).intersects(glass)) << "row " << row;
            }
        }
    }
    // Without a selection the content takes the whole pane again.
    f.store->setSelectedBookmarks({});
    // The content's container moves back up to the top edge, giving up the room it had made for
    // the bar.
    EXPECT_EQ(window.pane()->currentContent()->parentWidget()->geometry().top(), 0);
}

// The bar's room is kept whether or not a bar shows: the first selection moves nothing under the
// pointer, in the grid, at its bottom, in the Broken Links section (where one bar takes the other's
// place), and the table's rows stay where they are when the bar comes.
TEST(SelectionBarTest, TheFirstSelectionMovesNothingUnderThePointer)
{
    BarsFixture f;
    LibraryWindow window(*f.store, std::shared_ptr<FilePanels>(&f.panels, [](FilePanels*) {}));
    window.resize(1180, 560);
    window.show();
    QApplication::processEvents();
    BookmarkCollectionView& pane = *window.pane();
    BookmarkGridView& grid = *pane.grid();
    // cardRect is relative to the viewport and changes with scrolling. Mapped to the pane, it
    // shows a shift of the viewport as well as a shift of the card within it.
    const auto cardInPane = [&](int row) {
        return QRect(grid.viewport()->mapTo(&pane, grid.cardRect(row).topLeft()), grid.cardRect(row).size());
    };
    // The events are processed so that the bar, and any new layout it causes, is in place before
    // the card is measured again.
    const auto ctrlClickCard = [&](int row) {
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ControlModifier, grid.cardRect(row).center());
        QApplication::processEvents();
    };

    struct Case {
        const char* name;
        std::function<void()> prepare;
        int row;
    };
    // The row has to exist and be in view in its case: a later one at the end of the grid, and row
    // 0 in Broken Links, which lists a single bookmark.
    const std::vector<Case> cases = {
        {"grid at its top", [] {}, 1},
        {"grid scrolled to its end",
         [&] { grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum()); }, 7},
        {"Broken Links, its bar showing", [&] { f.store->setSelection(SidebarItem::broken()); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without a selection; otherwise the bar would already be there and the
        // click would not be the first.
        f.store->setSelectedBookmarks({});
        c.prepare();
        QApplication::processEvents();
        ASSERT_LT(c.row, grid.gridModel().rowCount());
        // Measured once the scrolling or the change of section has settled, so that only the click
        // can make a difference.
        const QRect before = cardInPane(c.row);
        ctrlClickCard(c.row);
        ASSERT_EQ(f.store->selectedBookmarks().size(), 1);
        EXPECT_EQ(cardInPane(c.row), before);
        // The card is not under the bar either.
        auto* bar = pane.findChild<SelectionBar*>();
        ASSERT_TRUE(bar && bar->isVisible());
        EXPECT_FALSE(bar->geometry().marginsRemoved(bar->shadowMargins()).intersects(cardInPane(c.row)));
        // The next case, and the list mode after the loop, need the full library again.
        f.store->setSelection(SidebarItem::all());
    }

    pane.setViewMode(ViewMode::list);
    f.store->setSelectedBookmarks({});
    QApplication::processEvents();
    auto* table = pane.findChild<BookmarkTableView*>();
    ASSERT_NE(table, nullptr);
    // Any row would shift if the bar pushed the table down; row 2 is also the one whose bookmark
    // is selected next.
    const QRect cell = table->visualRect(table->model()->index(2, 0));
    const QPoint before = table->viewport()->mapTo(&pane, cell.topLeft());
    // The table's rows select in the table alone; the bar comes with cards selected in the grid.
    f.store->setSelectedBookmarks(f.ids({2}));
    QApplication::processEvents();
    ASSERT_TRUE(pane.findChild<SelectionBar*>()->isVisible());
    EXPECT_EQ(table->viewport()->mapTo(&pane, table->visualRect(table->model()->index(2, 0)).topLeft()),
              before);
}
