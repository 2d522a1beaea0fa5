/*
 * Checks the sort orders in three ways: small tables with hand-written results, a store that
 * reuses its name keys between sorts, and a crowded list compared with a plain stable sort. The
 * tables compare titles, while the crowded list compares positions, because its titles repeat and
 * would hide a swapped tie. Name order depends on the default locale, which one test changes and
 * puts back.
 */
#include "store/SortOrder.h"

#include "StoreTestSupport.h"

#include "models/Text.h"

#include <QCollator>

#include <numeric>

#include <gtest/gtest.h>

namespace {

// A template, so it takes whatever list type the sort or the store returns, as long as it holds
// bookmarks.
template <typename List> QStringList titles(const List& list)
{
    QStringList result;
    for (const Bookmark& b : list)
        result.append(b.title);
    return result;
}

// The arguments are in the reverse order of makeBookmark's. With the default address the bookmarks
// share one host, so the title alone tells them apart.
Bookmark titled(const QString& title, const QString& address = QStringLiteral("https://example.com/"))
{
    return makeBookmark(address, title);
}

// Noon UTC keeps the dates independent of the machine's time zone. The day must exist in May, 1 to
// 31.
QDateTime day(int d)
{
    return QDateTime(QDate(2024, 5, d), QTime(12, 0), Qt::UTC);
}

} // namespace

TEST(SortOrder, NamesTitlesAndRawValues)
{
    QStringList raw, labels;
    for (SortOrder order : allSortOrders()) {
        raw.append(rawValue(order));
        labels.append(title(order));
    }
    EXPECT_EQ(raw, QStringList({"imported", "name", "newest", "mostOpened", "site"}));
    EXPECT_EQ(labels, QStringList({"As Imported", "Name", "Newest First", "Most Opened", "Site"}));
    EXPECT_EQ(sortOrderFromRawValue(u"mostOpened"), SortOrder::mostOpened);
    // Raw values match exactly: another case, a leading space or an empty text gives no order, not
    // a default one.
    for (const char16_t* text : {u"MostOpened", u" name", u""})
        EXPECT_EQ(sortOrderFromRawValue(text), std::nullopt);
}

