/*
 * Checks the tag editor's logic without its sheet: how typed text splits at commas, and what
 * state() derives from the library, the target ids, the known tags with their counts, and the text
 * in the field. The same text serves both: finished pieces become tags, while the last piece is
 * the query that filters the suggestions.
 */
#include "ViewFixture.h"
#include "ui/sheets/TagEditorPresenter.h"

#include <gtest/gtest.h>

using namespace TagEditorPresenter;

TEST(TagEditorPresenterTest, CommaRuleCommitsFinishedPieces)
{
    struct Case {
        const char* text;
        std::optional<CommaOutcome> outcome;
    };
    // Without a comma there is no outcome at all, which differs from the lone comma's outcome with
    // no tags and an empty rest. What follows the last comma is kept as the rest, trimmed.
    const Case cases[] = {
        {"travel", std::nullopt},
        {"travel,", CommaOutcome{{"travel"}, ""}},
        {"a, b,  c ", CommaOutcome{{"a", "b"}, "c"}},
        {",", CommaOutcome{{}, ""}},
        {"\tx\t,\t y\t", CommaOutcome{{"x"}, "y"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(applyCommaRule(QString::fromUtf8(c.text)), c.outcome) << c.text;

    // Only the last piece counts, without its "#" and in lower case.
    EXPECT_EQ(query(QStringLiteral("a, #Rea")), QStringLiteral("rea"));
    EXPECT_EQ(query(QStringLiteral("a, #")), QString());
    EXPECT_EQ(query(QStringLiteral(",,")), QString());
}

TEST(TagEditorPresenterTest, TitlesChipsAndDetails)
{
    QList<Bookmark> library;
    for (int i = 0; i < 4; ++i)
        library.append(ViewFixture::bookmark(QStringLiteral("https://s%1.example/").arg(i),
                                             QStringLiteral("Site %1").arg(i)));
    library[0].tags = QStringList{"news", "daily"};
    library[1].tags = QStringList{"daily"};
    library[2].tags = QStringList{"news", "daily"};

    const State one = state(library, {library[0].id}, {"daily", "news"}, {}, {});
    EXPECT_EQ(one.title, QStringLiteral("Tags"));
    EXPECT_EQ(one.subtitle, QStringLiteral("Site 0"));
    // The order is that of the bookmark's own tags, not of the known tags passed in. No note
    // beside a tag means that every target has it.
    EXPECT_EQ(one.current, (QList<CurrentTag>{{"news", std::nullopt}, {"daily", std::nullopt}}));

    const State three = state(library, {library[0].id, library[1].id, library[2].id, QUuid::createUuid()},
                              {"daily", "news"}, {}, {});
    EXPECT_EQ(three.targetCount, 3); // an id without a bookmark is ignored
    EXPECT_EQ(three.title, QStringLiteral("Tag 3 Bookmarks"));
    EXPECT_EQ(three.current,
              (QList<CurrentTag>{{"news", QStringLiteral("2 of 3")}, {"daily", std::nullopt}}));
    EXPECT_EQ(three.suggestions, QStringList{"news"}); // "daily" is on every target

    // With no target found, there is nothing to tag, so the known tags aren't suggested either.
    const State none = state(library, {QUuid::createUuid()}, {"daily", "news"}, {}, {});
    EXPECT_EQ(none.title, QStringLiteral("Tag 0 Bookmarks"));
    EXPECT_TRUE(none.current.isEmpty());
    EXPECT_TRUE(none.suggestions.isEmpty());
}

TEST(TagEditorPresenterTest, SuggestionsMatchTheQueryAndRankByCount)
{
    const QList<Bookmark> library{
        ViewFixture::bookmark(QStringLiteral("https://x.example/"), QStringLiteral("x"))};
    QStringList all;
    QHash<SidebarItem, qsizetype> counts;
    for (int i = 0; i < 15; ++i) {
        // Padded to two digits, so that alphabetical order is also numerical order.
        const QString tag = QStringLiteral("t%1").arg(i, 2, 10, QLatin1Char('0'));
        all.append(tag);
        counts.insert(SidebarItem::tag(tag), i % 3); // ties keep the ascending order
    }
    const State state15 = state(library, {library[0].id}, all, counts, {});
    EXPECT_EQ(state15.suggestionsHeading, QStringLiteral("Your tags"));
    ASSERT_EQ(state15.suggestions.size(), 15);
    // i % 3 is 2 for these five, the highest count. Those with 1 follow, then those with 0, of
    // which t12 is the last.
    EXPECT_EQ(state15.suggestions.mid(0, 5), (QStringList{"t02", "t05", "t08", "t11", "t14"}));
    EXPECT_EQ(state15.suggestions.last(), QStringLiteral("t12"));

    const State matching = state(library, {library[0].id}, all, counts, QStringLiteral("x, #T1"));
    EXPECT_EQ(matching.suggestionsHeading, QStringLiteral("Matching tags"));
    // The query is "t1", which leaves t10 to t14. Their counts are 1, 2, 0, 1 and 2, hence t11 and
    // t14 first and t12 last.
    EXPECT_EQ(matching.suggestions, (QStringList{"t11", "t14", "t10", "t13", "t12"}));
    // The query itself is never offered.
    EXPECT_FALSE(
        state(library, {library[0].id}, all, counts, QStringLiteral("t03")).suggestions.contains("t03"));
}
