#include "export/HTMLExporter.h"
#include "ui/app/FileActions.h"
#include "ui/views/BookmarkCollectionView.h"
#include "ui/views/BookmarkGridModel.h"
#include "ui/views/BookmarkGridView.h"
#include "ui/views/CardPainter.h"
#include "ui/views/CollectionHeader.h"

#include "DeleteCases.h"
#include "PaneFixture.h"
#include "support/CountingOrganizeRuns.h"

#include "ui/theme/Look.h"

#include <QApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

struct Pane : PaneFixture {
    using PaneFixture::PaneFixture;
};

} // namespace

TEST(BookmarkGridViewTest, ClicksCallTheStore)
{
    Pane p;
    // Nothing selected: a plain click opens and selects nothing.
    p.click(0);
    ASSERT_EQ(p.workspace->openings.size(), 1);
    EXPECT_EQ(p.workspace->openings.first().urls.first(), QUrl(p.at(0).url.absoluteString()));
    EXPECT_TRUE(p.store->selectedBookmarks().isEmpty());
    EXPECT_EQ(p.store->bookmarks().at(0).openCount, 1);

    // Ctrl toggles; then a plain click adds instead of opening.
    p.click(2, Qt::ControlModifier);
    p.click(3);
    EXPECT_EQ(p.store->selectedBookmarks(), (QSet<QUuid>{p.idAt(2), p.idAt(3)}));
    EXPECT_EQ(p.workspace->openings.size(), 1);

    // Shift extends from the anchor (3) to the target, removing nothing.
    p.click(6, Qt::ShiftModifier);
    EXPECT_EQ(p.store->selectedBookmarks(),
              (QSet<QUuid>{p.idAt(2), p.idAt(3), p.idAt(4), p.idAt(5), p.idAt(6)}));
    EXPECT_EQ(p.pane->overlay(), CollectionPresenter::Overlay::selectionBar);

    // Escape empties the selection and the focus.
    p.store->setKeyboardFocus(p.idAt(1));
    QTest::keyClick(&p.grid(), Qt::Key_Escape);
    EXPECT_TRUE(p.store->selectedBookmarks().isEmpty());
    EXPECT_FALSE(p.store->keyboardFocus());
}

TEST(BookmarkGridViewTest, StarTogglesTheFavouriteWithoutOpening)
{
    Pane p;
    const int row = 1; // a favourite: its star always shows
    ASSERT_TRUE(p.at(row).isFavorite);
    const auto look =
        CollectionPresenter::cardLook(p.at(row), std::nullopt, false, false, false, false, QColor());
    const QRectF star = CardPainter::geometry(p.grid().cardRect(row), p.at(row), look).star;
    QTest::mouseClick(p.grid().viewport(), Qt::LeftButton, {}, star.center().toPoint());
    EXPECT_FALSE(p.store->bookmarks().at(row).isFavorite);
    EXPECT_TRUE(p.workspace->openings.isEmpty());
    EXPECT_TRUE(p.store->selectedBookmarks().isEmpty());
}

TEST(BookmarkGridViewTest, KeysMoveTheFocusAndAct)
{
    Pane p;
    QTest::keyClick(&p.grid(), Qt::Key_Right);
    EXPECT_EQ(p.store->keyboardFocus(), p.idAt(0));
    QTest::keyClick(&p.grid(), Qt::Key_Right);
    QTest::keyClick(&p.grid(), Qt::Key_Down);
    const int columns = p.grid().columns();
    EXPECT_EQ(columns, CollectionPresenter::columns(p.grid().viewport()->width() - 48));
    EXPECT_EQ(p.store->keyboardFocus(), p.idAt(std::min(1 + columns, 7)));
    QTest::keyClick(&p.grid(), Qt::Key_Space);
    EXPECT_TRUE(p.store->bookmarks().at(std::min(1 + columns, 7)).isFavorite);
    QTest::keyClick(&p.grid(), Qt::Key_Return);
    EXPECT_EQ(p.workspace->openings.size(), 1);
    const QUuid next = p.idAt(std::min(1 + columns, 7) + 1);
    QTest::keyClick(&p.grid(), Qt::Key_Delete);
    EXPECT_EQ(p.store->bookmarks().size(), 7);
    EXPECT_EQ(p.store->keyboardFocus(), next); // the card that took the deleted one's place
}

TEST(BookmarkGridViewTest, DraggingCarriesTheUrl)
{
    Pane p;
    std::unique_ptr<QMimeData> mime(p.grid().gridModel().mimeData({p.grid().gridModel().index(2)}));
    ASSERT_EQ(mime->urls().size(), 1);
    EXPECT_EQ(mime->urls().first(), QUrl(QStringLiteral("https://www.bbc.co.uk/news")));
    EXPECT_EQ(mime->text(), QStringLiteral("https://www.bbc.co.uk/news"));
}

