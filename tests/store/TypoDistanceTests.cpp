/*
 * Two tables of cases pin down the typo tolerance of search: typoDistance() counts the edits
 * between two strings, and closeToAWord() decides whether a typed word is near enough to one of a
 * list.
 */
#include "store/TypoDistance.h"
#include "support/SearchTesting.h"

#include <gtest/gtest.h>

TEST(TypoDistance, TypoDistanceIsTheOptimalStringAlignment)
{
    struct Case {
        QString a, b;
        int distance;
    };
    // "recpie" is one swap of neighbours from "recipe". Characters are compared as a reader sees
    // them: both spellings of é are equal, and a flag made of two code points counts as a single
    // substitution.
    const Case cases[] = {
        {"", "abc", 3},
        {"abc", "", 3},
        {"abc", "abc", 0},
        {"ab", "ba", 1},
        {"ca", "abc", 3}, // restricted: no edit of a swapped pair
        {"kitten", "sitting", 3},
        {"recpie", "recipe", 1},
        {"rcipe", "recipe", 1},
        {"tiger", "liger", 1},
        {QStringLiteral("\u00e9"), QStringLiteral("e\u0301"), 0},
        {QStringLiteral("🇫🇷x"), QStringLiteral("🇩🇪x"), 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SearchRanker::typoDistance(c.a, c.b), c.distance)
            << c.a.toStdString() << " " << c.b.toStdString();
}

TEST(TypoDistance, Closeness)
{
    struct Case {
        QString word;
        QStringList words;
        bool close;
    };
    // "rezzpe" needs two substitutions to become "recipe" and is too far, while "reciep" needs one
    // swap.
    const Case cases[] = {
        {"bokmark", {"bookmarks"}, true}, // through the prefix "bookmar"
        {"recpie", {"recipe"}, true},
        {"rcipe", {"recipe"}, true},
        {"rpint", {"print"}, true},  // the second letter may start the word
        {"tiger", {"liger"}, false}, // distance 1, but neither first letter fits
        {"swift", {}, false},
        {"abcdefgh", {"abc"}, false}, // too short
        {"abcdefgh", {"zz", "abcdefghijkl"}, true},
        {"recipe", {"reciep"}, true},
        {"recipe", {"rezzpe"}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SearchRanker::closeToAWord(c.word, c.words), c.close) << c.word.toStdString();
}
