/*
 * Checks the roles, names, descriptions, states and actions that assistive technology gets from
 * the bookmark grid and table, the sidebar, chips, search results and whole windows. A test builds
 * a fixture with a library, fetches interfaces through QAccessible, acts through them, the widgets
 * or the store, and compares the answers. The Windows fixture builds the larger windows and keeps
 * their owners alive for the length of a test. The last test walks such windows from the root with
 * sweep(), which gathers its findings as text so that one run reports them together.
 */
#include "platform/core/LoginItem.h"
#include "platform/testing/FakeLanguageModel.h"
#include "platform/testing/ScriptedPrompter.h"
#include "ui/LibraryWindow.h"
#include "ui/app/DisplayPreferences.h"
#include "ui/library/CategorySheets.h"
#include "ui/library/OrganizeStatusCard.h"
#include "ui/library/SidebarModel.h"
#include "ui/library/SidebarView.h"
#include "ui/root/LoadProblemBanner.h"
#include "ui/root/OrganizingViews.h"
#include "ui/root/ToastView.h"
#include "ui/root/WelcomeView.h"
#include "ui/search/QuickOpenPalette.h"
#include "ui/search/QuickSearchView.h"
#include "ui/search/TraySearch.h"
#include "ui/sheets/TagEditorSheet.h"
#include "ui/theme/Chips.h"
#include "ui/views/BookmarkCollectionView.h"
#include "ui/views/BookmarkGridAccessible.h"
#include "ui/views/BookmarkGridModel.h"
#include "ui/views/BookmarkGridView.h"
#include "ui/views/BookmarkTableModel.h"
#include "ui/views/BookmarkTableView.h"
#include "ui/views/SelectionBar.h"
#include "ui/windows/FeedbackPresenter.h"
#include "ui/windows/FeedbackWindow.h"
#include "ui/windows/SettingsPresenter.h"
#include "ui/windows/SettingsWindow.h"
#include "ui/windows/TipsWindow.h"

#include "AccessibilityEvents.h"
#include "PaneFixture.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMetaEnum>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