TEST(SortOrder, EachOrderIsAStableSort)
{
    struct Case {
        SortOrder order;
        QList<Bookmark> input;
        QStringList expected;
    };
    // Without a day, dateAdded stays as makeBookmark left it, which is the undated case.
    auto dated = [](const QString& t, std::optional<int> d) {
        Bookmark b = titled(t);
        if (d)
            b.dateAdded = day(*d);
        return b;
    };
    auto opened = [](const QString& t, qint64 count, std::optional<int> d) {
        Bookmark b = titled(t);
        b.openCount = count;
        if (d)
            b.lastOpened = day(*d);
        return b;
    };
    const Case cases[] = {
        {SortOrder::imported, {titled("b"), titled("a")}, {"b", "a"}},
        {SortOrder::name,
         {titled("Item 10"), titled("Item 2"), titled("apple"), titled("Apple"), titled("Banana")},
         {"apple", "Apple", "Banana", "Item 2", "Item 10"}},
        {SortOrder::name, {titled("Zed"), titled("  ")}, {"  ", "Zed"}}, // a blank title sorts by its host
        {SortOrder::newest,
         {dated("u1", {}), dated("old", 1), dated("u2", {}), dated("new", 9), dated("new2", 9)},
         {"new", "new2", "old", "u1", "u2"}},
        {SortOrder::newest, {dated("u1", {}), dated("u2", {}), dated("u3", {})}, {"u1", "u2", "u3"}},
        {SortOrder::mostOpened,
         {opened("never", 0, {}), opened("three-old", 3, 1), opened("never2", 0, {}),
          opened("three-new", 3, 5), opened("three-undated", 3, {}), opened("five", 5, 1)},
         {"five", "three-new", "three-old", "three-undated", "never", "never2"}},
        {SortOrder::site,
         {titled("Zebra", "https://www.example.com/"), titled("\u00e9clair", "https://example.com/a"),
          titled("apple", "https://b.example.org/"), titled("Zoo", "https://EXAMPLE.com/b"),
          titled("x", "mailto:someone@example.com")},
         {"apple", "Zebra", "Zoo", "\u00e9clair", "x"}},
        {SortOrder::name, {}, {}},
        {SortOrder::site, {titled("one")}, {"one"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(titles(apply(c.order, c.input)), c.expected) << rawValue(c.order).toStdString();
}

TEST(SortOrder, TheStoreKeepsNameKeysPerVersionAndLocale)
{
    StoreFixture fixture;
    auto store = fixture.makeStore(true);
    store->setBookmarks({titled("zebra"), titled("\u00f6l"), titled("Item 10"), titled("item 2")});
    store->setSortOrder(SortOrder::name);
    EXPECT_EQ(titles(store->visibleBookmarks()), QStringList({"item 2", "Item 10", "\u00f6l", "zebra"}));

    // Index 0 counts in the stored order, not the sorted one, so "zebra" is renamed. The other
    // three titles are unchanged and their keys are reused.
    store->updateBookmarks([](QList<Bookmark>& bookmarks) { bookmarks[0].title = QStringLiteral("apple"); });
    EXPECT_EQ(titles(store->visibleBookmarks()), QStringList({"apple", "item 2", "Item 10", "\u00f6l"}));
    EXPECT_EQ(store->nameKeys().reused(), 3);

    // Swedish sorts "ö" after "z"; the keys follow the default locale.
    const QLocale before;
    // The default locale belongs to the whole process, so it must be restored for later tests. The
    // checks in between are EXPECTs, which carry on after a failure, so the last line is still
    // reached.
    QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
    store->updateBookmarks([](QList<Bookmark>& bookmarks) { bookmarks[0].title = QStringLiteral("zebra"); });
    EXPECT_EQ(titles(store->visibleBookmarks()), QStringList({"item 2", "Item 10", "zebra", "\u00f6l"}));
    // Again only one title changed, but keys made under different locales can't be compared with
    // each other, so all four are made anew.
    EXPECT_EQ(store->nameKeys().reused(), 0);
    QLocale::setDefault(before);
}

namespace {

// Titles that agree far beyond their first units, repeat, or are blank, over a few hosts.
QList<Bookmark> crowdedLibrary()
{
    const QStringList starts{"A long shared beginning of a title that goes on, ",
                             "a long shared beginning of a title that goes on, ",
                             "\u00c9t\u00e9 ",
                             "Item ",
                             "",
                             "  ",
                             "\u6771\u4eac "};
    const QStringList ends{"2", "10", "b", "B", "", "\u00e9", "z\U0001F600", "\uff76"};
    const QStringList hosts{"https://a.example/", "https://www.a.example/x", "https://b.example/",
                            "mailto:x@y.example"};
    QList<Bookmark> list;
    // For i = 10 this gives host 2, start 30 / 10 = 3 and end 70 % 8 = 6: "Item z\U0001F600" at
    // b.example. Starts recur after 21 bookmarks and ends after 8, so from i = 168 on titles
    // repeat those 168 places earlier, with the same host entry, which produces real ties.
    for (int i = 0; i < 300; ++i)
        list.append(makeBookmark(hosts[i % hosts.size()] + QString::number(i),
                                 starts[(i / 3) % starts.size()] + ends[(i * 7) % ends.size()]));
    return list;
}

// Returns positions, not bookmarks: entry k is the place in the list of the k-th bookmark. Titles
// "b", "a" sorted by name give {1, 0}. The predicate must be a strict ordering, false for equals,
// as std::stable_sort requires.
QList<qsizetype> plainSort(const QList<Bookmark>& list,
                           const std::function<bool(const Bookmark&, const Bookmark&)>& before)
{
    QList<qsizetype> order(list.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return before(list[a], list[b]); });
    return order;
}

} // namespace

TEST(SortOrder, NameAndSiteGiveThePlainStableSortWithOrWithoutTextsMadeAhead)
{
    const QList<Bookmark> list = crowdedLibrary();
    QCollator collator;
    // Numeric mode and case folding must match the settings behind the name order, or the
    // reference would differ from it.
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const auto nameBefore = [&](const Bookmark& a, const Bookmark& b) {
        return collator.sortKey(a.displayTitle()).compare(collator.sortKey(b.displayTitle())) < 0;
    };
    const auto siteBefore = [](const Bookmark& a, const Bookmark& b) {
        const int host = Text::compareCodePoints(Text::composed(a.host()), Text::composed(b.host()));
        if (host != 0)
            return host < 0;
        return Text::compareCodePoints(Text::searchForm(a.displayTitle()),
                                       Text::searchForm(b.displayTitle())) < 0;
    };
    // Both are built from the whole list and looked up by position, so they fit this list in this
    // order only.
    const CollationKeys names(CollationKeys::Text::displayTitle, list);
    const SearchRanker::Records records(list);
    EXPECT_EQ(sortedPositions(SortOrder::name, list), plainSort(list, nameBefore));
    EXPECT_EQ(sortedPositions(SortOrder::name, list, SortTexts{nullptr, &names}),
              plainSort(list, nameBefore));
    EXPECT_EQ(sortedPositions(SortOrder::site, list), plainSort(list, siteBefore));
    EXPECT_EQ(sortedPositions(SortOrder::site, list, SortTexts{&records, nullptr}),
              plainSort(list, siteBefore));

    // A part of the list in an order of its own (as the recent set gives it): ties keep that order.
    QList<qsizetype> among;
    QList<Bookmark> picked;
    // Takes 299, 296, down to 2. Bookmarks 296 and 128 share title and host, so 296 must come
    // first here, though the full list has 128 first.
    for (qsizetype i = list.size() - 1; i >= 0; i -= 3) {
        among.append(i);
        picked.append(list[i]);
    }
    // plainSort answers with places in the picked list, while sortedPositions answers with places
    // in the full one: 0 becomes 299, 1 becomes 296.
    auto inList = [&](const QList<qsizetype>& order) {
        QList<qsizetype> positions;
        for (const qsizetype i : order)
            positions.append(among[i]);
        return positions;
    };
    EXPECT_EQ(sortedPositions(SortOrder::name, list, among, SortTexts{nullptr, &names}),
              inList(plainSort(picked, nameBefore)));
    EXPECT_EQ(sortedPositions(SortOrder::site, list, among, SortTexts{&records, nullptr}),
              inList(plainSort(picked, siteBefore)));
}
