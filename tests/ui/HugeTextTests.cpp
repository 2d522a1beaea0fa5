// Library texts as long as a library file may hold them (a mebibyte each): whatever shows them
// hands Qt's text layout only what fits, so no window, menu, tooltip or sheet holds the main thread.
// The shaping probe counts what reaches the layout; nothing here is timed.

#include "models/Text.h"
#include "ui/LibraryWindow.h"
#include "ui/library/CategorySheets.h"
#include "ui/library/LibraryView.h"
#include "ui/library/SidebarView.h"
#include "ui/root/ContentView.h"
#include "ui/root/OrganizingViews.h"
#include "ui/root/ToastView.h"
#include "ui/search/QuickOpenPalette.h"
#include "ui/search/QuickSearchView.h"
#include "ui/search/TraySearch.h"
#include "ui/sheets/InsightsSheet.h"
#include "ui/sheets/TagEditorSheet.h"
#include "ui/views/BookmarkCollectionView.h"
#include "ui/views/BookmarkGridView.h"
#include "ui/views/BookmarkMenu.h"
#include "ui/views/BookmarkTableModel.h"
#include "ui/views/BookmarkTableView.h"
#include "ui/views/CardPainter.h"
#include "ui/views/CollectionHeader.h"

#include "ShapingProbe.h"
#include "ViewFixture.h"

#include <QAccessible>
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// Counted in UTF-16 units, 1,048,576 of them, so one such QString takes two mebibytes of memory.
// The limit below is a sixteenth of that: a single text handed whole to the layout fails a check
// by itself.
constexpr qsizetype mebibyte = 1 << 20;
// What one window may hand to the layout for all it shows: far less than any one of the texts.
constexpr qint64 shapedAtMost = 64 * 1024;
// A text that stands for a huge one (a name heard, a tooltip, a menu entry) holds no more.
constexpr qsizetype shortText = 2000;

// `word` and a space over and over, a mebibyte in all.
QString hugeText(const QString& word)
{
    // The division rounds down, so one more repeat is added and the surplus cut off. For "Title"
    // and its space, 1,048,576 / 6 gives 174,762 repeats, four units short; one more makes
    // 1,048,578, and left() trims two.
    return (word + u' ').repeated(mebibyte / (word.size() + 1) + 1).left(mebibyte);
}

// A mebibyte of one letter: a word that no line can break.
QString hugeWord(char16_t letter)
{
    return QString(mebibyte, QChar(letter));
}

// Two bookmarks on one enormous host with enormous titles, tags, folders and category.
struct HugeLibrary : ViewFixture {
    BookmarkCategory category;
    BookmarkCategory second;
    BookmarkCategory empty; // holds no bookmark
    // Both bookmarks and a toast's button use this host, so the site text is as huge as the
    // titles. It is one unbroken word, which cannot be shortened by wrapping at a space.
    QString host = hugeWord(u'h') + QStringLiteral(".example");

    // The categories are made first because the bookmarks take their ids. Everything enters the
    // store in two calls at the end, categories before the bookmarks that point to them.
    HugeLibrary()
    {
        category = ViewFixture::category(hugeText(QStringLiteral("Category")), QStringLiteral("doc.text"), 2,
                                         hugeText(QStringLiteral("Summary")));
        second = ViewFixture::category(hugeWord(u'c'), QStringLiteral("globe"), 3);
        empty = ViewFixture::category(hugeText(QStringLiteral("Empty")), QStringLiteral("tray"), 4);
        QList<Bookmark> list;
        // Each title repeats its own word, so the searches typed later, "title" and "other", both
        // have a title to match.
        for (const QString& word : {QStringLiteral("Title"), QStringLiteral("Other")}) {
            Bookmark b = bookmark(QStringLiteral("https://") + host + QStringLiteral("/") + hugeWord(u'p'),
                                  hugeText(word));
            // The huge tag stands first because the tests pick it with tags->first(); the short
            // one beside it makes the tag line hold more than one entry.
            b.tags = QStringList{hugeWord(u't'), QStringLiteral("short")};
            b.originalPath = {hugeText(QStringLiteral("Folder")), QStringLiteral("Bar")};
            b.categoryID = category.id;
            b.dateAdded = clock->now().addYears(-5);
            b.openCount = 1;
            list.append(b);
        }
        // The loop gives both bookmarks the same address and category. Here the second gets the
        // category named by one unbroken word, and another path on the same host, so the library
        // holds two different addresses.
        list[1].categoryID = second.id;
        list[1].url = *URL::fromString(QStringLiteral("https://") + host + QStringLiteral("/other"));
        store->setCategories({category, second, empty});
        store->setBookmarks(list);
    }