// What a screen reader hears of painted items and symbol-only buttons, read through Qt's
// accessibility interfaces as assistive technology reads them.
namespace {

// The interface belongs to Qt's accessibility cache and goes when its object goes, so callers hold
// a plain pointer and must not delete it.
QAccessibleInterface* accessible(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

QString name(QAccessibleInterface* iface)
{
    return iface ? iface->text(QAccessible::Name) : QStringLiteral("<none>");
}

QString description(QAccessibleInterface* iface)
{
    return iface ? iface->text(QAccessible::Description) : QStringLiteral("<none>");
}

void press(QAccessibleInterface* iface, const QString& action = QAccessibleActionInterface::pressAction())
{
    // A failed assertion returns from this helper only; the calling test goes on to its next
    // check. The helper returns void because the ASSERT_ macros need that.
    ASSERT_TRUE(iface && iface->actionInterface());
    iface->actionInterface()->doAction(action);
}

// The child of an interface with that name, searched breadth first.
QAccessibleInterface* findNamed(QAccessibleInterface* root, const QString& wanted, int depth = 4)
{
    // The depth counts levels below the root's own children: 0 compares the direct children alone,
    // 1 the grandchildren too. A null root is allowed, so a lookup can be passed in without a
    // check of its own.
    if (!root || depth < 0)
        return nullptr;
    // Direct children are all compared before one is entered, so a row is found ahead of a node
    // with the same name inside an earlier sibling.
    for (int i = 0; i < root->childCount(); ++i)
        if (QAccessibleInterface* child = root->child(i); child && name(child) == wanted)
            return child;
    // Below that level the subtrees are searched one after another: a match deep under the first
    // child is returned before a shallower one under the second.
    for (int i = 0; i < root->childCount(); ++i)
        if (QAccessibleInterface* found = findNamed(root->child(i), wanted, depth - 1))
            return found;
    return nullptr;
}

// Tests name a bookmark by its index in the library, whatever order the grid shows. card() turns
// that index into a row, and the row into a child index of the grid, where child 0 is the heading.
// It asks anew on each call, so a test that calls it after a change gets the current interface.
struct Pane : PaneFixture {
    QAccessibleInterface* card(qsizetype libraryIndex) const
    {
        return accessible(&grid())->child(BookmarkGridAccessible::childIndex(rowOf(libraryIndex)));
    }
    void hover(int row) const
    {
        // The card's rectangle is relative to the viewport, so its centre serves as the local
        // position and is mapped for the global one. sendEvent() delivers the move before it
        // returns, so the hover has been handled when the caller reads the card, and the real
        // pointer stays where it is.
        const QPointF point = grid().cardRect(row).center();
        QMouseEvent move(QEvent::MouseMove, point, grid().viewport()->mapToGlobal(point), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(grid().viewport(), &move);
    }
};

} // namespace

TEST(AccessibilityTest, CardsAreButtonsNamedByTitleHostAndTags)
{
    Pane p;
    QAccessibleInterface* grid = accessible(&p.grid());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->role(), QAccessible::List);
    EXPECT_EQ(name(grid), "Bookmarks");
    // The heading is a child as well as the cards: 8 bookmarks make 9 children.
    EXPECT_EQ(grid->childCount(), 1 + int(p.store->bookmarks().size()));
    QAccessibleInterface* header = grid->child(0);
    EXPECT_EQ(header->role(), QAccessible::Heading);
    EXPECT_EQ(header->parent(), grid);
    EXPECT_EQ(name(header), "All Bookmarks");
    EXPECT_EQ(description(header), "8 bookmarks");

    // The click is written as every other key text of the application ("Ctrl+click").
    const QString hint = QStringLiteral("Opens in your browser. Ctrl+click to select.");
    const struct {
        qsizetype bookmark;
        const char* name;
        QString description;
    } cases[] = {
        {0, "QWidget Class | Qt Widgets 6.4, doc.qt.io, tagged qt, docs, cpp, ui, widgets", hint},
        {2, "BBC News - Home, bbc.co.uk, tagged news", hint},
        {3, "Tide - Wikipedia, en.wikipedia.org", QStringLiteral("Favorite. ") + hint},
        {7, "localhost, localhost", hint}, // no title: the display title is the host
    };
    for (const auto& c : cases) {
        QAccessibleInterface* card = p.card(c.bookmark);
        ASSERT_NE(card, nullptr) << c.name;
        EXPECT_EQ(card->role(), QAccessible::Button) << c.name;
        EXPECT_EQ(name(card), c.name);
        EXPECT_EQ(description(card), c.description) << c.name;
        // The full address is not part of the name, which holds only the title, the host and the
        // tags; it is offered as the help text.
        EXPECT_EQ(card->text(QAccessible::Help), p.at(c.bookmark).url.absoluteString()) << c.name;
        EXPECT_EQ(card->parent(), grid);
        EXPECT_EQ(grid->indexOfChild(card), BookmarkGridAccessible::childIndex(p.rowOf(c.bookmark)));
        // Accessible rectangles are in screen coordinates and cardRect() is in those of the
        // viewport. Only the corner needs mapping, since the size is the same in both.
        EXPECT_EQ(card->rect(),
                  QRect(p.grid().viewport()->mapToGlobal(p.grid().cardRect(p.rowOf(c.bookmark)).topLeft()),
                        p.grid().cardRect(p.rowOf(c.bookmark)).size()));
        EXPECT_FALSE(card->state().selected) << c.name;
    }
    // Where a screen reader points, the card under it.
    const QRect second = p.card(2)->rect();
    // This compares pointers: hit testing must return the very interface that the grid returns for
    // the same child, not a second one with equal texts.
    EXPECT_EQ(grid->childAt(second.center().x(), second.center().y()), p.card(2));
}

TEST(AccessibilityTest, CardActionsStateAndStar)
{
    Pane p;
    // Pressing is a plain click: with nothing selected it opens the bookmark.
    press(p.card(4));
    // Asserted rather than expected, because first() on an empty list on the next line would be
    // undefined.
    ASSERT_EQ(p.workspace->openings.size(), 1);
    EXPECT_EQ(p.workspace->openings.first().urls.first(), QUrl(p.at(4).url.absoluteString()));
    // Toggling selects, as Ctrl-click does, and the card says so.
    press(p.card(4), QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(p.store->selectedBookmarks().contains(p.at(4).id));
    EXPECT_TRUE(p.card(4)->state().selected);
    EXPECT_TRUE(p.card(4)->state().selectable);
    // Card 4 is the one just toggled, so the focus is sent to card 5: an id left over from the
    // toggle could not satisfy the check.
    press(p.card(5), QAccessibleActionInterface::setFocusAction());
    EXPECT_EQ(p.store->keyboardFocus(), p.at(5).id);

    // The star is a button only while it is drawn: on favourites, and on the card under the pointer.
    QAccessibleInterface* favourite = p.card(3);
    ASSERT_EQ(favourite->childCount(), 1);
    EXPECT_EQ(favourite->child(0)->role(), QAccessible::Button);
    EXPECT_EQ(name(favourite->child(0)), "Remove from Favorites");
    EXPECT_TRUE(favourite->rect().contains(favourite->child(0)->rect()));
    QAccessibleInterface* plain = p.card(2);
    // Bookmark 2 is not a favourite and the pointer has not been over it, so no star is drawn and
    // the card has no child. The hover below draws the star, which adds the one child.
    EXPECT_EQ(plain->childCount(), 0);
    p.hover(p.rowOf(2));
    ASSERT_EQ(p.card(2)->childCount(), 1);
    EXPECT_EQ(name(p.card(2)->child(0)), "Add to Favorites");
    press(p.card(2)->child(0));
    EXPECT_TRUE(p.store->bookmarks().at(2).isFavorite);
    // The card is now a favourite and still under the pointer, so the star stays, but its name
    // changes to the opposite action.
    EXPECT_EQ(name(p.card(2)->child(0)), "Remove from Favorites");
}

TEST(AccessibilityTest, ANewListDropsTheCardsOfTheOldOne)
{
    Pane p;
    QAccessibleInterface* grid = accessible(&p.grid());
    // The id is kept instead of the pointer. The old interface is expected to be deleted with the
    // old list; looking up its id then gives null, while a kept pointer would dangle.
    const QAccessible::Id first = QAccessible::uniqueId(grid->child(1));
    p.store->setSelection(SidebarItem::favorites());
    QApplication::processEvents();
    // The heading and the two favourites of the library.
    EXPECT_EQ(grid->childCount(), 1 + 2);
    EXPECT_EQ(QAccessible::accessibleInterface(first), nullptr); // the old card is gone, not renamed
    EXPECT_EQ(name(grid->child(0)), "Favorites");
    QStringList names;
    for (int i = 1; i < grid->childCount(); ++i)
        names.append(name(grid->child(i)));
    // Sorting the names leaves the order of the cards out of this test, which is about which cards
    // remain.
    names.sort();
    EXPECT_EQ(names, (QStringList{"GitHub: Let's build from here, github.com",
                                  "Tide - Wikipedia, en.wikipedia.org"}));
    // Three children have the indexes 0 to 2, so 3 is the first one past the end and must give
    // null rather than a card of the old list.
    EXPECT_EQ(grid->child(3), nullptr);
}

TEST(AccessibilityTest, TableCellsSayWhatTheyPaint)
{
    ViewFixture f;
    f.fillLibrary();
    ScriptedPrompter prompter;
    BookmarkTableView table(*f.store, prompter);
    table.resize(900, 400);
    table.show();
    QAccessibleTableInterface* cells = accessible(&table)->tableInterface();
    ASSERT_NE(cells, nullptr);
    // The cases name bookmarks by library index; the row is looked up by id, so the order the
    // table sorts by does not matter here.
    const auto rowOf = [&](qsizetype i) { return table.tableModel()->rowOf(f.at(i).id); };
    using C = BookmarkTableModel::Column;
    // The cases dwell on cells whose painting differs from plain data: the star is heard as a
    // description, tags carry their "#", a bookmark without a category has an empty name in that
    // column, and the added column of bookmark 0 reads "-".
    const struct {
        qsizetype bookmark;
        int column;
        const char* name;
        const char* description;
    } cases[] = {
        {1, C::title, "GitHub: Let's build from here", "Favorite"}, // the painted star
        {2, C::title, "BBC News - Home", ""},
        {2, C::site, "bbc.co.uk", ""},
        {2, C::category, "News & Reading", ""},
        {2, C::tags, "#news", ""},
        {3, C::category, "", ""},
        {0, C::tags, "#qt #docs #cpp #ui #widgets", ""},
        {0, C::added, "-", ""},
    };
    for (const auto& c : cases) {
        QAccessibleInterface* cell = cells->cellAt(rowOf(c.bookmark), c.column);
        ASSERT_NE(cell, nullptr) << c.name;
        EXPECT_EQ(name(cell), c.name);
        EXPECT_EQ(description(cell), c.description) << c.name;
    }
}

TEST(AccessibilityTest, SidebarRowsAndTheNewCategoryButton)
{
    ViewFixture f;
    f.fillLibrary();
    SidebarView sidebar(*f.store);
    sidebar.resize(260, 600);
    sidebar.show();
    // Lets pending show and layout events run before rows are looked up and their rectangles
    // measured.
    QApplication::processEvents();
    QAccessibleInterface* tree = accessible(sidebar.tree());
    // The painted count is the description, not part of the name, so a row is found by its plain
    // title. The Categories header has no count and so an empty description.
    const struct {
        const char* name;
        const char* description; // the painted count
    } cases[] = {{"All Bookmarks", "8"}, {"Favorites", "2"}, {"Development", "3"}, {"Categories", ""}};
    for (const auto& c : cases) {
        QAccessibleInterface* row = findNamed(tree, c.name);
        ASSERT_NE(row, nullptr) << c.name;
        EXPECT_EQ(description(row), c.description) << c.name;
    }

    // The "+" of the Categories header: a button a screen reader finds beside the list, laid over
    // its row, that presents the new-category sheet.
    QAccessibleInterface* plus = findNamed(accessible(&sidebar), "New Category", 1);
    ASSERT_NE(plus, nullptr);
    EXPECT_EQ(plus->role(), QAccessible::Button);
    // Ties the interface to the real button, so another node that happens to be called "New
    // Category" would not pass.
    EXPECT_EQ(plus->object(), sidebar.newCategoryButton());
    const QModelIndex header = sidebar.model()->header(QStringLiteral("categories"));
    // visualRect() counts from the tree's viewport. Its corner is mapped to the sidebar so that it
    // can be compared with the geometry of the button, which is laid over the tree from outside.
    const QRect row(sidebar.tree()->viewport()->mapTo(&sidebar, sidebar.tree()->visualRect(header).topLeft()),
                    sidebar.tree()->visualRect(header).size());
    EXPECT_TRUE(row.contains(sidebar.newCategoryButton()->geometry()));
    EXPECT_EQ(sidebar.newCategoryButton()->toolTip(), "New category");
    press(plus);
    EXPECT_EQ(f.store->presentedSheet(), LibraryStore::PresentedSheet::newCategory);

    // It follows its row when the list scrolls, and leaves with it.
    sidebar.resize(260, 300);
    QApplication::processEvents();
    QScrollBar* bar = sidebar.tree()->verticalScrollBar();
    // The sidebar was halved from 600 to 300 so that its rows no longer fit. Without something to
    // scroll, the steps below would prove nothing, so the test stops here if the range is empty.
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    // A bottom edge above 0 means the whole header row has left the viewport at the top, which is
    // the condition for the button to be hidden.
    ASSERT_LT(sidebar.tree()->visualRect(header).bottom(), 0);
    EXPECT_FALSE(sidebar.newCategoryButton()->isVisible());
    bar->setValue(1); // one row down: the header row moves up by one row
    const QRect shown = sidebar.tree()->visualRect(header);
    // The scroll bar counts rows, not pixels: a header 24 high whose top was at 100 must now stand
    // at 76. The equality needs the row that scrolled away to be as high as the header. It also
    // needs the viewport to begin at the sidebar's top edge, since the old rectangle is in sidebar
    // coordinates and the new one in those of the viewport.
    ASSERT_EQ(shown.top(), row.top() - shown.height());
    EXPECT_TRUE(sidebar.newCategoryButton()->isVisible());
    EXPECT_TRUE(QRect(sidebar.tree()->viewport()->mapTo(&sidebar, shown.topLeft()), shown.size())
                    .contains(sidebar.newCategoryButton()->geometry()));
}

// Buttons that show only a symbol carry the label the design gives them.
TEST(AccessibilityTest, SymbolOnlyButtonsHaveTheirLabels)
{
    ViewFixture f;
    f.fillLibrary();
    // Owns the widgets made below without a parent. It is declared after the fixture, so they are
    // destroyed before the store they refer to.
    std::vector<std::unique_ptr<QWidget>> owners;
    QList<std::pair<QAbstractButton*, QString>> cases;

    Pane p;
    auto* toolbar = new QToolBar;
    owners.emplace_back(toolbar);
    p.pane->addToolbarItems(toolbar);
    // The toolbar's symbol buttons, known by their help texts.
    const QStringList helps = {"Grid or list", "Sort bookmarks", "Import more bookmarks",
                               "Export as bookmarks.html for any browser"};
    QStringList toolbarNames;
    for (QToolButton* button : toolbar->findChildren<QToolButton*>())
        if (helps.contains(button->toolTip()))
            toolbarNames.append(name(accessible(button)));
    toolbarNames.sort();
    // Four help texts give five names, because the Grid and the List button share "Grid or list".
    // Sorting makes the comparison independent of the order in which findChildren() returns them.
    EXPECT_EQ(toolbarNames, (QStringList{"Export", "Grid", "Import", "List", "Sort"}));

    auto* bar = new SelectionBar(*f.store);
    owners.emplace_back(bar);
    cases += {{bar->tagButton(), "Tag"},
              {bar->favoriteButton(), "Favorite"},
              {bar->copyButton(), "Copy Links"},
              {bar->shareButton(), "Share"},
              {bar->openAllButton(), "Open All"}};
    auto* pill = new SortingPill(*f.store);
    owners.emplace_back(pill);
    cases.append({pill->stopButton(), "Stop organizing"});
    auto* linkCheck = new LinkCheckRow(*f.store);
    owners.emplace_back(linkCheck);
    cases.append({linkCheck->findChild<QToolButton*>(), "Stop checking links"});
    auto* welcome = new WelcomeView(*f.store, f.panels);
    owners.emplace_back(welcome);
    for (QPushButton* button : welcome->findChildren<QPushButton*>())
        if (button->toolTip() == "Look again")
            cases.append({button, "Look again"});

    // Five buttons of the selection bar and one each from the pill, the link-check row and the
    // welcome view. The count matters for the welcome view, whose loop would add no case at all if
    // no button had the help text "Look again".
    ASSERT_EQ(cases.size(), 8);
    for (const auto& [button, label] : cases) {
        ASSERT_NE(button, nullptr) << qPrintable(label);
        EXPECT_EQ(name(accessible(button)), label);
        const QAccessible::Role role = accessible(button)->role();
        // A button that opens a menu may report ButtonMenu instead of Button, and both are heard
        // as buttons.
        EXPECT_TRUE(role == QAccessible::Button || role == QAccessible::ButtonMenu) << qPrintable(label);
    }
}

TEST(AccessibilityTest, TagChipsAndTheirRemoveMark)
{
    bool removed = false;
    // The callback is what gives the chip its remove mark, heard as its one child. The chip
    // further down is made without a callback and has no child.
    TagChip removable(QStringLiteral("news"), QStringLiteral("2 of 3"), false,
                      [&removed] { removed = true; });
    // No layout holds the chip, so it is given its preferred size by hand before the place of the
    // remove mark is compared with the chip's own rectangle.
    removable.resize(removable.sizeHint());
    removable.show();
    QAccessibleInterface* chip = accessible(&removable);
    EXPECT_EQ(chip->role(), QAccessible::StaticText);
    EXPECT_EQ(name(chip), "#news");
    EXPECT_EQ(description(chip), "2 of 3");
    ASSERT_EQ(chip->childCount(), 1);
    QAccessibleInterface* remove = chip->child(0);
    EXPECT_EQ(name(remove), "Remove tag news");
    EXPECT_EQ(remove->role(), QAccessible::Button);
    EXPECT_TRUE(chip->rect().contains(remove->rect()));
    EXPECT_EQ(chip->indexOfChild(remove), 0);
    press(remove);
    EXPECT_TRUE(removed);

    TagChip plain(QStringLiteral("daily"), std::nullopt, true);
    EXPECT_EQ(name(accessible(&plain)), "#daily");
    EXPECT_EQ(accessible(&plain)->childCount(), 0);
    CategoryChip category(QStringLiteral("News & Reading"), QStringLiteral("globe"), Qt::red, true);
    EXPECT_EQ(accessible(&category)->role(), QAccessible::StaticText);
    EXPECT_EQ(name(accessible(&category)), "News & Reading");
}

// A removable chip that has the keyboard focus is its remove mark to a screen reader: the focus is
// told on the button "Remove tag news", which says it has it, not on the chip's words.
TEST(AccessibilityTest, AFocusedTagChipIsHeardAsItsRemoveMark)
{
    // The chip and the field share a window so that the focus can pass from one to the other. The
    // window is made active because a widget has keyboard focus only in the active window.
    QWidget window;
    auto* removable = new TagChip(
        QStringLiteral("news"), std::nullopt, false, [] {}, &window);
    auto* field = new QLineEdit(&window);
    field->move(0, 40);
    window.show();
    QApplication::setActiveWindow(&window);
    field->setFocus(Qt::TabFocusReason);
    // Recording starts after the field has taken the focus, so the events heard below come from
    // the move to the chip. The recorder also switches accessibility off again when the test ends.
    AccessibilityEvents heard;
    ASSERT_TRUE(AccessibilityEvents::isActive());

    removable->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    QAccessibleInterface* remove = accessible(removable)->child(0);
    ASSERT_NE(remove, nullptr);
    const QList<AccessibilityEvents::Event> focus = heard.of(QAccessible::Focus);
    ASSERT_FALSE(focus.isEmpty());
    EXPECT_EQ(focus.last().object, removable);
    // Child 0 is the remove mark. An event about the chip itself would carry the child number -1,
    // so this number is what sends a screen reader to the button.
    EXPECT_EQ(focus.last().child, 0);
    EXPECT_TRUE(remove->state().focusable);
    EXPECT_TRUE(remove->state().focused);

    field->setFocus(Qt::TabFocusReason);
    // The same interface is asked again: its state is worked out when asked, not fixed when the
    // interface was made.
    EXPECT_FALSE(remove->state().focused);
}

TEST(AccessibilityTest, ToastAndBannerAreAnnounced)
{
    ViewFixture f;
    // Fifty characters taken four times make a message of 200, so a name shortened to fit the
    // label would differ from it.
    const QString longMessage =
        QString(QStringLiteral("Moved a bookmark into a category with a long name ")).repeated(4);
    ToastView toast(*f.store, LibraryStore::Toast{QUuid::createUuid(), QStringLiteral("folder"), longMessage,
                                                  QStringLiteral("Undo")});
    EXPECT_EQ(accessible(&toast)->role(), QAccessible::Notification);
    EXPECT_EQ(name(accessible(&toast)), longMessage);
    // The label shows two lines at most; it is heard whole.
    EXPECT_TRUE(findNamed(accessible(&toast), longMessage, 1));

    LibraryStore::LoadProblem problem;
    problem.keptAt = QStringLiteral("/tmp/library-unreadable.json");
    LoadProblemBanner banner(*f.store, problem);
    EXPECT_EQ(accessible(&banner)->role(), QAccessible::AlertMessage);
    EXPECT_EQ(name(accessible(&banner)), "Your library file couldn't be read");
    EXPECT_EQ(description(accessible(&banner)), "Nothing was deleted: the file was kept next to the library. "
                                                "Import your browsers again to start fresh.");
}

// A sweep of the whole window, with the selection bar up: no button that shows only a symbol is
// left without a name.
TEST(AccessibilityTest, NoSymbolOnlyButtonInTheWindowIsNameless)
{
    ViewFixture f;
    f.fillLibrary();
    // The window takes a shared pointer, but the panels are a member of the fixture. The empty
    // deleter lets the window hold them without deleting them.
    LibraryWindow window(*f.store, std::shared_ptr<FilePanels>(&f.panels, [](FilePanels*) {}));
    window.resize(1180, 760);
    window.show();
    // Selecting a bookmark brings up the selection bar, whose buttons are then part of the sweep.
    f.store->toggleSelection(f.at(1).id);
    QApplication::processEvents();
    int checked = 0;
    QStringList nameless;
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        // Asks whether the button shows within the window, so buttons on hidden parts are left out
        // of the count and of the check.
        if (!button->isVisibleTo(&window))
            continue;
        const auto* tool = qobject_cast<QToolButton*>(button);
        // A tool button can have a text and still paint only its icon, so its style counts as well
        // as an empty text.
        const bool symbolOnly =
            button->text().isEmpty() || (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly);
        if (!symbolOnly)
            continue;
        ++checked;
        if (name(accessible(button)).isEmpty())
            nameless.append(button->toolTip() + QStringLiteral(" (") +
                            QString::fromLatin1(button->metaObject()->className()) + QStringLiteral(")"));
    }
    // A lower bound, so that the test cannot pass by finding no buttons to check.
    EXPECT_GE(checked, 8); // the toolbar, the selection bar and the sidebar's "+"
    EXPECT_TRUE(nameless.isEmpty()) << qPrintable(nameless.join(QStringLiteral(", ")));
}

namespace {

// Every window of the application, filled and shown as a person meets it.
struct Windows : ViewFixture {
    // Holds objects of unrelated types: a shared_ptr to void still runs the deleter of the type it
    // was made with. As a member of the derived struct it is destroyed before the ViewFixture
    // base, so the windows go before the store they use.
    std::vector<std::shared_ptr<void>> owners;