TEST(BookmarkGridViewTest, HeaderEmptyStateAndTitleFollowTheSidebar)
{
    Pane p;
    EXPECT_EQ(p.pane->windowTitleText(), "All Bookmarks — 8 bookmarks");
    EXPECT_EQ(p.grid().header()->countLine(), "8 bookmarks");
    p.store->setSelection(SidebarItem::category(p.store->categories().first().id));
    EXPECT_EQ(p.grid().header()->header().title, "Development");
    EXPECT_EQ(p.grid().header()->countLine(), "3 bookmarks · Code, docs and tools.");
    p.store->setSelection(SidebarItem::broken());
    EXPECT_EQ(p.pane->overlay(), CollectionPresenter::Overlay::brokenLinksBar);
    p.store->setSelection(SidebarItem::unsorted());
    p.store->setSearchText(QStringLiteral("zzzz-nothing"));
    EXPECT_EQ(p.pane->currentContent(), static_cast<QWidget*>(p.pane->emptyState()));
    EXPECT_EQ(p.pane->emptyState()->state().label, "No Matches");
    p.store->setSearchText(QString());
    p.store->setSelection(SidebarItem::tag(QStringLiteral("nothing")));
    EXPECT_EQ(p.pane->emptyState()->state().label, "Nothing in #nothing Yet");
    p.store->setSelection(SidebarItem::all());
    EXPECT_EQ(p.pane->currentContent(), static_cast<QWidget*>(p.pane->grid()));
}