    std::unique_ptr<LibraryWindow> window()
    {
        // The empty deleter leaves the panels with the fixture; an ordinary shared_ptr would
        // delete an object it does not own. The window also refers to the fixture's store, so the
        // fixture has to be declared before the window and outlive it.
        auto result =
            std::make_unique<LibraryWindow>(*store, std::shared_ptr<FilePanels>(&panels, [](FilePanels*) {}));
        result->resize(1180, 760);
        result->show();
        // Runs the events that showing the window has posted, so a caller who measures a later
        // step does not count the opening as well.
        QApplication::processEvents();
        return result;
    }
};

// What `show` and then drawing `widget` hand to the layout.
qint64 shapedBy(QWidget& widget, const std::function<void()>& show)
{
    // The probe has to exist before show() runs, or text laid out by the change itself would be
    // missed. Then the pending events run, and grab() draws the widget even if no paint event has
    // reached it, so the figure covers preparing and drawing alike.
    const ShapingProbe probe;
    show();
    QApplication::processEvents();
    widget.grab();
    return probe.units();
}

} // namespace

TEST(HugeTextTest, TheWindowLaysOutOnlyWhatFits)
{
    // The limits are upper bounds, so a probe that cannot count would let them pass without
    // proving anything. The test is skipped instead.
    if (!ShapingProbe::works())
        GTEST_SKIP() << "Qt does not shape through the system's HarfBuzz here";
    HugeLibrary f;
    std::unique_ptr<LibraryWindow> window;
    {
        // Opening is measured with a probe of its own, since shapedBy() needs a widget that exists
        // already and would miss what the constructor lays out.
        const ShapingProbe probe;
        window = f.window();
        window->grab();
        EXPECT_LT(probe.units(), shapedAtMost) << "opening on all bookmarks";
    }
    struct Step {
        const char* name;
        std::function<void()> show;
    };
    // The steps run in this order on one window, and each starts from the state the one before
    // left. The list step clears the selection to show all bookmarks again, and the last step has
    // to switch back to the grid before it selects a card.
    const Step steps[] = {
        {"the category: its header, summary and cards",
         [&] { f.store->setSelection(SidebarItem::category(f.category.id)); }},
        {"the tag",
         [&] { f.store->setSelection(SidebarItem::tag(f.store->bookmarks().first().tags->first())); }},
        {"an empty category names itself", [&] { f.store->setSelection(SidebarItem::category(f.empty.id)); }},
        {"the list",
         [&] {
             f.store->setSelection(std::nullopt);
             window->pane()->setViewMode(ViewMode::list);
         }},
        {"a selected card",
         [&] {
             window->pane()->setViewMode(ViewMode::grid);
             f.store->setSelectedBookmarks({f.store->bookmarks().first().id});
         }},
    };
    for (const Step& step : steps)
        EXPECT_LT(shapedBy(*window, step.show), shapedAtMost) << step.name;
    EXPECT_LT(window->windowTitle().size(), shortText);
}

