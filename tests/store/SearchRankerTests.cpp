/*
 * Checks the ranker against answers worked out by hand, then against itself on a library large
 * enough to be shared between threads. SearchLibrary holds a few bookmarks known by short names;
 * its helpers pick some of them, make their records and turn a ranking back into names to compare.
 * Other tests build lists where each bookmark earns a known weight, or generate 40000 bookmarks
 * and compare the results for different thread counts. That last test changes the size of the
 * shared background pool and must restore it before it ends.
 */
#include "store/SearchRanker.h"
#include "support/SearchTesting.h"

#include "StoreTestSupport.h"

#include "platform/core/BackgroundPool.h"

#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

// A small library where each query below has a known answer.
struct SearchLibrary {
    // The constructor picks these by position, so their order matters: 0 is Work, 1 Side Projects,
    // 2 Recipes.
    QList<BookmarkCategory> categories{makeCategory(QStringLiteral("Work")),
                                       makeCategory(QStringLiteral("Side Projects")),
                                       makeCategory(QStringLiteral("Recipes"))};
    QList<Bookmark> bookmarks;
    QHash<QString, QUuid> ids; // by name

    // The reference points into the list and may dangle once another bookmark is appended, so
    // finish setting up one bookmark before adding the next.
    Bookmark& add(const QString& name, const QString& address, const QString& title)
    {
        bookmarks.append(makeBookmark(address, title));
        ids.insert(name, bookmarks.last().id);
        return bookmarks.last();
    }

    SearchLibrary()
    {
        const QUuid work = categories[0].id, projects = categories[1].id, recipes = categories[2].id;
        add("notebook", "https://www.notebookcheck.net/review", "Notebook review").categoryID = work;
        add("keynote", "https://support.apple.com/keynote", "Keynote tips").categoryID = projects;
        Bookmark& swift = add("swift", "https://docs.swift.org/book", "Swift Programming Guide");
        swift.tags = QStringList{QStringLiteral("programming"), QStringLiteral("swift")};
        swift.originalPath = {QStringLiteral("Dev")};
        swift.categoryID = work;
        Bookmark& recipe = add("recipe", "https://cooking.nytimes.com/recipes/bread", "Recipe for bread");
        recipe.categoryID = recipes;
        recipe.tags = QStringList{QStringLiteral("cooking")};
        add("kitchen", "https://news.example.com/kitchen", "Kitchen news").categoryID = recipes;
        add("world", "https://www.news.example.com/world", "World news");
        add("printing", "https://en.wikipedia.org/wiki/Printing_press", "Printing press history")
            .originalPath = QStringList{QStringLiteral("Reading"), QStringLiteral("History")};
        Bookmark& marks = add("marks", "https://github.com/tidy/marks", "Bookmarks manager");
        marks.tags = QStringList{QStringLiteral("work"), QStringLiteral("tools")};
        marks.categoryID = projects;
        marks.isFavorite = true;
        // Opens count for 10 at most, so "GitHub" scores 10 + 10 + 3 = 23 here, ahead of the 12
        // that "Github notes" gets for its title.
        marks.openCount = 25;
        add("later", "https://example.org/readme", "Read later list").tags =
            QStringList{QStringLiteral("read-later")};
        add("cafe", "https://bistro.example.fr/", "Caf\u00e9 guide");
        add("garden", "https://garden.example.com/plan?q=seeds", "Garden planner").categoryID = projects;
        Bookmark& gist = add("gist", "https://gist.github.com/abc", "Github notes");
        gist.tags = QStringList{QStringLiteral("work")};
        gist.categoryID = work;
        add("guido", "https://python.example.com/", "Guido van Rossum");
    }

    // Looks names up backwards, by id. A bookmark that was not added through add() comes out as an
    // empty name.
    QStringList names(const QList<Bookmark>& list) const
    {
        QStringList result;
        for (const Bookmark& b : list)
            result.append(ids.key(b.id));
        return result;
    }

    // The result follows the order of the names given, not that of the library; the tests use this
    // to choose the order in which ties must stay.
    QList<Bookmark> only(const QStringList& names) const
    {
        QList<Bookmark> result;
        for (const QString& name : names)
            for (const Bookmark& b : bookmarks)
                if (b.id == ids.value(name))
                    result.append(b);
        return result;
    }

    // Inserts the records one at a time, whereas the large-library test has them made from a whole
    // list.
    SearchRanker::Records records() const
    {
        SearchRanker::Records map;
        for (const Bookmark& b : bookmarks)
            SearchRanker::RecordsTesting::insert(map, b.id, SearchRanker::Record(b));
        return map;
    }
};

} // namespace

