// The fast paths of search give what the straightforward ones give, on a generated library: a
// keystroke that narrows the previous search, and ranking shared out over the background threads.
#include "store/SearchRanker.h"
#include "support/SearchTesting.h"

#include "StoreTestSupport.h"
#include "models/Text.h"
#include "platform/core/BackgroundPool.h"

#include <QThreadPool>

#include <gtest/gtest.h>

#include <random>

namespace {

// Words that share beginnings, typos and characters of several code points (a decomposed "é", a
// flag, a family emoji, Hangul), so that extended words cross character boundaries.
const QStringList vocabulary{
    "python",
    "pythonic",
    "tutorial",
    "tutor",
    "garden",
    "gardening",
    "guide",
    "guided",
    "caf\u00e9",
    "cafe\u0301",
    "cafeteria",
    "r\u00e9sum\u00e9",
    "kubernetes",
    "kube",
    "\U0001F1EF\U0001F1F5",
    "\U0001F468\u200D\U0001F469",
    "\uD55C\uAD6D",
    "\u1100\u1161",
    "Stra\u00dfe",
    "strasse",
    "\u6771\u4eac",
    "notes",
    "note",
    "a",
    "ab",
    "abc",
};

struct GeneratedLibrary {
    QList<BookmarkCategory> categories{makeCategory(QStringLiteral("Python guides")),
                                       makeCategory(QStringLiteral("Caf\u00e9s")),
                                       makeCategory(QStringLiteral("Notes"))};
    QList<Bookmark> bookmarks;

    explicit GeneratedLibrary(int count)
    {
        std::mt19937 random(11);
        auto word = [&] { return vocabulary[static_cast<qsizetype>(random() % vocabulary.size())]; };
        for (int i = 0; i < count; ++i) {
            QString title = word();
            for (int w = static_cast<int>(random() % 4); w > 0; --w)
                title += u' ' + word();
            const QString path = i % 2 ? QStringLiteral("python/notes") : QStringLiteral("guide");
            Bookmark bookmark =
                makeBookmark(QStringLiteral("https://h%1.example/%2/%3").arg(i % 17).arg(path).arg(i), title);
            if (random() % 3 == 0)
                bookmark.originalPath = {word(), word()};
            if (random() % 4 == 0)
                bookmark.tags = QStringList{QStringLiteral("tag-%1").arg(random() % 5)};
            if (random() % 2 == 0)
                bookmark.categoryID = categories[static_cast<qsizetype>(random() % 3)].id;
            bookmark.openCount = random() % 12;
            bookmark.isFavorite = random() % 9 == 0;
            bookmarks.append(bookmark);
        }
    }

    void fill(LibraryStore& store) const
    {
        store.setCategories(categories);
        store.setBookmarks(bookmarks);
    }
};

QList<QUuid> idsOf(const VisibleList& list)
{
    QList<QUuid> ids;
    for (qsizetype i = 0; i < list.size(); ++i)
        ids.append(list.at(i).id);
    return ids;
}

QList<QUuid> idsOf(const QList<Bookmark>& list)
{
    QList<QUuid> ids;
    for (const Bookmark& bookmark : list)
        ids.append(bookmark.id);
    return ids;
}

} // namespace

TEST(FastPaths, EachKeystrokeFindsWhatAFreshSearchFinds)
{
    const GeneratedLibrary library(1500);
    StoreFixture fixture;
    auto store = fixture.makeStore(true);
    library.fill(*store);
    const SearchRanker::Records fresh(library.bookmarks);

    // Typed one character at a time, then corrected; words that extend across multi-code-point
    // characters, typos found only by the forgiving reading, filters, and words added.
    const QStringList typed{
        "python tutorial",
        "pythonx",
        "caf\u00e9 guide",
        "cafe\u0301teria",
        "kubrenetes",
        "kube rnetes",
        "\U0001F1EF\U0001F1F5\U0001F1EF\U0001F1F5",
        "\U0001F468\u200D\U0001F469 a",
        "\u1100\u1161\u11A8",
        "stra\u00dfe",
        "a b ab abc",
        "in:python gu",
        "#tag-1 no",
        "site:3.ex gar",
        "notes  note\tnot",
    };
    const QList<std::optional<SidebarItem>> selections{std::nullopt, SidebarItem::favorites(),
                                                       SidebarItem::category(library.categories[1].id)};
    for (const std::optional<SidebarItem>& selection : selections) {
        store->setSelection(selection);
        const QList<Bookmark> shown = VisibleList(store->visibleBookmarks()).toList();
        for (const QString& query : typed) {
            QStringList texts;
            for (qsizetype i = 1; i <= query.size(); ++i)
                texts.append(query.left(i));
            for (qsizetype i = query.size() - 1; i >= query.size() - 3 && i > 0; --i)
                texts.append(query.left(i)); // backspace
            for (const QString& text : texts) {
                store->setSearchText(text);
                const QString trimmed = Text::trimmedSpacesAndTabs(text);
                const QList<QUuid> expected =
                    trimmed.isEmpty() ? idsOf(shown)
                                      : idsOf(SearchRanker::rank(shown, trimmed, library.categories, fresh));
                ASSERT_EQ(idsOf(store->visibleBookmarks()), expected) << text.toStdString();
            }
            store->setSearchText(QString());
        }
    }
}