TEST(HugeTextTest, SearchesSheetsAndFloatingPanelsLayOutOnlyWhatFits)
{
    if (!ShapingProbe::works())
        GTEST_SKIP() << "Qt does not shape through the system's HarfBuzz here";
    HugeLibrary f;
    auto window = f.window();
    const Bookmark first = f.store->bookmarks().first();

    const auto designing = [&] {
        // The run is marked as going before its progress is set. Both category names and the
        // recent entry's title are a mebibyte each, so every text this progress carries is huge.
        f.store->organizeRunState().setOrganizing(true);
        OrganizeProgress progress;
        progress.phase = OrganizeProgress::Phase::designing;
        progress.total = 2;
        progress.categories = {f.category.name, f.second.name};
        progress.recent = {{first.id, first.title, f.category.name}};
        f.store->organizeRunState().setProgress(progress);
    };
    EXPECT_LT(shapedBy(*window, designing), shapedAtMost) << "the organizing overlay";
    const auto sorting = [&] {
        // Starts from the progress the store holds and changes only the phase and the count, so
        // the huge names set while designing stay in play and the state reads 1 of 2 completed.
        OrganizeProgress progress = f.store->progress();
        progress.phase = OrganizeProgress::Phase::sorting;
        progress.completed = 1;
        f.store->organizeRunState().setProgress(progress);
    };
    EXPECT_LT(shapedBy(*window, sorting), shapedAtMost) << "the sorting pill";
    // Ends the run before the toast is raised, so the next figure is about the toast and not about
    // a run still going.
    f.store->organizeRunState().setOrganizing(false);
    const auto toast = [&] {
        // Both the message and the button's text begin with a few short words and then carry a
        // mebibyte, so each of the two has to be cut for itself.
        f.store->showToast(QStringLiteral("folder"), QStringLiteral("Moved 1 bookmark to ") + f.category.name,
                           QStringLiteral("Move 1 more from ") + f.host, [] {});
    };
    EXPECT_LT(shapedBy(*window, toast), shapedAtMost) << "a toast";

    f.store->setQuickOpenPresented(true);
    auto* palette = window->findChild<QuickOpenPalette*>();
    ASSERT_NE(palette, nullptr);
    const auto typeInPalette = [&] { QTest::keyClicks(palette->view()->field(), QStringLiteral("title")); };
    EXPECT_LT(shapedBy(*palette, typeInPalette), shapedAtMost) << "Quick Open";
    // Guards first() on the next line, which needs a row. It also shows that the search found
    // something: an empty result list would stay below the limit without testing any row.
    ASSERT_FALSE(palette->view()->rows().isEmpty());
    EXPECT_LT(palette->view()->rows().first()->accessibleName().size(), shortText);
    f.store->setQuickOpenPresented(false);

    TraySearch tray(*f.store);
    const auto typeInTray = [&] {
        tray.showPopup(QRect(100, 0, 24, 24));
        QTest::keyClicks(tray.view()->field(), QStringLiteral("other"));
    };
    // The popup is dereferenced as an argument, before typeInTray runs, so it has to exist before
    // showPopup() is called. Showing it inside the lambda puts its opening into the figure along
    // with the typing.
    EXPECT_LT(shapedBy(*tray.popup(), typeInTray), shapedAtMost) << "the tray search";
    tray.hidePopup();

    f.store->setPresentedSheet(LibraryStore::PresentedSheet::insights);
    auto* insights = window->findChild<InsightsSheet*>();
    ASSERT_NE(insights, nullptr);
    // The sheet was opened by the store a few lines above, so there is nothing left to do in the
    // step; the figure covers the pending events and the drawing.
    EXPECT_LT(shapedBy(*insights, [] {}), shapedAtMost) << "the insights sheet";
    f.store->setPresentedSheet(std::nullopt);

    f.store->editTags({first.id});
    auto* tags = window->findChild<TagEditorSheet*>();
    ASSERT_NE(tags, nullptr);
    EXPECT_LT(shapedBy(*tags, [] {}), shapedAtMost) << "the tag editor";
    f.store->setPresentedSheet(std::nullopt);

    // The drag image is painted without a widget that shapedBy() could grab, so the probe is used
    // directly around the call.
    const ShapingProbe probe;
    CardPainter::dragImage(first.displayTitle(), window->palette(), 1);
    EXPECT_LT(probe.units(), shapedAtMost) << "the drag image";
}

