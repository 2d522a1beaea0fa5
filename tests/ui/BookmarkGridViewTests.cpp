#include "export/HTMLExporter.h"
#include "ui/app/FileActions.h"
#include "ui/views/BookmarkCollectionView.h"
#include "ui/views/BookmarkGridModel.h"
#include "ui/views/BookmarkGridView.h"
#include "ui/views/CardPainter.h"
#include "ui/views/CollectionHeader.h"

#include "PaneFixture.h"
#include "support/CountingOrganizeRuns.h"

#include <QApplication>
#include <QMimeData>
#include <QTest>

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
    QTest::keyClick(&p.grid(), Qt::Key_Delete);
    EXPECT_EQ(p.store->bookmarks().size(), 7);
    EXPECT_FALSE(p.store->keyboardFocus());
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
    QList<Bookmark> many = p.store->bookmarks();
    for (int i = 0; i < 60; ++i)
        many.append(ViewFixture::bookmark(QStringLiteral("https://site%1.example.org/").arg(i),
                                          QStringLiteral("Page %1").arg(i)));
    p.store->setBookmarks(many);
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
