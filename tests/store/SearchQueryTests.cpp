/*
 * Pins down how typed text is taken apart before any ranking: which parts become site, category
 * and tag filters, what is left as the words to search for, and where a text divides into words.
 */
#include "store/SearchQuery.h"

#include <gtest/gtest.h>

TEST(SearchQuery, QueryFilters)
{
    struct Case {
        QString query;
        // In the cases below the fields come in the order sites, categories, tags, rest. Filter
        // terms are expected in lower case, while the rest keeps its capitals.
        SearchRanker::Filters filters;
    };
    const Case cases[] = {
        {QStringLiteral("site:news kitchen"), {{"news"}, {}, {}, "kitchen"}},
        {QStringLiteral("site:www.news"), {{"news"}, {}, {}, ""}},
        {QStringLiteral("site: in: # tag:"), {{}, {}, {}, "site: in: # tag:"}},
        {QStringLiteral("#Read Later"), {{}, {}, {"read"}, "Later"}},
        {QStringLiteral("tag:#work"), {{}, {}, {"work"}, ""}},
        {QStringLiteral("IN:Work  SITE:GitHub.com  Swift"), {{"github.com"}, {"work"}, {}, "Swift"}},
        {QStringLiteral("a\tsite:x b"), {{}, {}, {}, "a\tsite:x b"}},
        {QStringLiteral("#,"), {{}, {}, {}, "#,"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SearchRanker::filters(c.query), c.filters) << c.query.toStdString();
}

TEST(SearchQuery, Words)
{
    EXPECT_EQ(SearchRanker::words(QStringLiteral("home & garden / q3")),
              QStringList({"home", "garden", "q3"}));
    EXPECT_EQ(SearchRanker::words(QStringLiteral("re-use.com")), QStringList({"re", "use", "com"}));
    // A combining accent stays with its letter; numbers of other scripts are numbers.
    EXPECT_EQ(SearchRanker::words(QStringLiteral("cafe\u0301 ٣٤ 東京")),
              QStringList({QStringLiteral("cafe\u0301"), QStringLiteral("٣٤"), QStringLiteral("東京")}));
    // Text made up of separators alone gives an empty list, not a list of empty words.
    EXPECT_TRUE(SearchRanker::words(QStringLiteral(" -- ")).isEmpty());
}