TEST(HugeTextTest, TooltipsMenusAndNamesHoldAShortText)
{
    if (!ShapingProbe::works())
        GTEST_SKIP() << "Qt does not shape through the system's HarfBuzz here";
    HugeLibrary f;
    auto window = f.window();
    BookmarkGridView* grid = window->pane()->grid();
    const Bookmark first = f.store->bookmarks().first();

    // Tooltips of a card: the address, the site and the tags.
    const CardPainter::Geometry card = CardPainter::geometry(grid->cardRect(0), first, grid->look(0));
    // The points are the centres of areas taken from the card's own geometry, so they follow a
    // change of its layout. Each point gets a new probe, and one long tooltip cannot hide behind
    // the sum of three.
    for (const QPointF& at : {card.title.center(), card.site.center(), card.tags.center()}) {
        const ShapingProbe probe;
        // Sent straight to the viewport, so the test need not wait for the pointer to rest there.
        // The event carries the same point twice, in the viewport's coordinates and in the
        // screen's.
        QHelpEvent help(QEvent::ToolTip, at.toPoint(), grid->viewport()->mapToGlobal(at.toPoint()));
        QApplication::sendEvent(grid->viewport(), &help);
        QApplication::processEvents();
        EXPECT_LT(probe.units(), shapedAtMost) << "a card's tooltip at " << at.x() << ", " << at.y();
    }

    // A screen reader hears the card, the header and the table's cells by names of a few lines.
    QAccessibleInterface* gridAccessible = QAccessible::queryAccessibleInterface(grid);
    ASSERT_NE(gridAccessible, nullptr);
    for (int i = 0; i < gridAccessible->childCount(); ++i) {
        const QAccessibleInterface* child = gridAccessible->child(i);
        for (const QAccessible::Text text : {QAccessible::Name, QAccessible::Description, QAccessible::Help})
            EXPECT_LT(child->text(text).size(), shortText) << "grid child " << i << ", text " << text;
    }
    // Selecting the category gives the header a huge name and summary to speak of; the selection
    // is cleared again before the list is examined.
    f.store->setSelection(SidebarItem::category(f.category.id));
    EXPECT_LT(grid->header()->accessibleName().size(), shortText);
    EXPECT_LT(grid->header()->accessibleDescription().size(), shortText);
    f.store->setSelection(std::nullopt);
    window->pane()->setViewMode(ViewMode::list);
    auto* table = window->findChild<BookmarkTableView*>();
    ASSERT_NE(table, nullptr);
    for (int column = 0; column < BookmarkTableModel::columnCount_; ++column) {
        const QModelIndex cell = table->model()->index(0, column);
        for (const int role :
             {int(Qt::AccessibleTextRole), int(Qt::ToolTipRole), int(Qt::AccessibleDescriptionRole)})
            EXPECT_LT(cell.data(role).toString().size(), shortText)
                << "column " << column << ", role " << role;
    }
    QTreeView* sidebar = window->libraryView()->sidebar()->tree();
    QList<QModelIndex> rows;
    // Walks two levels, each section and then its children. The collected indexes are plain ones,
    // not persistent, so they hold only while the sidebar's model stays unchanged; the menu checks
    // below use them again.
    for (int i = 0; i < sidebar->model()->rowCount(); ++i) {
        const QModelIndex section = sidebar->model()->index(i, 0);
        rows.append(section);
        for (int j = 0; j < sidebar->model()->rowCount(section); ++j)
            rows.append(sidebar->model()->index(j, 0, section));
    }
    for (const QModelIndex& row : rows) {
        const QString name = row.data(Qt::AccessibleTextRole).toString();
        // The display text may be the whole name, and the category's row is found by exactly that
        // further down. It is therefore measured only where a row offers no accessible name in its
        // place.
        EXPECT_LT((name.isEmpty() ? row.data(Qt::DisplayRole).toString() : name).size(), shortText);
        EXPECT_LT(row.data(Qt::ToolTipRole).toString().size(), shortText);
    }

    // Menus: the bookmark's own (its folders, its categories) and a category's (merge targets).
    QMenu* menu = BookmarkMenu::build(*f.store, first, window.get());
    // Declared after the window, so the menu is destroyed first. In the other order a window that
    // is its parent would delete it, and this pointer would delete it again.
    std::unique_ptr<QMenu> owned(menu);
    SidebarView* sidebarView = window->libraryView()->sidebar();
    QModelIndex categoryRow;
    for (const QModelIndex& row : rows)
        if (row.data(Qt::DisplayRole).toString() == f.category.name)
            categoryRow = row;
    ASSERT_TRUE(categoryRow.isValid());
    std::unique_ptr<QMenu> categoryMenu(sidebarView->makeContextMenu(categoryRow));
    ASSERT_NE(categoryMenu, nullptr);
    for (QMenu* shown : {menu, categoryMenu.get()}) {
        const ShapingProbe probe;
        // popup() returns at once, where exec() would wait for a choice and stop the test.
        shown->popup(QPoint(10, 10));
        QApplication::processEvents();
        // Submenus are not opened here. adjustSize() makes each work out its size, which measures
        // its entries, so their texts count too.
        for (QMenu* sub : shown->findChildren<QMenu*>())
            sub->adjustSize();
        EXPECT_LT(probe.units(), shapedAtMost) << "a menu";
        // Looks at the direct entries only; those of the submenus are covered by the probe's
        // figure above.
        for (const QAction* action : shown->actions())
            EXPECT_LT(action->text().size(), shortText);
        shown->hide();
    }
}

// An editor may hold a whole name: the rename sheet starts from every character of it (what it saves
// enters cut to a length a person can read, as every name does), and the tag alert starts from the
// whole tag while its title holds a line.
TEST(HugeTextTest, EditorsHoldTheWholeText)
{
    // No probe is needed here, as only the contents and lengths of strings are compared, so this
    // test runs even where the others are skipped.
    HugeLibrary f;
    const QString tag = f.store->bookmarks().first().tags->first();
    RenameTagAlert alert(tag);
    EXPECT_EQ(alert.field()->text(), tag);
    EXPECT_LT(alert.windowTitle().size(), shortText);
    for (const QLabel* label : alert.findChildren<QLabel*>())
        EXPECT_LT(label->text().size(), shortText);

    RenameCategorySheet sheet(*f.store, f.category);
    sheet.show();
    QApplication::processEvents();
    EXPECT_EQ(sheet.nameField()->text(), f.category.name);
    // The symbol is changed along with the untouched name, so the checks below show that save()
    // wrote the sheet's fields to the store: "star" takes the place of "doc.text".
    sheet.symbolField()->setText(QStringLiteral("star"));
    sheet.save();
    const auto saved = f.store->category(f.category.id);
    ASSERT_TRUE(saved.has_value());
    // The field held every character just before, so the cut happens on the way into the store and
    // not in the editor.
    EXPECT_EQ(saved->name, Text::cutToLongestName(f.category.name));
    EXPECT_EQ(saved->symbol, QStringLiteral("star"));
}