// Each case states the complete answer in order, so an extra bookmark fails it as surely as a
// missing one. In "in:work in:proj" both filters must hold, and a bookmark has one category, so
// nothing is left.
TEST(SearchRanker, QueriesFindTheExpectedBookmarksInOrder)
{
    const SearchLibrary library;
    struct Case {
        QString query;
        QStringList expected;
    };
    const Case cases[] = {
        // Title begins (12) before title contains (8); equal scores keep library order.
        {QStringLiteral("note"), {"notebook", "keynote", "gist"}},
        // Host begins (10) plus 10 opens and 3 for a favourite, against a title beginning (12).
        {QStringLiteral("GitHub"), {"marks", "gist"}},
        {QStringLiteral("site:news kitchen"), {"kitchen"}},
        {QStringLiteral("site:www.news"), {"kitchen", "world"}},
        {QStringLiteral("SITE:news"), {"kitchen", "world"}},
        {QStringLiteral("in:work"), {"notebook", "swift", "gist"}},
        {QStringLiteral("in:proj"), {"keynote", "marks", "garden"}},
        {QStringLiteral("in:work in:proj"), {}},
        {QStringLiteral("in:nothing"), {}},
        // Filters only: library order, not scores.
        {QStringLiteral("#work"), {"marks", "gist"}},
        {QStringLiteral("tag:#work"), {"marks", "gist"}},
        {QStringLiteral("#prog"), {"swift"}},
        {QStringLiteral("#Read Later"), {"later"}},
        {QStringLiteral("in:work #work notes"), {"gist"}},
        // A word found only in the address scores 3; "www." finds the host only through the address.
        {QStringLiteral("readme"), {"later"}},
        {QStringLiteral("www.news"), {"world"}},
        // Canonically equivalent spellings match; diacritics are not folded.
        {QStringLiteral("cafe\u0301"), {"cafe"}},
        // "site:" and "in:" alone are ordinary words.
        {QStringLiteral("site:"), {}},
        // Every word must match.
        {QStringLiteral("github zzzz"), {}},
        {QStringLiteral("xqz"), {}},
        // Forgiven typos (the exact reading finds nothing).
        {QStringLiteral("recpie"), {"recipe"}},
        {QStringLiteral("rcipe"), {"recipe"}},
        {QStringLiteral("rpint"), {"printing"}},
        {QStringLiteral("bokmark"), {"marks"}},
        {QStringLiteral("swfit"), {"swift"}},
    };
    const SearchRanker::Records records = library.records();
    for (const Case& c : cases) {
        EXPECT_EQ(library.names(SearchRanker::rank(library.bookmarks, c.query, library.categories, records)),
                  c.expected)
            << c.query.toStdString();
    }
}

TEST(SearchRanker, TyposAreForgivenOnlyWhenTwoOrFewerMatchExactly)
{
    const SearchLibrary library;
    // Made for the whole library although only parts of it are ranked below: records for bookmarks
    // outside the list searched must not add results.
    const SearchRanker::Records records = library.records();
    // Two exact matches: the forgiving reading adds "Guido" after them.
    EXPECT_EQ(library.names(SearchRanker::rank(library.only({"swift", "cafe", "guido"}),
                                               QStringLiteral("guide"), library.categories, records)),
              QStringList({"swift", "cafe", "guido"}));
    // "guide" stands inside the titles of swift and cafe (8 each) and is one letter away from
    // "Guido" (2). Listing guido first therefore does not help it, while swift and cafe keep their
    // given order.
    EXPECT_EQ(library.names(SearchRanker::rank(library.only({"guido", "swift", "cafe"}),
                                               QStringLiteral("guide"), library.categories, records)),
              QStringList({"swift", "cafe", "guido"}));
    // Three exact matches: it does not run.
    Bookmark travel =
        makeBookmark(QStringLiteral("https://travel.example.com/"), QStringLiteral("Travel guide"));
    QList<Bookmark> list = library.only({"swift", "cafe", "guido"});
    list.append(travel);
    const QList<Bookmark> ranked =
        SearchRanker::rank(list, QStringLiteral("guide"), library.categories, records);
    // Three results also show that guido was left out: with three exact matches the forgiving
    // reading must not run. All three score 8, so the added bookmark stays last.
    ASSERT_EQ(ranked.size(), 3); // the record of the travel guide is built on the spot
    EXPECT_EQ(ranked[2].id, travel.id);
}

