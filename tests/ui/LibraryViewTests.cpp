/*
 * Drives the sidebar, the category sheets and the status card of a library window and checks what
 * reaches the store, and the other way round what the widgets show once the store has changed.
 * Most tests go through the sidebar's model, its context menus or a sheet's fields and buttons
 * rather than through mouse events. Questions that would open a dialog are replaced by callbacks
 * on the sidebar. Events are processed by hand where a result is read only after queued work has
 * run.
 */
#include "store/SymbolPicker.h"
#include "ui/LibraryWindow.h"
#include "ui/library/CategorySheets.h"
#include "ui/library/LibraryView.h"
#include "ui/library/OrganizeStatusCard.h"
#include "ui/library/SidebarModel.h"
#include "ui/library/SidebarView.h"
#include "ui/views/BookmarkCollectionView.h"

#include "ViewFixture.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// Fills the library before the window is built, so the sidebar starts out with the rows the tests
// look up.
struct LibraryViewTest : ::testing::Test, ViewFixture {
    std::unique_ptr<LibraryWindow> window;
    // Owned by the window; valid only as long as the window lives.
    SidebarView* sidebar = nullptr;

    void SetUp() override
    {
        fillLibrary();
        // The panels belong to the fixture, so the shared pointer gets a deleter that does
        // nothing.
        window =
            std::make_unique<LibraryWindow>(*store, std::shared_ptr<FilePanels>(&panels, [](FilePanels*) {}));
        sidebar = window->libraryView()->sidebar();
    }

    QModelIndex indexOf(const SidebarItem& item) const { return sidebar->model()->indexOf(item); }
    const BookmarkCategory& category(qsizetype i) const { return store->categories().at(i); }

    // Searches depth first, submenus included, and returns the first entry whose text matches
    // exactly, ampersands too. Returns null when none matches; the tests use the result unchecked,
    // so a changed title ends in a crash and not in a failed expectation.
    QAction* action(QMenu& menu, const QString& text) const
    {
        for (QAction* a : menu.actions()) {
            if (a->text() == text)
                return a;
            if (a->menu())
                if (QAction* inner = action(*a->menu(), text))
                    return inner;
        }
        return nullptr;
    }

    bool drop(const QList<QUrl>& urls, const SidebarItem& target)
    {
        QMimeData data;
        data.setUrls(urls);
        // Row and column -1 mean a drop right on the target item and not between two rows. The
        // result tells whether the model took the drop.
        return sidebar->model()->dropMimeData(&data, Qt::CopyAction, -1, -1, indexOf(target));
    }
};

QUrl urlOf(const Bookmark& bookmark)
{
    return QUrl(bookmark.url.absoluteString());
}

} // namespace

TEST_F(LibraryViewTest, SelectingARowChangesTheStoreSelectionAndBack)
{
    const SidebarItem news = SidebarItem::category(category(1).id);
    // First from the tree to the store, then from the store back to the tree, so that both
    // directions are covered.
    sidebar->tree()->setCurrentIndex(indexOf(news));
    EXPECT_EQ(store->selection(), news);
    store->setSelection(SidebarItem::favorites());
    EXPECT_EQ(sidebar->tree()->currentIndex(), indexOf(SidebarItem::favorites()));
    // Headers carry no item and cannot be selected.
    EXPECT_FALSE(sidebar->model()->itemAt(sidebar->model()->header(QStringLiteral("categories"))));
}

