#include "ViewFixture.h"
#include "platform/core/UndoManager.h"
#include "platform/testing/ScriptedPrompter.h"
#include "ui/views/BookmarkTableModel.h"
#include "ui/views/BookmarkTableView.h"

#include <QKeyEvent>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

QStringList titles(const VisibleList& list, const QList<qsizetype>& rows)
{
    QStringList result;
    for (qsizetype row : rows)
        result.append(list.at(row).title);
    return result;
}

} // namespace

TEST(BookmarkTableModelTest, SortsStablyPerColumn)
{
    QList<Bookmark> library{
        ViewFixture::bookmark(QStringLiteral("https://b.example/"), QStringLiteral("item 10")),
        ViewFixture::bookmark(QStringLiteral("https://www.a.example/"), QStringLiteral("Item 2")),
        ViewFixture::bookmark(QStringLiteral("https://c.example/"), QStringLiteral("apple")),
        ViewFixture::bookmark(QStringLiteral("https://a.example/x"), QStringLiteral("Zebra")),
    };
    library[0].dateAdded = QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    library[2].dateAdded = QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
    const VisibleList list(library);
    using M = BookmarkTableModel;
    EXPECT_EQ(titles(list, M::order(list, M::title, Qt::AscendingOrder, false)),
              (QStringList{"apple", "Item 2", "item 10", "Zebra"}));
    // Equal hosts keep the list's order, in both directions.
    EXPECT_EQ(titles(list, M::order(list, M::site, Qt::AscendingOrder, false)),
              (QStringList{"Item 2", "Zebra", "item 10", "apple"}));
    EXPECT_EQ(titles(list, M::order(list, M::site, Qt::DescendingOrder, false)),
              (QStringList{"apple", "item 10", "Item 2", "Zebra"}));
    // Undated first.
    EXPECT_EQ(titles(list, M::order(list, M::added, Qt::AscendingOrder, false)),
              (QStringList{"Item 2", "Zebra", "apple", "item 10"}));
    // While searching the ranking stays.
    EXPECT_EQ(titles(list, M::order(list, M::title, Qt::AscendingOrder, true)),
              (QStringList{"item 10", "Item 2", "apple", "Zebra"}));

    library[0].tags = QStringList{"news", "daily"};
    EXPECT_EQ(M::tagsText(library[0]), QStringLiteral("#news #daily"));
    EXPECT_EQ(M::tagsText(library[1]), QString());
    EXPECT_EQ(M::addedText(library[1]), QStringLiteral("-"));
}