// The bookmarks are listed from the lowest weight to the highest, so the expected ranking is the
// list reversed. Library order cannot produce it by chance, and two conditions with equal or
// swapped weights would show at once.
TEST(SearchRanker, EachConditionHasItsWeight)
{
    BookmarkCategory team = makeCategory(QStringLiteral("Alpha Team"));
    auto make = [](const char* address, const char* title) {
        return makeBookmark(QString::fromLatin1(address), QString::fromLatin1(title));
    };
    QList<Bookmark> list{
        make("https://nine.example.com/alpha", "Nine"),      // 3: address
        make("https://eight.example.com/", "Eight"),         // 4: folder
        make("https://seven.example.com/", "Seven"),         // 5: category name
        make("https://www.sixalpha.example.com/", "Six"),    // 6: host contains
        make("https://five.example.com/", "Five"),           // 7: a tag begins
        make("https://four.example.com/", "The alpha four"), // 8: title contains
        make("https://alpha.example.com/", "Three"),         // 10: host begins
        make("https://two.example.com/", "Two"),             // 11: a tag equals
        make("https://one.example.com/", "Alpha one"),       // 12: title begins
    };
    // The titles and addresses of these four do not contain "alpha"; it is put into one other
    // place each. The indexes follow the list above, so a bookmark inserted there shifts them.
    list[1].originalPath = {QStringLiteral("Alpha folder")};
    list[2].categoryID = team.id;
    list[4].tags = QStringList{QStringLiteral("alphabet")};
    list[7].tags = QStringList{QStringLiteral("alpha")};

    // Empty records are passed, so what the ranker needs for each bookmark is made during the
    // call.
    const QList<Bookmark> ranked = SearchRanker::rank(list, QStringLiteral("alpha"), {team}, {});
    ASSERT_EQ(ranked.size(), list.size());
    for (qsizetype i = 0; i < ranked.size(); ++i)
        EXPECT_EQ(ranked[i].id, list[list.size() - 1 - i].id) << i;

    // The bonuses: a favourite opened 25 times gains 10 (the cap) + 3.
    Bookmark plain = make("https://a.example.com/", "Alpha");
    Bookmark loved = make("https://b.example.com/", "Beta alpha"); // 8
    loved.isFavorite = true;
    loved.openCount = 25;
    // The bonuses lift 8 to 21, past the 12 of a title that begins with the word.
    EXPECT_EQ(SearchRanker::rank({plain, loved}, QStringLiteral("alpha"), {}, {})[0].id, loved.id);
    // Still a favourite, it now scores 8 + 3 = 11, one short of 12, so the order turns round.
    loved.openCount = 0;
    EXPECT_EQ(SearchRanker::rank({plain, loved}, QStringLiteral("alpha"), {}, {})[0].id, plain.id);
}

namespace {

// Enough bookmarks for records and scoring to be shared out between threads.
QList<Bookmark> largeLibrary(int count)
{
    const QStringList words{"guide",        "Swift",  "r\u00e9sum\u00e9", "travel",
                            "\u6771\u4eac", "garden", "bicycle",          "notes"};
    QList<Bookmark> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        Bookmark bookmark = makeBookmark(QStringLiteral("https://h%1.example/%2").arg(i % 13).arg(i),
                                         words[i % words.size()] + u' ' + words[(i / 8) % words.size()]);
        if (i % 5 == 0)
            bookmark.tags = QStringList{words[(i / 5) % words.size()].toLower()};
        bookmark.openCount = i % 4;
        list.append(bookmark);
    }
    return list;
}

} // namespace

TEST(SearchRanker, ALargeLibraryIsRecordedAndRankedAsOnOneThread)
{
    const QList<Bookmark> list = largeLibrary(40000);
    const SearchRanker::Records records(list);
    // Samples both ends and some places between them, so that records made in different stretches
    // of the list are compared with ones made alone.
    for (const qsizetype i : {0, 1, 17, 20001, 39999}) {
        const SearchRanker::Record alone(list[i]);
        const SearchRanker::Record* made = SearchRanker::RecordsTesting::find(records, list[i].id);
        ASSERT_TRUE(made);
        EXPECT_EQ(made->text(), alone.text());
        EXPECT_EQ(made->characters, alone.characters);
        // The hostID of a record made with others must lead to its own host in the table the whole
        // set shares.
        EXPECT_EQ(made->host(), records.hosts()[qsizetype(made->hostID)]);
    }

    QThreadPool& pool = *BackgroundPool::instance();
    // Remembered because the pool is shared by the whole process; left at one thread, it would
    // slow down or alter whatever runs afterwards.
    const int threads = pool.maxThreadCount();
    QHash<QString, QList<qsizetype>> shared;
    // Covers a single letter, unfinished words, typos, a tag filter and parts from the middle of
    // words, each answered with the pool at its usual size first.
    const QStringList queries{"s", "travel g", "gardne", "swfit bicylce", "#guide", "uide", "ycle no"};
    for (const QString& query : queries)
        shared.insert(query, SearchRanker::rankedPositions(list, query, {}, records));
    pool.setMaxThreadCount(1);
    // EXPECT rather than ASSERT matters here: a failed ASSERT would leave the test before the
    // thread count is put back.
    for (const QString& query : queries)
        EXPECT_EQ(SearchRanker::rankedPositions(list, query, {}, records), shared.value(query))
            << query.toStdString();
    pool.setMaxThreadCount(threads);

    // Records of another list (here, before bookmarks were opened) still serve: the opens, favourite
    // marks and categories are read from the bookmarks searched.
    QList<Bookmark> later = list;
    // For "uide" this bookmark, "notes guide", now scores 8 + 10 = 18. With the 3 opens it had
    // when the records were made it would score 11, so a ranker reading old facts would place it
    // differently.
    later[7].openCount = 50;
    later[1000].isFavorite = true;
    // Records made from the changed list give the answer that the older records have to match.
    const SearchRanker::Records own(later);
    for (const QString& query : queries)
        EXPECT_EQ(SearchRanker::rankedPositions(later, query, {}, records),
                  SearchRanker::rankedPositions(later, query, {}, own))
            << query.toStdString();
}
