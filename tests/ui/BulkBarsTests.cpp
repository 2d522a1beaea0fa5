#include "platform/core/UndoManager.h"
#include "platform/testing/ScriptedPrompter.h"
#include "ui/LibraryWindow.h"
#include "ui/views/BookmarkCollectionView.h"
#include "ui/views/BookmarkGridView.h"
#include "ui/views/CollectionHeader.h"
#include "ui/views/BookmarkTableView.h"
#include "ui/views/BrokenLinksBar.h"
#include "ui/views/SelectionBar.h"
#include "ViewFixture.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

struct BarsFixture : ViewFixture {
    UndoManager undo;
    BarsFixture()
    {
        fillLibrary();
        store->setUndoManager(&undo);
    }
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
    SelectionBar bar(*f.store);
    f.store->setSelectedBookmarks(f.ids({0, 2}));
    EXPECT_EQ(bar.countLabel()->text(), QStringLiteral("2 selected"));
    EXPECT_TRUE(bar.openAllButton()->isEnabled());

    QList<Bookmark> many;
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
    f.undo.undo();
    EXPECT_EQ(f.store->bookmarks().size(), before);
}

TEST(SelectionBarTest, OpenAllGoesInLibraryOrderAndSelectAllTakesTheShownList)
{
    BarsFixture f;
    SelectionBar bar(*f.store);
    f.store->setSelectedBookmarks(f.ids({4, 1}));
    bar.openAllButton()->click();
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
    f.store->setSelection(SidebarItem::broken());
    BrokenLinksBar bar(*f.store, prompter);
    EXPECT_EQ(bar.deleteAllButton()->text(), QStringLiteral("Delete All 1"));

    const qsizetype before = f.store->bookmarks().size();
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
    EXPECT_EQ(f.store->selection(), std::optional<SidebarItem>(SidebarItem::all()));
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
    f.store->setCheckingLinks(true);
    EXPECT_FALSE(bar.checkAgainButton()->isEnabled());
    f.store->setCheckingLinks(false);
    EXPECT_TRUE(bar.checkAgainButton()->isEnabled());
}

// The selection bar floats over the pane's top edge without covering the grid's header title or, in
// list mode, the table's first rows: the content makes room below it.
TEST(SelectionBarTest, CoversNeitherTheHeaderNorTheFirstRows)
{
    BarsFixture f;
    LibraryWindow window(*f.store, std::shared_ptr<FilePanels>(&f.panels, [](FilePanels*) {}));
    window.resize(1180, 760);
    window.show();
    QApplication::processEvents();
    f.store->setSelectedBookmarks(f.ids({0, 1}));
    auto* bar = window.pane()->findChild<SelectionBar*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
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
            EXPECT_FALSE(inPane(table->horizontalHeader(), table->horizontalHeader()->rect()).intersects(glass));
            for (int row = 0; row < 2; ++row) {
                const QRect cell = table->visualRect(table->model()->index(row, 0));
                EXPECT_FALSE(inPane(table->viewport(), cell).intersects(glass)) << "row " << row;
            }
        }
    }
    // Without a selection the content takes the whole pane again.
    f.store->setSelectedBookmarks({});
    EXPECT_EQ(window.pane()->currentContent()->parentWidget()->geometry().top(), 0);
}