TEST_F(LibraryViewTest, SectionsAndCounts)
{
    EXPECT_TRUE(sidebar->model()->header(QStringLiteral("tags")).isValid());
    EXPECT_TRUE(sidebar->model()->header(QStringLiteral("browsers")).isValid());
    const QModelIndex dev = indexOf(SidebarItem::category(category(0).id));
    // The count covers the three bookmarks filed under the first category; the menu test below
    // finds the same three in its "Open All 3" title.
    EXPECT_EQ(dev.data(SidebarModel::CountRole).toLongLong(), 3);
    EXPECT_EQ(dev.data(Qt::ToolTipRole).toString(), QStringLiteral("<qt>Code, docs and tools.</qt>"));
    EXPECT_EQ(indexOf(SidebarItem::tag(QStringLiteral("cpp"))).data(Qt::DisplayRole).toString(),
              QStringLiteral("#cpp"));
    EXPECT_TRUE(indexOf(SidebarItem::broken()).isValid());
    // The row for broken links goes away while a check runs and returns when it ends, so an index
    // taken before the switch can't be reused; it is looked up afresh each time.
    store->linkCheckRuns().setCheckingLinks(true);
    EXPECT_FALSE(indexOf(SidebarItem::broken()).isValid());
    store->linkCheckRuns().setCheckingLinks(false);
    EXPECT_TRUE(indexOf(SidebarItem::broken()).isValid());
}

TEST_F(LibraryViewTest, DroppingOnACategoryMovesWithAToastAndCarriesTheSelection)
{
    const QUuid news = category(1).id;
    // An address the library doesn't hold is refused, not added as a new bookmark.
    EXPECT_FALSE(
        drop({QUrl(QStringLiteral("https://not-in-library.example/"))}, SidebarItem::category(news)));
    ASSERT_TRUE(drop({urlOf(at(0))}, SidebarItem::category(news)));
    EXPECT_EQ(at(0).categoryID, news);
    EXPECT_TRUE(store->toast().has_value());

    // Only the fourth bookmark is dropped, but it is part of the selection, so the seventh moves
    // along with it. After the move the selection is empty.
    store->setSelectedBookmarks({at(3).id, at(6).id});
    ASSERT_TRUE(drop({urlOf(at(3))}, SidebarItem::category(news)));
    EXPECT_EQ(at(3).categoryID, news);
    EXPECT_EQ(at(6).categoryID, news);
    EXPECT_TRUE(store->selectedBookmarks().isEmpty());
}

TEST_F(LibraryViewTest, DraggingACategoryReordersThem)
{
    const QUuid news = category(1).id;
    // The caller owns what mimeData returns, hence the unique pointer.
    std::unique_ptr<QMimeData> data(sidebar->model()->mimeData({indexOf(SidebarItem::category(news))}));
    ASSERT_TRUE(data);
    const QModelIndex section = sidebar->model()->header(QStringLiteral("categories"));
    // A category can't be dropped among the tags, even though the row and the data are the same as
    // in the accepted drop below.
    EXPECT_FALSE(sidebar->model()->canDropMimeData(data.get(), Qt::MoveAction, 0, 0,
                                                   sidebar->model()->header(QStringLiteral("tags"))));
    // Row 0 under the categories header puts the second category in front of the first.
    sidebar->model()->dropMimeData(data.get(), Qt::MoveAction, 0, 0, section);
    // Pending events run before the order is read, so a move that is put off until then counts
    // too.
    QApplication::processEvents();
    EXPECT_EQ(category(0).id, news);
}

TEST_F(LibraryViewTest, DroppingOnATagTagsTheBookmark)
{
    ASSERT_TRUE(drop({urlOf(at(4))}, SidebarItem::tag(QStringLiteral("news"))));
    // The tags are optional; a bookmark without any is read as an empty list, so the check fails
    // instead of reading an empty optional.
    EXPECT_TRUE(at(4).tags.value_or(QStringList()).contains(QStringLiteral("news")));
}