namespace {

struct TableFixture : ViewFixture {
    UndoManager undo;
    ScriptedPrompter prompter;
    TableFixture()
    {
        fillLibrary();
        store->setUndoManager(&undo);
    }
    void selectTitles(BookmarkTableView& table, const QStringList& wanted)
    {
        table.clearSelection();
        for (int row = 0; row < table.tableModel()->rowCount(); ++row) {
            if (wanted.contains(table.tableModel()->bookmarkAt(row).displayTitle()))
                table.selectionModel()->select(table.tableModel()->index(row, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
};

} // namespace

TEST(BookmarkTableViewTest, SelectionIsTheTablesOwnAndClearsWithTheSidebarItem)
{
    TableFixture f;
    BookmarkTableView table(*f.store, f.prompter);
    table.show();
    ASSERT_EQ(table.tableModel()->rowCount(), f.store->visibleBookmarks().size());
    EXPECT_EQ(table.tableModel()->bookmarkAt(0).displayTitle(), QStringLiteral("A page that is gone"));
    f.selectTitles(table, {QStringLiteral("Hacker News"), QStringLiteral("BBC News - Home")});
    EXPECT_EQ(table.selectedIds().size(), 2);
    EXPECT_TRUE(f.store->selectedBookmarks().isEmpty());

    // A change of the library keeps the rows still shown.
    f.store->toggleFavorite(f.at(4).id);
    EXPECT_EQ(table.selectedIds().size(), 2);
    // Another sidebar item: nothing selected, so Delete deletes nothing; also when the item
    // changed while the table was hidden.
    table.hide();
    f.store->toggleFavorite(f.at(4).id);
    f.store->setSelection(SidebarItem::favorites());
    table.show();
    EXPECT_TRUE(table.selectedIds().isEmpty());
    EXPECT_EQ(table.tableModel()->rowCount(), f.store->visibleBookmarks().size());
    const qsizetype before = f.store->bookmarks().size();
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(&table, &del);
    EXPECT_EQ(f.store->bookmarks().size(), before);
}

// The Site column reads an international name in Unicode; the row's host stays the site's key.
TEST(BookmarkTableViewTest, TheSiteColumnShowsInternationalNamesInUnicode)
{
    TableFixture f;
    f.store->setBookmarks(
        {ViewFixture::bookmark(QStringLiteral("https://xn--bcher-kva.de/"), QStringLiteral("Books"))});
    BookmarkTableView table(*f.store, f.prompter);
    table.show();
    ASSERT_EQ(table.tableModel()->rowCount(), 1);
    const QString readable = QString::fromUtf8("bücher.de");
    EXPECT_EQ(table.tableModel()->index(0, BookmarkTableModel::site).data(), readable);
    EXPECT_EQ(table.tableModel()->index(0, BookmarkTableModel::site).data(Qt::AccessibleTextRole), readable);
    EXPECT_EQ(table.tableModel()->index(0, 0).data(BookmarkTableModel::HostRole), "xn--bcher-kva.de");
}

// An untitled bookmark is titled by its host as the Site column reads it (escapes decoded, names in
// Unicode), sorts by that title and is found by it; the library keeps the title empty.
TEST(BookmarkTableViewTest, AnUntitledBookmarkIsTitledByItsHostAsRead)
{
    TableFixture f;
    const QList<std::pair<QString, QString>> cases = {
        {QStringLiteral("https://b%c3%bccher.de/a"), QString::fromUtf8("bücher.de")},
        {QStringLiteral("https://xn--bcher-kva.de/b"), QString::fromUtf8("bücher.de")},
        {QStringLiteral("https://%e4%be%8b%e3%81%88.jp/"), QString::fromUtf8("例え.jp")},
    };
    QList<Bookmark> library;
    for (const auto& [address, shown] : cases)
        library.append(ViewFixture::bookmark(address, QString()));
    library.append(ViewFixture::bookmark(QStringLiteral("https://a.example/"), QStringLiteral("Apple")));
    library.append(ViewFixture::bookmark(QStringLiteral("https://c.example/"), QStringLiteral("Cherry")));
    f.store->setBookmarks(library);
    BookmarkTableView table(*f.store, f.prompter);
    table.show();
    BookmarkTableModel& model = *table.tableModel();
    ASSERT_EQ(model.rowCount(), library.size());
    for (const auto& [address, shown] : cases) {
        SCOPED_TRACE(address.toStdString());
        const int row = model.rowOf(std::find_if(library.cbegin(), library.cend(), [&](const Bookmark& b) {
                                        return b.url.absoluteString() == address;
                                    })->id);
        ASSERT_GE(row, 0);
        EXPECT_EQ(model.index(row, BookmarkTableModel::title).data(), shown);
        EXPECT_EQ(model.index(row, BookmarkTableModel::title).data(Qt::AccessibleTextRole), shown);
        EXPECT_TRUE(model.bookmarkAt(row).title.isEmpty());
    }

    const auto shownTitles = [&] {
        QStringList result;
        for (int row = 0; row < model.rowCount(); ++row)
            result.append(model.index(row, BookmarkTableModel::title).data().toString());
        return result;
    };
    model.setSort(BookmarkTableModel::title, Qt::AscendingOrder);
    EXPECT_EQ(shownTitles(),
              (QStringList{"Apple", QString::fromUtf8("bücher.de"), QString::fromUtf8("bücher.de"), "Cherry",
                           QString::fromUtf8("例え.jp")}));
    f.store->setSearchText(QString::fromUtf8("bücher"));
    EXPECT_EQ(shownTitles(), (QStringList{QString::fromUtf8("bücher.de"), QString::fromUtf8("bücher.de")}));
    f.store->setSearchText(QString::fromUtf8("例え"));
    EXPECT_EQ(shownTitles(), (QStringList{QString::fromUtf8("例え.jp")}));
}

TEST(BookmarkTableViewTest, DeleteWithUndoAndManyRowMenu)
{
    TableFixture f;
    BookmarkTableView table(*f.store, f.prompter);
    table.show();
    f.selectTitles(table, {QStringLiteral("Hacker News"), QStringLiteral("Tide - Wikipedia")});
    const qsizetype before = f.store->bookmarks().size();
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(&table, &del);
    EXPECT_EQ(f.store->bookmarks().size(), before - 2);
    f.undo.undo();
    EXPECT_EQ(f.store->bookmarks().size(), before);

    const QList<QUuid> three{f.at(0).id, f.at(1).id, f.at(2).id};
    std::unique_ptr<QMenu> menu(table.menuFor(three, nullptr));
    ASSERT_TRUE(menu);
    QStringList entries;
    for (QAction* action : menu->actions())
        entries.append(action->text());
    EXPECT_EQ(entries, (QStringList{"Move 3 to", "Tag 3 Bookmarks…", "Delete 3 Bookmarks"}));
    EXPECT_EQ(table.menuFor({}, nullptr), nullptr);
}

TEST(BookmarkTableViewTest, OpeningManyAsksFirstAndGoesInLibraryOrder)
{
    TableFixture f;
    QList<Bookmark> many;
    for (int i = 0; i < 21; ++i)
        many.append(ViewFixture::bookmark(QStringLiteral("https://m%1.example/").arg(i),
                                          QStringLiteral("M %1").arg(i)));
    f.store->setBookmarks(many);
    BookmarkTableView table(*f.store, f.prompter);
    table.show();
    table.selectAll();

    f.prompter.answer = false;
    QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(&table, &ret);
    ASSERT_EQ(f.prompter.asked.size(), 1);
    EXPECT_EQ(f.prompter.asked[0].title, QStringLiteral("Open 21 bookmarks?"));
    EXPECT_TRUE(f.workspace->openings.isEmpty());

    f.prompter.answer = true;
    QCoreApplication::sendEvent(&table, &ret);
    ASSERT_EQ(f.workspace->openings.size(), 21);
    EXPECT_EQ(f.workspace->openings[0].urls.first(), many[0].url.toQUrl());
    EXPECT_EQ(f.workspace->openings[20].urls.first(), many[20].url.toQUrl());

    // Twenty or fewer open at once.
    f.prompter.asked.clear();
    table.openIds({many[3].id, many[1].id});
    EXPECT_TRUE(f.prompter.asked.isEmpty());
    EXPECT_EQ(f.workspace->openings.size(), 23);
    EXPECT_EQ(f.workspace->openings[21].urls.first(), many[1].url.toQUrl());
}

TEST(BookmarkTableModelTest, SortsByTheStoresRanksAndCollatesWhatTheyDoNotKnow)
{
    QList<Bookmark> library;
    for (const auto& [address, title] : {std::pair{"https://b.example/", "item 10"},
                                         {"https://www.a.example/", "Item 2"},
                                         {"https://c.example/", "apple"},
                                         {"https://a.example/x", "Zebra"}})
        library.append(ViewFixture::bookmark(QString::fromLatin1(address), QString::fromLatin1(title)));
    using M = BookmarkTableModel;
    const VisibleList list(library, {3, 2, 1, 0});
    const CollationKeys titles(CollationKeys::Text::displayTitle, library);
    const CollationKeys hosts(CollationKeys::Text::host, library);
    for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        EXPECT_EQ(M::order(list, M::title, order, false, &titles), M::order(list, M::title, order, false));
        EXPECT_EQ(M::order(list, M::site, order, false, &hosts), M::order(list, M::site, order, false));
    }
    // Ranks made before a title changed are not used for it.
    library[0].title = QStringLiteral("aardvark");
    const VisibleList changed(library);
    EXPECT_EQ(::titles(changed, M::order(changed, M::title, Qt::AscendingOrder, false, &titles)),
              (QStringList{"aardvark", "apple", "Item 2", "Zebra"}));

    // The model asks its source for the ranks of the column it sorts by.
    M model;
    QList<CollationKeys::Text> asked;
    model.setRankSource([&](CollationKeys::Text text) -> std::shared_ptr<const TextRanks> {
        asked.append(text);
        return nullptr;
    });
    model.setList(list, {}, false);
    model.setSort(M::site, Qt::AscendingOrder);
    EXPECT_EQ(asked,
              (QList<CollationKeys::Text>{CollationKeys::Text::displayTitle, CollationKeys::Text::host}));
    EXPECT_EQ(model.bookmarkAt(0).title, QStringLiteral("Zebra")); // a.example, first in the list
}