    Windows()
    {
        fillLibrary();
        store->linkCheckRuns().setCheckingLinks(true); // the sidebar's link-check row stands
        store->linkCheckRuns().setLinkCheckTotal(10);
        store->linkCheckRuns().setLinkCheckDone(3);
    }
    // Stores a copy of the shared pointer and hands out the plain one, which stays valid until the
    // fixture is destroyed. This lets a window be created, kept and passed on within one
    // expression.
    template <typename T> T* keep(std::shared_ptr<T> owner)
    {
        owners.push_back(owner);
        return owner.get();
    }
    // Returns its argument so that a call can stand in a list of cases; the events run first, so
    // the window has been laid out when it is walked.
    QWidget* shown(QWidget* window)
    {
        window->show();
        QApplication::processEvents();
        return window;
    }
    LibraryWindow* mainWindow(ViewMode mode)
    {
        auto* window = keep(std::make_shared<LibraryWindow>(
            *store, std::shared_ptr<FilePanels>(&panels, [](FilePanels*) {})));
        window->resize(1180, 760);
        // The mode is set before the window is first shown, so the grid or the table is already in
        // place when the events run.
        window->pane()->setViewMode(mode);
        shown(window);
        store->toggleSelection(at(1).id); // the selection bar is up
        QApplication::processEvents();
        return window;
    }
    SettingsWindow* settingsWindow()
    {
        // Effects outside the window are replaced: the login entry is kept in the fixture's
        // folder, the model is a fake, and the hot key and icon cache callbacks do nothing. The
        // store and the prompter go in as plain pointers, so the fixture and keep() must own them;
        // the login item and the model are shared with the presenter.
        SettingsPresenter::Dependencies dependencies;
        dependencies.store = store.get();
        dependencies.prompter = keep(std::make_shared<ScriptedPrompter>());
        dependencies.loginItem = std::make_shared<LoginItem>(folder.file("autostart"), "/usr/bin/tidewell");
        dependencies.model = std::make_shared<FakeLanguageModel>();
        dependencies.applyHotKey = [] {};
        dependencies.clearIconCache = [] {};
        dependencies.version = "0.1.0";
        auto* presenter = keep(std::make_shared<SettingsPresenter>(std::move(dependencies)));
        auto* window = keep(std::make_shared<SettingsWindow>(*presenter));
        shown(window);
        return window;
    }
    FeedbackWindow* feedbackWindow()
    {
        // The sender is a coroutine that returns a fixed outcome and delivers nothing. The window
        // needs it only to be complete, as these tests do not send a report.
        auto* presenter = keep(std::make_shared<FeedbackPresenter>(FeedbackPresenter::Dependencies{
            [](Feedback::Report) -> QCoro::Task<Feedback::Outcome> {
                co_return Feedback::Outcome{qint64(1)};
            },
            workspace.get(), QStringLiteral("Tidewell 0.1.0, Linux"), QStringLiteral("help@example.org")}));
        auto* window = keep(std::make_shared<FeedbackWindow>(*presenter));
        shown(window);
        return window;
    }
    TraySearch* traySearch()
    {
        auto* tray = keep(std::make_shared<TraySearch>(*store));
        // The rectangle takes the place of a tray icon, 24 by 24 at x 100 on the top edge.
        // showPopup() does the showing itself, so only the events are left to run here.
        tray->showPopup(QRect(100, 0, 24, 24));
        QApplication::processEvents();
        return tray;
    }
    QuickOpenPalette* quickOpen()
    {
        auto* palette = keep(std::make_shared<QuickOpenPalette>(*store));
        // Typing one letter before the palette is shown gives it results, so the callers have rows
        // to read.
        QTest::keyClicks(palette->view()->field(), QStringLiteral("e"));
        shown(palette);
        return palette;
    }
};

} // namespace

// The application's own windows are windows to a screen reader, named by their titles, and the tray's
// popup is among the application's windows while it shows (Qt leaves popups out, as it does menus).
TEST(AccessibilityTest, SecondaryWindowsAndTheTrayPopupAreWindows)
{
    Windows w;
    // The entries are evaluated from first to last and each shows its window, so all five are open
    // together when the loop begins.
    const struct {
        QWidget* window;
        QAccessible::Role role;
        const char* name;
    } cases[] = {
        {w.settingsWindow(), QAccessible::Window, "Tidewell Settings"},
        {w.feedbackWindow(), QAccessible::Window, "Send Feedback"},
        {w.shown(w.keep(std::make_shared<TipsWindow>())), QAccessible::Window, "Tidewell Tips"},
        {w.quickOpen(), QAccessible::Dialog, "Quick Open"},
        {w.traySearch()->popup(), QAccessible::Window, "Tidewell"},
    };
    QAccessibleInterface* application = accessible(qApp);
    ASSERT_NE(application, nullptr);
    for (const auto& c : cases) {
        QAccessibleInterface* window = accessible(c.window);
        ASSERT_NE(window, nullptr) << c.name;
        EXPECT_EQ(window->role(), c.role) << c.name;
        EXPECT_EQ(name(window), c.name);
        // Parent, index and child must agree: a screen reader goes up from a window through the
        // first and down from the application through the other two.
        EXPECT_EQ(window->parent(), application) << c.name;
        EXPECT_GE(application->indexOfChild(window), 0) << c.name;
        EXPECT_EQ(application->child(application->indexOfChild(window)), window) << c.name;
    }
    // Once closed, the popup leaves the application's windows.
    QWidget* popup = cases[4].window;
    popup->hide();
    // Hiding does not destroy the popup, so its interface can still be asked for; it must only be
    // missing from the application's list.
    EXPECT_EQ(application->indexOfChild(accessible(popup)), -1);
    for (int i = 0; i < application->childCount(); ++i)
        EXPECT_NE(application->child(i)->object(), popup);
}

// Quick Open's results are a list of items; the highlighted one is the selected item, and it
// follows Down and Up as the highlight does.
TEST(AccessibilityTest, QuickOpenResultsAreListItemsWhoseSelectionFollowsTheKeys)
{
    Windows w;
    QuickOpenPalette* palette = w.quickOpen();
    QuickSearchView& view = *palette->view();
    QAccessibleInterface* field = accessible(view.field());
    EXPECT_EQ(field->role(), QAccessible::EditableText);
    EXPECT_EQ(name(field), "Jump to a bookmark…"); // the field's only visible words
    // The keys below move the highlight as far as row 2, so three rows are the least that can show
    // it.
    ASSERT_GE(view.rows().size(), 3);
    QAccessibleInterface* list = accessible(view.rows().first())->parent();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_FALSE(name(list).isEmpty());

    // Collects each selected row rather than the first, so comparing with a list of one also
    // proves that no other row stays selected. The checks of role, selectability and place in the
    // list are repeated on each call, after each key.
    const auto selectedRows = [&] {
        QList<int> selected;
        for (int i = 0; i < view.rows().size(); ++i) {
            QAccessibleInterface* row = accessible(view.rows()[i]);
            EXPECT_EQ(row->role(), QAccessible::ListItem) << i;
            EXPECT_TRUE(row->state().selectable) << i;
            EXPECT_GE(list->indexOfChild(row), 0) << i;
            if (row->state().selected)
                selected.append(i);
        }
        return selected;
    };
    const Bookmark first = view.model().results().at(0);
    EXPECT_EQ(name(accessible(view.rows().first())), first.displayTitle());
    EXPECT_EQ(description(accessible(view.rows().first())), first.readableHost());
    EXPECT_EQ(selectedRows(), QList<int>{0});
    // The keys go to the search field, not to the list. From row 0 the highlight goes to 1, to 2,
    // and back to 1.
    QTest::keyClick(view.field(), Qt::Key_Down);
    EXPECT_EQ(selectedRows(), QList<int>{1});
    QTest::keyClick(view.field(), Qt::Key_Down);
    EXPECT_EQ(selectedRows(), QList<int>{2});
    QTest::keyClick(view.field(), Qt::Key_Up);
    EXPECT_EQ(selectedRows(), QList<int>{1});
}

// A result's category, shown as a chip in Quick Open and as a symbol alone in the tray, is heard with
// the row: its description is the site, then the category.
TEST(AccessibilityTest, SearchResultsSayTheirCategory)
{
    Windows w;
    for (QuickSearchView* view : {w.quickOpen()->view(), w.traySearch()->view()}) {
        ASSERT_FALSE(view->rows().isEmpty());
        int categorised = 0;
        for (int i = 0; i < view->rows().size(); ++i) {
            const Bookmark& shown = view->model().results().at(i);
            // The lookup gives an empty optional when the bookmark has no category, and the
            // description is then the host alone. With one it is both, as in "bbc.co.uk, News &
            // Reading".
            const auto category = w.store->category(shown.categoryID);
            categorised += category.has_value();
            EXPECT_EQ(description(accessible(view->rows()[i])),
                      category ? shown.readableHost() + ", " + category->name : shown.readableHost())
                << i;
        }
        // At least one result must have had a category, or the longer form of the description
        // would have gone untested.
        EXPECT_GT(categorised, 0);
    }
}

// The lists of the main window are named, and the search field and its clear button are too.
TEST(AccessibilityTest, TheMainWindowsListsAndSearchFieldAreNamed)
{
    Windows w;
    LibraryWindow* window = w.mainWindow(ViewMode::list);
    auto* sidebar = window->findChild<SidebarView*>();
    ASSERT_NE(sidebar, nullptr);
    EXPECT_EQ(accessible(sidebar->tree())->role(), QAccessible::Tree);
    EXPECT_EQ(name(accessible(sidebar->tree())), "Sidebar");
    auto* table = window->findChild<BookmarkTableView*>();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(accessible(table)->role(), QAccessible::Table);
    EXPECT_EQ(name(accessible(table)), "Bookmarks");

    QLineEdit* search = nullptr;
    // The window may hold several line edits, so the search field is recognised by its
    // placeholder. The loop does not stop at a match, so the last one would be taken.
    for (QLineEdit* field : window->findChildren<QLineEdit*>())
        if (field->placeholderText() == QStringLiteral("Search bookmarks"))
            search = field;
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(name(accessible(search)), "Search bookmarks");
    search->setText(QStringLiteral("news")); // the clear button shows with text
    QApplication::processEvents();
    QAccessibleInterface* clear = nullptr;
    // The clear button is part of the line edit, so it is looked for among the field's accessible
    // children by its role, and its name is checked apart from that.
    for (int i = 0; i < accessible(search)->childCount(); ++i)
        if (accessible(search)->child(i)->role() == QAccessible::Button)
            clear = accessible(search)->child(i);
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(name(clear), "Clear");
    press(clear);
    EXPECT_EQ(search->text(), QString());
}

// A card says whether it is a favourite whether or not the pointer is over it.
TEST(AccessibilityTest, ACardSaysItIsAFavouriteWithoutTheStarShowing)
{
    Pane p;
    const QString hint = QStringLiteral("Opens in your browser. Ctrl+click to select.");
    // Bookmarks 1 and 3 are the two favourites the library starts with. Bookmark 2 becomes one
    // below through the store, so the change has to reach the card's description without a pointer
    // over it.
    EXPECT_EQ(description(p.card(3)), QStringLiteral("Favorite. ") + hint);
    EXPECT_EQ(description(p.card(1)), QStringLiteral("Favorite. ") + hint);
    EXPECT_EQ(description(p.card(2)), hint);
    p.store->toggleFavorite(p.at(2).id);
    QApplication::processEvents();
    EXPECT_EQ(description(p.card(2)), QStringLiteral("Favorite. ") + hint);
    p.hover(p.rowOf(4)); // the pointer elsewhere changes nothing
    EXPECT_EQ(description(p.card(2)), QStringLiteral("Favorite. ") + hint);
    EXPECT_EQ(description(p.card(4)), hint);
}

// While links are checked, the sidebar's list says "Checking" with the progress where Broken Links
// would stand, and the sidebar lists the row itself: its ring is a progress bar whose value is the
// count it shows, and its stop button is reached there.
TEST(AccessibilityTest, TheLinkCheckRowIsAmongTheSidebarsChildrenWithItsProgress)
{
    ViewFixture f;
    f.fillLibrary();
    f.store->linkCheckRuns().setLinkCheckTotal(10);
    f.store->linkCheckRuns().setLinkCheckDone(3);
    f.store->linkCheckRuns().setCheckingLinks(true);
    SidebarView sidebar(*f.store);
    sidebar.resize(260, 600);
    sidebar.show();
    QApplication::processEvents();

    // Depth 0 keeps the search to the tree's direct children, so the ring inside the link-check
    // row, which has the same name, cannot be taken for it.
    QAccessibleInterface* cell = findNamed(accessible(sidebar.tree()), "Checking", 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(description(cell), "3/10");

    QAccessibleInterface* side = accessible(&sidebar);
    QAccessibleInterface* row = nullptr;
    // The row is recognised by the type of the widget behind the interface, since its position
    // among the children is part of what is tested.
    for (int i = 0; i < side->childCount(); ++i)
        if (auto* found = qobject_cast<LinkCheckRow*>(side->child(i)->object())) {
            row = side->child(i);
            EXPECT_EQ(side->indexOfChild(row), i);
            // Reads the child before the row, so the row must stand at index 1 or later.
            EXPECT_EQ(side->child(i - 1)->object(), sidebar.tree()); // it reads right after the list
            EXPECT_TRUE(found->isVisible());
        }
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->parent(), side);
    QAccessibleInterface* ring = nullptr;
    for (int i = 0; i < row->childCount(); ++i)
        if (row->child(i)->role() == QAccessible::ProgressBar)
            ring = row->child(i);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(name(ring), "Checking");
    EXPECT_EQ(ring->text(QAccessible::Value), "3/10");
    // The text is the painted "3/10", while the value interface gives the count and the maximum as
    // separate numbers, from which a reader can work out 30 percent.
    ASSERT_NE(ring->valueInterface(), nullptr);
    EXPECT_EQ(ring->valueInterface()->currentValue().toLongLong(), 3);
    EXPECT_EQ(ring->valueInterface()->maximumValue().toLongLong(), 10);
    EXPECT_NE(findNamed(row, "Stop checking links", 0), nullptr);

    // The progress follows the check.
    f.store->linkCheckRuns().setLinkCheckDone(4);
    // The list cell is looked up again, but the ring's interface is the one fetched before, so it
    // must report the new count without being replaced.
    EXPECT_EQ(description(findNamed(accessible(sidebar.tree()), "Checking", 0)), "4/10");
    EXPECT_EQ(ring->text(QAccessible::Value), "4/10");
    EXPECT_EQ(ring->valueInterface()->currentValue().toLongLong(), 4);

    // Once the check ends, the row is gone from both.
    f.store->linkCheckRuns().setCheckingLinks(false);
    // Pending events run before the lists are read again. The row and ring pointers are not used
    // from here on, because their interfaces may be gone along with the widgets.
    QApplication::processEvents();
    EXPECT_EQ(findNamed(accessible(sidebar.tree()), "Checking", 0), nullptr);
    for (int i = 0; i < side->childCount(); ++i)
        EXPECT_EQ(qobject_cast<LinkCheckRow*>(side->child(i)->object()), nullptr);
}

namespace {

// Roles a person acts on or moves through: a screen reader has nothing to say of one without a name.
bool isInteractive(QAccessible::Role role)
{
    // Roles that are not listed, such as static text, windows and headings, fall through to false,
    // so sweep() accepts them without a name. A new kind of control has to be added here to be
    // held to the rule.
    switch (role) {
    case QAccessible::Button:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::ButtonDropGrid:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::List:
    case QAccessible::ListItem:
    case QAccessible::Tree:
    case QAccessible::TreeItem:
    case QAccessible::Table:
    case QAccessible::PageTab:
    case QAccessible::PageTabList:
    case QAccessible::Slider:
    case QAccessible::Dial:
    case QAccessible::ProgressBar:
    case QAccessible::Link:
        return true;
    default:
        return false;
    }
}

// The text a label shows, as plain text.
QString shownText(const QLabel* label)
{
    const QString text = label->text();
    // With AutoText the content decides whether the text is markup, so "<b>3</b> of 10" is
    // compared as "3 of 10", the way it is seen.
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    return (rich ? QTextDocumentFragment::fromHtml(text).toPlainText() : text).trimmed();
}

// A name carries a label's text when it holds all of it, or all before the ellipsis of a cut text.
bool carries(const QString& name, QString text)
{
    // The ellipsis is one character, so chopping one is enough: "Moved a book…" becomes "Moved a
    // book", which the full message contains. The trim is for a cut that falls just after a space.
    if (text.endsWith(u'…'))
        text.chop(1);
    return name.contains(text.trimmed());
}

// Walks everything shown under `node` as assistive technology does, through child(), and notes each
// interactive node without a name and each label whose name does not say what it shows.
void sweep(QAccessibleInterface* node, const QString& path, QStringList& faults, int depth = 0)
{
    // A hidden node ends the walk for its whole subtree, which is why a window with tabs has to be
    // walked once per tab. The depth limit keeps a tree that leads back into itself from recursing
    // without end; the root counts as 0 and nodes down to 40 are visited.
    if (!node || depth > 40 || node->state().invisible)
        return;
    const QString nodeName = name(node);
    // Each level adds its role and name to the path, for example " / Window 'Tidewell Tips'", so a
    // fault tells where in the window it was found.
    const QString here =
        path + QStringLiteral(" / ") +
        QString::fromLatin1(QMetaEnum::fromType<QAccessible::Role>().valueToKey(node->role())) +
        QStringLiteral(" '") + nodeName + QStringLiteral("'");
    // Trimmed first, so a name made only of spaces counts as no name.
    if (isInteractive(node->role()) && nodeName.trimmed().isEmpty())
        faults.append(here + QStringLiteral(": no name"));
    // Painted items may have no object behind them; the cast gives null for those as for other
    // widgets, and only real labels are compared. A label without text, such as one showing a
    // picture, is passed over.
    if (const auto* label = qobject_cast<const QLabel*>(node->object())) {
        const QString own = shownText(label);
        if (!own.isEmpty() && !carries(nodeName, own))
            faults.append(here + QStringLiteral(": does not say its text \"") + own + QStringLiteral("\""));
    }
    for (int i = 0; i < node->childCount(); ++i)
        sweep(node->child(i), here, faults, depth + 1);
}

// An empty list means that the walk found nothing to report. The path in each entry starts with
// the class name of the window.
QStringList faultsOf(QWidget* window)
{
    QStringList faults;
    sweep(accessible(window), QString::fromLatin1(window->metaObject()->className()), faults);
    return faults;
}

} // namespace

// Each window walked whole, as a screen reader walks it: every control has a name, and every label
// says its own text (a value shown beside a title is heard, not replaced by the title).
TEST(AccessibilityTest, EveryControlOfEveryWindowIsNamedAndEveryLabelSaysItsText)
{
    Windows w;
    const struct {
        const char* window;
        // The window is built when the function is called, so each case opens its own only when
        // its turn comes. Windows of earlier cases stay open, as the fixture keeps them.
        std::function<QList<QWidget*>()> show; // what to walk; a window with tabs, once per tab
    } cases[] = {
        {"main window, grid", [&w] { return QList<QWidget*>{w.mainWindow(ViewMode::grid)}; }},
        {"main window, table", [&w] { return QList<QWidget*>{w.mainWindow(ViewMode::list)}; }},
        {"Quick Open", [&w] { return QList<QWidget*>{w.quickOpen()}; }},
        {"tray search", [&w] { return QList<QWidget*>{w.traySearch()->popup()}; }},
        {"Settings",
         [&w] {
             SettingsWindow* settings = w.settingsWindow();
             auto* tabs = settings->findChild<QTabWidget*>();
             QList<QWidget*> pages;
             // The same window is listed once per tab, so the length of the list tells the loop
             // below how many tabs to visit: with four tabs, walks 0 to 3 turn to the tabs 0 to 3.
             for (int i = 0; i < tabs->count(); ++i)
                 pages.append(settings);
             return pages;
         }},
        {"Feedback", [&w] { return QList<QWidget*>{w.feedbackWindow()}; }},
        {"Tips", [&w] { return QList<QWidget*>{w.shown(w.keep(std::make_shared<TipsWindow>()))}; }},
        {"tag editor",
         [&w] {
             // The sheet is given only the store, so the bookmarks to edit must be set there
             // before it is created. The two chosen have different tags.
             w.store->editTags({w.at(0).id, w.at(2).id});
             return QList<QWidget*>{w.shown(w.keep(std::make_shared<TagEditorSheet>(*w.store)))};
         }},
        {"Edit Category",
         [&w] {
             return QList<QWidget*>{w.shown(
                 w.keep(std::make_shared<RenameCategorySheet>(*w.store, w.store->categories().first())))};
         }},
        {"New Category",
         [&w] { return QList<QWidget*>{w.shown(w.keep(std::make_shared<NewCategorySheet>(*w.store)))}; }},
        {"Rename tag",
         [&w] {
             return QList<QWidget*>{
                 w.shown(w.keep(std::make_shared<RenameTagAlert>(QStringLiteral("news"))))};
         }},
    };
    for (const auto& c : cases) {
        const QList<QWidget*> walks = c.show();
        for (int i = 0; i < walks.size(); ++i) {
            // Tabs are switched only when a case asked for more than one walk; a window listed
            // once is walked as it stands. The events run after the switch, so the new page is
            // showing before it is read.
            if (auto* tabs = walks[i]->findChild<QTabWidget*>(); tabs && walks.size() > 1) {
                tabs->setCurrentIndex(i);
                QApplication::processEvents();
            }
            const QStringList faults = faultsOf(walks[i]);
            // Expected, not asserted, so the remaining tabs and windows are still walked after a
            // fault. The message names the case and the walk, then gives one fault per line.
            EXPECT_TRUE(faults.isEmpty())
                << c.window << " (walk " << i << "):\n  " << qPrintable(faults.join(QStringLiteral("\n  ")));
        }
    }
}