TEST_F(LibraryViewTest, CategoryMenuRecoloursMergesAndAsksBeforeOpeningMany)
{
    // Copies, not references: the merge below removes one category from the store's list, and the
    // ids are needed afterwards.
    const BookmarkCategory dev = category(0);
    const BookmarkCategory news = category(1);
    std::unique_ptr<QMenu> menu(sidebar->makeContextMenu(indexOf(SidebarItem::category(dev.id))));
    ASSERT_TRUE(menu);
    action(*menu, QStringLiteral("Color 8"))->trigger();
    // The titles count from 1 and the stored index from 0, so "Color 8" stores 7.
    EXPECT_EQ(category(0).colorIndex, 7);
    EXPECT_TRUE(action(*menu, QStringLiteral("Open All 3 in Browser"))->isEnabled());

    int asked = 0;
    // Answers no and counts the questions. Three openings below therefore prove that the question
    // was skipped, since a refusal would have left none.
    sidebar->confirmOpenAll = [&asked](qsizetype, const QString&) {
        ++asked;
        return false;
    };
    action(*menu, QStringLiteral("Open All 3 in Browser"))->trigger();
    EXPECT_EQ(asked, 0); // few bookmarks open without asking
    EXPECT_EQ(workspace->openings.size(), 3);

    // Built anew after the recolouring and the opening, in place of the first menu, which is
    // deleted here.
    menu.reset(sidebar->makeContextMenu(indexOf(SidebarItem::category(dev.id))));
    // In a menu text a doubled ampersand shows as one; a single one would mark the next character
    // as a shortcut. The stored name has just one.
    action(*menu, QStringLiteral("News && Reading"))->trigger(); // Merge Into: the name, not a mnemonic
    // Merging the first category into the second leaves one, and the bookmark now carries the id
    // of the one that stayed.
    EXPECT_EQ(store->categories().size(), 1);
    EXPECT_EQ(at(1).categoryID, news.id);
}

TEST_F(LibraryViewTest, OpenAllAsksFromTwentyOneOn)
{
    QList<Bookmark> list = store->bookmarks();
    // The 21 added here join two already filed under the second category, which makes the 23 in
    // the menu title and in the question.
    for (int i = 0; i < 21; ++i) {
        Bookmark b = bookmark(QStringLiteral("https://many.example/%1").arg(i), QStringLiteral("Many"));
        b.categoryID = category(1).id;
        list.append(b);
    }
    store->setBookmarks(list);
    int asked = 0;
    sidebar->confirmOpenAll = [&asked](qsizetype count, const QString& name) {
        ++asked;
        EXPECT_EQ(count, 23);
        // The question gets the plain name, with a single ampersand, unlike the menu entry.
        EXPECT_EQ(name, QStringLiteral("News & Reading"));
        return false;
    };
    std::unique_ptr<QMenu> menu(sidebar->makeContextMenu(indexOf(SidebarItem::category(category(1).id))));
    action(*menu, QStringLiteral("Open All 23 in Browser"))->trigger();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(workspace->openings.isEmpty()); // Cancel opens nothing
}

TEST_F(LibraryViewTest, RenamingAndRemovingATag)
{
    // Stands in for the dialog that asks for the new name; an optional without a value would mean
    // that no name was given.
    sidebar->askTagName = [](const QString&) { return std::optional<QString>(QStringLiteral("reference")); };
    std::unique_ptr<QMenu> menu(sidebar->makeContextMenu(indexOf(SidebarItem::tag(QStringLiteral("cpp")))));
    action(*menu, QStringLiteral("Rename Tag…"))->trigger();
    // The old tag must be gone from the whole library, while the bookmark that had it now holds
    // the new one.
    EXPECT_FALSE(store->allTags().contains(QStringLiteral("cpp")));
    EXPECT_TRUE(at(0).tags->contains(QStringLiteral("reference")));
    // A new menu for the other tag, since a context menu is built for one row.
    menu.reset(sidebar->makeContextMenu(indexOf(SidebarItem::tag(QStringLiteral("news")))));
    action(*menu, QStringLiteral("Remove Tag from All Bookmarks"))->trigger();
    EXPECT_FALSE(store->allTags().contains(QStringLiteral("news")));
}

TEST_F(LibraryViewTest, AnEditKeepsTheSidebarScrolled)
{
    SidebarView alone(*store);
    // Low enough that the rows don't fit, which gives the scroll bar a range.
    alone.resize(240, 300);
    alone.show();
    QApplication::processEvents();
    QScrollBar* bar = alone.tree()->verticalScrollBar();
    // Without a range the value would be 0 before and after, and the last check would pass without
    // proving anything.
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    const int scrolled = bar->value();
    // The edit goes through the store, not through the view, so the sidebar has to follow a change
    // while keeping its place.
    store->toggleFavorite(at(0).id);
    QApplication::processEvents();
    EXPECT_EQ(bar->value(), scrolled);
}