TEST(BookmarkGridViewTest, PasteAddsLinksFromTheClipboard)
{
    Pane p(true);
    p.pasteboard->text.reset();
    QTest::keySequence(&p.grid(), QKeySequence::Paste); // nothing offered: the key passes on
    EXPECT_FALSE(p.store->toast());
    p.pasteboard->text = QStringLiteral("see https://new.example/page");
    QTest::keySequence(&p.grid(), QKeySequence::Paste);
    QElapsedTimer timer;
    timer.start();
    while (p.store->bookmarks().size() < 9 && timer.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(p.store->bookmarks().size(), 9);
    EXPECT_EQ(p.store->bookmarks().last().url.absoluteString(), "https://new.example/page");
}

TEST(BookmarkGridViewTest, OnlyCardsInViewArePainted)
{
    ViewFixture f;
    QList<Bookmark> many;
    for (int i = 0; i < 20000; ++i)
        many.append(ViewFixture::bookmark(QStringLiteral("https://site%1.example/").arg(i),
                                          QStringLiteral("Page %1").arg(i)));
    f.store->setBookmarks(many);
    BookmarkCollectionView pane(*f.store, f.panels);
    pane.resize(1000, 700);
    QImage image(pane.size(), QImage::Format_ARGB32);
    pane.render(&image);
    EXPECT_GT(pane.grid()->lastPaintedRows(), 0);
    EXPECT_LT(pane.grid()->lastPaintedRows(), 40);
    pane.grid()->scrollToRow(19999);
    pane.render(&image);
    EXPECT_LT(pane.grid()->lastPaintedRows(), 40);
}

TEST(FileActionsTest, ExportWritesTheFileAndReportsFailure)
{
    ViewFixture f;
    f.fillLibrary();
    BookmarkCollectionView pane(*f.store, f.panels);
    f.panels.saveLocation = f.folder.file(QStringLiteral("out.html"));
    QCoro::waitFor(
        FileActions::exportLibrary(*f.store, f.panels, QDateTime(QDate(2026, 3, 7), QTime(23, 30), Qt::UTC)));
    EXPECT_EQ(f.panels.suggestedNames.last(), "Tidewell 2026-03-07.html");
    EXPECT_TRUE(f.folder.read(QStringLiteral("out.html")).contains("https://github.com/"));
    ASSERT_TRUE(f.store->toast());
    EXPECT_EQ(f.store->toast()->message, "Exported to out.html");
    EXPECT_EQ(f.workspace->revealed, QStringList{f.panels.saveLocation.value()});

    // A failure says why, as the system words it.
    f.panels.saveLocation = f.folder.file(QStringLiteral("missing/folder/out.html"));
    QCoro::waitFor(FileActions::exportLibrary(*f.store, f.panels));
    EXPECT_EQ(f.store->toast()->message, "Couldn't save the file: No such file or directory");
    EXPECT_EQ(f.store->toast()->symbol, "exclamationmark.triangle");
    EXPECT_EQ(f.workspace->revealed.size(), 1);
    f.panels.saveLocation = f.folder.file(QStringLiteral("out.html/inside.html")); // below a file
    QCoro::waitFor(FileActions::exportLibrary(*f.store, f.panels));
    EXPECT_EQ(f.store->toast()->message, "Couldn't save the file: Not a directory");

    f.panels.saveLocation.reset(); // cancelled: nothing is written or revealed
    QCoro::waitFor(FileActions::exportLibrary(*f.store, f.panels));
    EXPECT_EQ(f.workspace->revealed.size(), 1);
}

// The document is made and written off the main thread, which goes on answering meanwhile: the
// call returns before the file is there, and the file holds what the exporter makes of the library.
TEST(FileActionsTest, ExportIsWrittenWhileTheWindowGoesOnWithTheExportersBytes)
{
    ViewFixture f;
    f.fillLibrary();
    f.panels.saveLocation = f.folder.file(QStringLiteral("out.html"));
    [[maybe_unused]] auto exporting = FileActions::exportLibrary(*f.store, f.panels);
    EXPECT_FALSE(QFile::exists(*f.panels.saveLocation));
    EXPECT_FALSE(f.store->toast().has_value());
    ASSERT_TRUE(runUntil([&f] { return f.store->toast().has_value(); }));
    EXPECT_EQ(f.store->toast()->message, "Exported to out.html");
    EXPECT_EQ(f.folder.read(QStringLiteral("out.html")),
              HTMLExporter::exportLibrary(f.store->bookmarks(), f.store->categories(),
                                          QStringLiteral("Tidewell"), f.store->clock())
                  .toUtf8());
}

// An imported file's bookmarks go into the categories there are; only a library without any is
// organized, and a file that adds nothing starts no run.
TEST(FileActionsTest, ImportSortsIntoTheCategoriesOrOrganizesWithoutThem)
{
    struct Case {
        const char* name;
        bool categories;
        const char* address;
        int organized;
        int sorted;
    };
    const Case cases[] = {
        {"no categories", false, "https://new.example/", 1, 0},
        {"categories", true, "https://new.example/", 0, 1},
        {"nothing new", true, "https://github.com/", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto runs = std::make_shared<CountingOrganizeRuns>();
        ViewFixture f(true, [&runs](ViewFixture& v) { v.organizeRuns = runs; });
        f.fillLibrary();
        if (!c.categories) {
            QList<Bookmark> unfiled = f.store->bookmarks();
            for (Bookmark& bookmark : unfiled)
                bookmark.categoryID.reset();
            f.store->setBookmarks(unfiled);
            f.store->setCategories({});
        }
        f.folder.write(QStringLiteral("export.html"),
                       QByteArrayLiteral("<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n<DT><A HREF=\"") +
                           c.address + QByteArrayLiteral("\">A page</A>\n</DL><p>\n"));
        f.panels.filesToOpen = {f.folder.file(QStringLiteral("export.html"))};
        QCoro::waitFor(FileActions::importFile(*f.store, f.panels));
        EXPECT_EQ(runs->organized, c.organized);
        EXPECT_EQ(runs->sorted, c.sorted);
    }
}

// A file holding an address too long to keep and three others, imported into a library with
// categories: the sort that follows takes the import toast's place at once, and the toast the person
// is left with when it ends still says what was left out.
TEST(FileActionsTest, TheToastAfterTheSortThatFollowsNamesTheAddressTooLongToKeep)
{
    ViewFixture f(true); // the standard runs: the rule sorter
    f.store->setCategories({ViewFixture::category(QStringLiteral("Work"), QStringLiteral("doc.text"), 0)});
    const QByteArray overlong = "https://long.example/" + QByteArray(BookmarkFilter::longestAddress, 'a');
    f.folder.write(QStringLiteral("one-mib.html"),
                   "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n"
                   "<DT><A HREF=\"https://one.example/\">One</A>\n"
                   "<DT><A HREF=\"" +
                       overlong +
                       "\">Long</A>\n"
                       "<DT><A HREF=\"https://two.example/\">Two</A>\n"
                       "<DT><A HREF=\"https://three.example/\">Three</A>\n</DL><p>\n");
    f.panels.filesToOpen = {f.folder.file(QStringLiteral("one-mib.html"))};
    QStringList raised;
    QObject::connect(f.store.get(), &LibraryStore::toastChanged, [&] {
        if (f.store->toast())
            raised.append(f.store->toast()->message);
    });
    QCoro::waitFor(FileActions::importFile(*f.store, f.panels));
    ASSERT_TRUE(runUntil([&] { return !f.store->isOrganizing(); }) && deliverPosted());
    EXPECT_EQ(f.store->bookmarks().size(), 3);
    const QStringList expected{
        QStringLiteral("Imported 3 bookmarks from one-mib.html; 1 address was too long to keep"),
        QStringLiteral("Sorted 3 new bookmarks; 1 address was too long to keep")};
    EXPECT_EQ(raised, expected);
    ASSERT_TRUE(f.store->toast());
    EXPECT_EQ(f.store->toast()->message, expected.last());
}

TEST(FileActionsTest, FileNameUsesTheUtcDate)
{
    const QDateTime eastOfUtc(QDate(2026, 3, 8), QTime(0, 30), QTimeZone(3600 * 9));
    EXPECT_EQ(FileActions::exportFileName(eastOfUtc), "Tidewell 2026-03-07.html");
}

// Typing a search that shrinks the list below a screenful must not change the column count: the
// scroll bar lies over the content instead of taking its width.
TEST(BookmarkGridViewTest, ColumnsDoNotJumpWhenTheScrollBarGoes)
{
    Pane p;
    p.addPages(60);
    // Just wider than where 3, 4 and 5 columns of 210 points (14 apart) begin to fit, where a bar
    // taking its width from the content would drop a column.
    const int margins = 2 * BookmarkGridView::sideMargin;
    for (const int width :
         {658 + margins + 2, 658 + margins + 8, 658 + margins + 14, 882 + margins + 2, 882 + margins + 8,
          882 + margins + 14, 1106 + margins + 2, 1106 + margins + 8, 1106 + margins + 14}) {
        p.pane->resize(width, 700);
        p.store->setSearchText(QString());
        QApplication::processEvents();
        const int full = p.grid().columns();
        p.store->setSearchText(QStringLiteral("Page 7"));
        QApplication::processEvents();
        ASSERT_EQ(p.grid().columns(), full) << "at " << width << " points";
    }
}

namespace {

// The pane in an active window beside a search field, so the grid can have and lose keyboard focus.
struct FocusedPane : ViewFixture {
    QWidget window;
    QLineEdit* field = new QLineEdit(&window);
    BookmarkCollectionView* pane = new BookmarkCollectionView(*store, panels, &window);

    explicit FocusedPane(int extra = 0)
    {
        fillLibrary();
        QList<Bookmark> many = store->bookmarks();
        for (int i = 0; i < extra; ++i)
            many.append(ViewFixture::bookmark(QStringLiteral("https://site%1.example.org/").arg(i),
                                              QStringLiteral("Page %1").arg(i)));
        store->setBookmarks(many);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        layout->addWidget(pane, 1);
        window.resize(1000, 740);
        window.show();
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
    }
    BookmarkGridView& grid() const { return *pane->grid(); }
    QUuid idAt(int row) const { return grid().gridModel().bookmark(row).id; }
    QImage cards() const
    {
        QApplication::processEvents();
        return grid().viewport()->grab().toImage();
    }
    bool inView(int row) const { return grid().viewport()->rect().contains(grid().cardRect(row)); }
};

bool near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 60;
}

} // namespace

// After a delete the focus is on the card that took the place of the first one deleted, else the one
// before it, and the next arrow goes on from there, whichever way the cards were deleted.
TEST(BookmarkGridViewTest, AfterADeleteTheCardThatTookThePlaceHasTheFocus)
{
    for (const DeleteCase& c : deleteCases()) {
        SCOPED_TRACE(c.name);
        FocusedPane p;
        const QUuid expected = p.idAt(c.focused);
        p.grid().setFocus(Qt::TabFocusReason);
        if (c.deleted.size() == 1) {
            p.store->setKeyboardFocus(p.idAt(c.deleted.first()));
        } else {
            QSet<QUuid> selected;
            for (int row : c.deleted)
                selected.insert(p.idAt(row));
            p.store->setSelectedBookmarks(selected);
        }
        QTest::keyClick(&p.grid(), Qt::Key_Delete);
        ASSERT_EQ(p.store->bookmarks().size(), 8 - c.deleted.size());
        EXPECT_EQ(p.store->keyboardFocus(), expected);
        EXPECT_EQ(QApplication::focusWidget(), &p.grid());
        const int row = *p.grid().gridModel().row(expected);
        QTest::keyClick(&p.grid(), row + 1 < p.grid().gridModel().rowCount() ? Qt::Key_Right : Qt::Key_Left);
        EXPECT_EQ(std::abs(*p.grid().gridModel().row(*p.store->keyboardFocus()) - row), 1);
    }
}

// Cards that leave by themselves (duplicates folded as the library loads, a browser's sync) are no
// delete of the person's: with no card focused, none takes the focus and the grid stays where it was.
TEST(BookmarkGridViewTest, CardsThatLeaveByThemselvesMoveNoFocus)
{
    FocusedPane p(60);
    p.grid().setFocus(Qt::TabFocusReason);
    p.store->setKeyboardFocus(std::nullopt);
    ASSERT_EQ(p.grid().verticalScrollBar()->value(), 0);
    QList<Bookmark> left = p.store->bookmarks();
    const QUuid farDown = p.idAt(50);
    left.removeIf([&farDown](const Bookmark& b) { return b.id == farDown; });
    p.store->setBookmarks(left);
    QApplication::processEvents();
    EXPECT_EQ(p.store->keyboardFocus(), std::nullopt);
    EXPECT_EQ(p.grid().verticalScrollBar()->value(), 0);
}

// A card shows the focus ring only while the grid has the keyboard focus and the card is the focused
// one; a selected card with the focus shows the ring over its selection, unlike every other one.
TEST(BookmarkGridViewTest, TheFocusRingShowsWhereTheKeysActAndOverTheSelection)
{
    FocusedPane p;
    const QRect first = p.grid().cardRect(0);
    const QPoint edge(first.left() + 1, first.center().y()); // on the card's own edge ring
    const QColor ring = Look::focusRing(p.grid().palette());
    p.field->setFocus(Qt::TabFocusReason);
    p.grid().setFocus(Qt::TabFocusReason);
    ASSERT_EQ(p.store->keyboardFocus(), p.idAt(0));
    EXPECT_TRUE(near(p.cards().pixelColor(edge), ring));
    const QImage unfocusedElsewhere = [&p] {
        p.field->setFocus(Qt::TabFocusReason);
        return p.cards();
    }();
    ASSERT_EQ(p.store->keyboardFocus(), p.idAt(0));
    EXPECT_FALSE(near(unfocusedElsewhere.pixelColor(edge), ring)) << "the ring stays after the focus left";

    // In selection mode: cards 0 and 1 selected, card 1 focused. Just outside each card: the ring
    // around the focused one, nothing around the other.
    p.store->setSelectedBookmarks({p.idAt(0), p.idAt(1)});
    p.grid().setFocus(Qt::TabFocusReason);
    p.store->setKeyboardFocus(p.idAt(1));
    const QImage selected = p.cards();
    const auto outside = [&p](int row) {
        const QRect card = p.grid().cardRect(row);
        return QPoint(card.left() - CardPainter::focusRingOutset + 1, card.center().y());
    };
    EXPECT_TRUE(near(selected.pixelColor(outside(1)), ring));
    EXPECT_FALSE(near(selected.pixelColor(outside(0)), ring));
    // The focused card is drawn as selected otherwise: inside its edge the two look alike.
    const QRect a = p.grid().cardRect(0), b = p.grid().cardRect(1);
    EXPECT_EQ(selected.pixelColor(a.left() + 1, a.center().y()),
              selected.pixelColor(b.left() + 1, b.center().y()));
    p.field->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(near(p.cards().pixelColor(outside(1)), ring));
}

// A search typed and cleared: the focused card comes into view when the keys come back to the grid,
// so the next arrow goes on from a card the person sees; the field keeps the focus meanwhile.
TEST(BookmarkGridViewTest, AfterASearchIsClearedTheFocusedCardIsInView)
{
    FocusedPane p(60);
    const int far = 50;
    p.grid().setFocus(Qt::TabFocusReason);
    p.store->setKeyboardFocus(p.idAt(far));
    p.grid().scrollToRow(far);
    ASSERT_TRUE(p.inView(far));
    p.field->setFocus(Qt::TabFocusReason);
    p.field->setText(QStringLiteral("Page 1"));
    p.store->setSearchText(p.field->text());
    QApplication::processEvents();
    p.field->clear();
    p.store->setSearchText(QString());
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), p.field);
    ASSERT_FALSE(p.inView(far)); // the search scrolled the grid back to the top

    for (const Qt::FocusReason reason : {Qt::TabFocusReason, Qt::ShortcutFocusReason}) {
        p.field->setFocus(Qt::TabFocusReason);
        p.grid().verticalScrollBar()->setValue(0);
        p.grid().setFocus(reason);
        EXPECT_EQ(p.store->keyboardFocus(), p.idAt(far));
        EXPECT_TRUE(p.inView(far));
    }
    QTest::keyClick(&p.grid(), Qt::Key_Right);
    EXPECT_EQ(p.store->keyboardFocus(), p.idAt(far + 1));
}