// A key that leaves the trimmed query as it was (a space, a tab, a space taken back) searches
// nothing: the answer is the last search's, as it was found; the filters' reading too.
TEST(FastPaths, AnUnchangedTrimmedQuerySearchesNothing)
{
    const GeneratedLibrary library(1500);
    StoreFixture fixture;
    auto store = fixture.makeStore(true);
    library.fill(*store);
    for (const QString& query : {QStringLiteral("python tu"), QStringLiteral("kubrenetes"),
                                 QStringLiteral("#tag-1 no"), QStringLiteral("site:3.ex")}) {
        store->setSearchText(query);
        const VisibleList first = store->visibleBookmarks();
        ASSERT_TRUE(store->searchCache().lastSearch());
        const QList<qsizetype> found = store->searchCache().lastSearch()->second.ranked;
        for (const QString& same :
             {query + u' ', u' ' + query, query + u'\t', QStringLiteral("  ") + query + u' ', query}) {
            store->setSearchText(same);
            EXPECT_TRUE(store->visibleBookmarks().isSamePick(first)) << same.toStdString();
            EXPECT_TRUE(store->searchCache().lastSearch()->second.ranked.isSharedWith(found))
                << same.toStdString();
        }
        store->setSearchText(QString());
    }
}

TEST(FastPaths, NarrowingNeedsAnExtensionWithoutFiltersJoinedOnPlainCharacters)
{
    struct Case {
        QString previous, next;
        bool narrows;
    };
    const QList<Case> cases{
        {"pyth", "pytho", true},
        {"python", "python t", true},
        {"python t", "python tu", true},
        {"Pyth", "Pytho", true},
        {"python", "pytho", false},                     // a letter taken away
        {"python", "python", false},                    // nothing new
        {"tutorial python", "tutorials python", false}, // not at the end
        {"cafe", "cafe\u0301", false},                  // the accent joins the last letter
        {"caf\u00e9", "caf\u00e9s", false},             // the join is not plain ASCII
        {"\U0001F1EF", "\U0001F1EF\U0001F1F5", false},
        {"site:git", "site:gith", false}, // a filter
        {"gar", "gar #tag", false},
        {"", "a", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SearchRanker::narrows(c.previous, c.next), c.narrows)
            << c.previous.toStdString() << " → " << c.next.toStdString();
}

TEST(FastPaths, RankingSharedOutOverThreadsMatchesOneThread)
{
    const GeneratedLibrary library(40000); // enough for records and scoring to be made in chunks
    QThreadPool& pool = *BackgroundPool::instance();
    const int threads = pool.maxThreadCount();
    pool.setMaxThreadCount(std::max(threads, 4));
    const SearchRanker::Records shared(library.bookmarks);
    const QStringList queries{"p", "python tu", "gardne", "kubrenetes notse", "in:caf g"};
    QList<QList<qsizetype>> answers;
    for (const QString& query : queries)
        answers.append(SearchRanker::rankedPositions(library.bookmarks, query, library.categories, shared));

    pool.setMaxThreadCount(1);
    const SearchRanker::Records alone(library.bookmarks);
    for (qsizetype i = 0; i < queries.size(); ++i)
        EXPECT_EQ(SearchRanker::rankedPositions(library.bookmarks, queries[i], library.categories, alone),
                  answers[i])
            << queries[i].toStdString();
    pool.setMaxThreadCount(threads);
}