TEST_F(LibraryViewTest, TagsExpansionIsRemembered)
{
    const QModelIndex tags = sidebar->model()->header(QStringLiteral("tags"));
    EXPECT_TRUE(sidebar->tree()->isExpanded(tags));
    sidebar->tree()->collapse(tags);
    // Collapsing writes the setting at once; there is no need to close the view first.
    EXPECT_EQ(settings->boolean(SidebarView::tagsExpandedKey), false);
    // A second sidebar over the same store starts from the stored value and not from the first
    // tree's state.
    SidebarView again(*store);
    EXPECT_FALSE(again.tree()->isExpanded(again.model()->header(QStringLiteral("tags"))));
}

TEST_F(LibraryViewTest, EditSheetSavesTrimmedTextsAndKeepsAnUnknownSymbol)
{
    RenameCategorySheet sheet(*store, category(0));
    sheet.nameField()->setText(QStringLiteral("  Code  "));
    sheet.symbolField()->setText(QStringLiteral("no.such.symbol"));
    // An unknown name shows a question mark in the preview but isn't what gets saved; the category
    // keeps "doc.text" below.
    EXPECT_EQ(sheet.previewSymbol(), QStringLiteral("questionmark"));
    sheet.summaryField()->setPlainText(QStringLiteral("\nTools\n\n"));
    // Spaces alone count as an empty name and block saving; a proper name enables the button
    // again.
    sheet.nameField()->setText(QStringLiteral("   "));
    EXPECT_FALSE(sheet.saveButton()->isEnabled());
    sheet.nameField()->setText(QStringLiteral("  Code  "));
    // Saving trims the ends of both texts: "  Code  " becomes "Code", and the line breaks around
    // "Tools" are dropped.
    sheet.saveButton()->click();
    EXPECT_EQ(category(0).name, QStringLiteral("Code"));
    EXPECT_EQ(category(0).symbol, QStringLiteral("doc.text"));
    EXPECT_EQ(category(0).summary, QStringLiteral("Tools"));
}

TEST_F(LibraryViewTest, EditSheetOffersTheKnownSymbolsAndSaysWhenANameIsUnknown)
{
    RenameCategorySheet sheet(*store, category(0));
    QLineEdit* symbol = sheet.symbolField();
    EXPECT_EQ(symbol->placeholderText(), QStringLiteral("Symbol name"));
    EXPECT_FALSE(sheet.symbolNote()->isVisibleTo(&sheet)); // the category's own symbol

    // Typing part of a name offers every known name that holds it, and only those.
    QCompleter* completer = symbol->completer();
    // The test stops here when there is no completer, since the lines below use it.
    ASSERT_NE(completer, nullptr);
    completer->setCompletionPrefix(QStringLiteral("book"));
    QStringList offered;
    // Moving to a row past the last one returns false, which ends the loop after every offer has
    // been read.
    for (int row = 0; completer->setCurrentRow(row); ++row)
        offered.append(completer->currentCompletion());
    // One name has the typed part as a word of its own, the others as the start of a longer word.
    EXPECT_TRUE(offered.contains(QStringLiteral("book.pages")));
    EXPECT_TRUE(offered.contains(QStringLiteral("books.vertical")));
    EXPECT_TRUE(offered.contains(QStringLiteral("bookmark.fill")));
    for (const QString& name : offered)
        EXPECT_TRUE(name.contains(QStringLiteral("book")) && SymbolPicker::isValid(name))
            << name.toStdString();

    // What is typed and whether the note must appear. Part of a known name, another letter case
    // and an empty field all count as unknown.
    const struct {
        QString typed;
        bool noted;
    } cases[] = {{QStringLiteral("book"), true},
                 {QStringLiteral("Book.Pages"), true}, // names are exact
                 {QString(), true},
                 {QStringLiteral("book.pages"), false}};
    for (const auto& c : cases) {
        symbol->setText(c.typed);
        // The sheet is never shown in this test, so plain visibility would be false throughout.
        // This asks whether the note would be visible if the sheet were.
        EXPECT_EQ(sheet.symbolNote()->isVisibleTo(&sheet), c.noted) << c.typed.toStdString();
        if (c.noted) {
            EXPECT_EQ(sheet.previewSymbol(), QStringLiteral("questionmark"));
            EXPECT_TRUE(sheet.symbolNote()->text().contains(QStringLiteral("keeps")))
                << c.typed.toStdString();
            // An empty text is contained in every string, so looking for it in the note would
            // prove nothing.
            if (!c.typed.isEmpty()) {
                EXPECT_TRUE(sheet.symbolNote()->text().contains(c.typed))
                    << sheet.symbolNote()->text().toStdString();
            }
        }
    }

    // Saved with an unknown name, the category keeps its symbol as the note said.
    symbol->setText(QStringLiteral("book"));
    sheet.saveButton()->click();
    EXPECT_EQ(category(0).symbol, QStringLiteral("doc.text"));
}

TEST_F(LibraryViewTest, ANewCategorySelectsItself)
{
    // Sets only the store's state; the window reacts by creating the sheet as its child, which is
    // where the next line finds it.
    store->setPresentedSheet(LibraryStore::PresentedSheet::newCategory);
    auto* sheet = window->findChild<NewCategorySheet*>();
    ASSERT_TRUE(sheet);
    // The name is still empty here, so nothing can be created yet.
    EXPECT_FALSE(sheet->createButton()->isEnabled());
    sheet->nameField()->setText(QStringLiteral(" Recipes "));
    sheet->createButton()->click();
    // Lets work queued by the click finish before the store and the tree are read.
    QApplication::processEvents();
    // The fixture's two and the new one. The test stops on another count because the next lines
    // read index 2.
    ASSERT_EQ(store->categories().size(), 3);
    EXPECT_EQ(category(2).name, QStringLiteral("Recipes"));
    // The new category comes third, at position 2, and gets the colour index 2.
    EXPECT_EQ(category(2).colorIndex, 2);
    // The selection moves to the new category in the store and in the tree, and the presented
    // sheet is cleared.
    EXPECT_EQ(store->selection(), SidebarItem::category(category(2).id));
    EXPECT_EQ(sidebar->tree()->currentIndex(), indexOf(SidebarItem::category(category(2).id)));
    EXPECT_FALSE(store->presentedSheet().has_value());
}

TEST_F(LibraryViewTest, SearchFieldWritesTheStoreAndTakesFocusOnRequest)
{
    QLineEdit* search = window->libraryView()->searchField();
    EXPECT_EQ(search->placeholderText(), QStringLiteral("Search bookmarks"));
    search->setText(QStringLiteral("wiki"));
    EXPECT_EQ(store->searchText(), QStringLiteral("wiki"));
    search->clear();
    EXPECT_EQ(store->searchText(), QString());
    // A widget gets keyboard focus only in a shown window, so the window is shown before the
    // request.
    window->show();
    QApplication::processEvents();
    // Focus goes to the tree first; otherwise the field might have it already and the request
    // would prove nothing.
    sidebar->tree()->setFocus();
    store->requestSearchFocus();
    QApplication::processEvents();
    EXPECT_TRUE(search->hasFocus());
    EXPECT_EQ(sidebar->minimumWidth(), 210);
    EXPECT_EQ(sidebar->maximumWidth(), 320);
}

TEST_F(LibraryViewTest, StatusCardButtonsFollowTheStore)
{
    OrganizeStatusCard* card = sidebar->statusCard();
    EXPECT_EQ(card->organizeButton()->text(), QStringLiteral("Re-organize…"));
    EXPECT_EQ(card->badgeLabel()->text(), QStringLiteral("Built-in rules"));
    // While a run is on, the organize button is disabled but stays in place, whereas the sort
    // button is hidden.
    store->organizeRunState().setOrganizing(true);
    EXPECT_FALSE(card->organizeButton()->isEnabled());
    EXPECT_TRUE(card->sortButton()->isHidden());
    store->organizeRunState().setOrganizing(false);
    EXPECT_TRUE(card->organizeButton()->isEnabled());
}
