#include "store/Collation.h"

#include "StoreTestSupport.h"
#include "support/DefaultLocale.h"

#include <QCollator>
#include <QLocale>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

// Texts where collations differ: letter case, accents written composed and decomposed (marks in
// either order), numbers, punctuation, letters some locales sort apart, scripts beyond Latin.
const QStringList trickyTexts{
    "",
    " ",
    "  ",
    "a",
    "A",
    "b",
    "B",
    "z",
    "Z",
    "\u00e4",
    "\u00c4",
    "ae",
    "\u00e6",
    "\u00f6",
    "oe",
    "o",
    "e",
    "\u00e9",
    "e\u0301",
    "E\u0301",
    "e\u0323\u0301",
    "e\u0301\u0323",
    "\u1eb9\u0301",
    "Item 2",
    "item 10",
    "Item 02",
    "item 2",
    "Item 2b",
    "9",
    "10",
    "1.5",
    "1,5",
    "-1",
    "_x",
    "-x",
    "x-y",
    "x y",
    "xy",
    "x\ty",
    "Stra\u00dfe",
    "strasse",
    "\u00df",
    "Z\u00fcrich",
    "zurich",
    "Zurich",
    "\u6771\u4eac",
    "\u4eac",
    "\u00c5ngstr\u00f6m",
    "angstrom",
    "\U0001F600",
    "\U0001F600 smile",
    "\u216b",
    "\uff76",
    "\u00a0a",
    "caf\u00e9",
    "cafe",
    "Caf\u00e9",
    "\u0430\u0431\u0432",
    "\u0391\u03b2",
    "ch",
    "cz",
    "h",
    "i",
    "\u0131",
    "\u0130",
    "ll",
    "lz",
    "\u00f1",
    "nz",
};

// The order QCollator gives (numeric, letter case ignored), as the sign of each comparison. Under
// the C locale, where QCollator compares bytes, the order of English, which is the root order.
void expectQCollatorOrder(const QStringList& texts)
{
    QCollator collator(QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale());
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const std::vector<quint32> ranks =
        NameCollation::ranks(std::vector<QString>(texts.cbegin(), texts.cend()));
    for (qsizetype i = 0; i < texts.size(); ++i)
        for (qsizetype j = 0; j < texts.size(); ++j) {
            const int expected = collator.sortKey(texts[i]).compare(collator.sortKey(texts[j]));
            const auto a = ranks[size_t(i)], b = ranks[size_t(j)];
            const int actual = a < b ? -1 : (a > b ? 1 : 0);
            EXPECT_EQ(actual, expected < 0 ? -1 : (expected > 0 ? 1 : 0))
                << QLocale().name().toStdString() << ": " << texts[i].toStdString() << " vs "
                << texts[j].toStdString();
        }
}

QList<Bookmark> titled(const QStringList& titles)
{
    QList<Bookmark> list;
    for (qsizetype i = 0; i < titles.size(); ++i) {
        Bookmark bookmark = makeBookmark(QStringLiteral("https://h%1.example/").arg(i % 7), titles[i]);
        bookmark.id = QUuid::createUuid();
        list.append(bookmark);
    }
    return list;
}

// The ranks of every bookmark of the list.
std::vector<quint32> ranksOf(const CollationKeys& keys, const QList<Bookmark>& list)
{
    std::vector<quint32> ranks;
    for (qsizetype i = 0; i < list.size(); ++i)
        ranks.push_back(keys.rank(list[i], i).value_or(0xFFFFFFFF));
    return ranks;
}

} // namespace

TEST(Collation, KeysOrderTextsAsQCollatorDoesInEachLocale)
{
    for (const QLocale& locale :
         {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::Swedish, QLocale::Sweden),
          QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::Spanish, QLocale::Spain),
          QLocale(QLocale::Turkish, QLocale::Turkey), QLocale(QLocale::Czech, QLocale::CzechRepublic),
          QLocale(QLocale::Chinese, QLocale::China), QLocale::c()}) {
        const DefaultLocale chosen(locale);
        expectQCollatorOrder(trickyTexts);
    }
}

TEST(Collation, TheCLocaleIgnoresLetterCase)
{
    // The locale of LANG=C.UTF-8, which the test suite itself runs under.
    const DefaultLocale chosen(QLocale::c());
    const std::vector<QString> texts{"zebra",  "AWS Documentation", "item 10",    "Adafruit",
                                     "Item 2", "aws documentation", "\u00c9cole", "Ecole"};
    const std::vector<quint32> ranks = NameCollation::ranks(texts);
    const auto rankOf = [&](const char* text) {
        return ranks[size_t(std::find(texts.cbegin(), texts.cend(), QString::fromUtf8(text)) -
                            texts.cbegin())];
    };
    EXPECT_LT(rankOf("Adafruit"), rankOf("AWS Documentation"));
    EXPECT_EQ(rankOf("AWS Documentation"), rankOf("aws documentation"));
    EXPECT_LT(rankOf("AWS Documentation"), rankOf("\u00c9cole"));
    EXPECT_LT(rankOf("Ecole"), rankOf("\u00c9cole"));
    EXPECT_LT(rankOf("\u00c9cole"), rankOf("Item 2"));
    EXPECT_LT(rankOf("Item 2"), rankOf("item 10"));
    EXPECT_LT(rankOf("item 10"), rankOf("zebra"));
}

TEST(Collation, ManyTextsAreKeyedAsFewAre)
{
    // Enough texts to be keyed in chunks on several threads.
    std::mt19937 random(7);
    QStringList texts;
    for (int i = 0; i < 20000; ++i)
        texts.append(trickyTexts[qsizetype(random() % trickyTexts.size())] + QString::number(random() % 50));
    const std::vector<quint32> all = NameCollation::ranks(std::vector<QString>(texts.cbegin(), texts.cend()));
    const QStringList few = texts.mid(0, 300);
    const std::vector<quint32> some = NameCollation::ranks(std::vector<QString>(few.cbegin(), few.cend()));
    for (qsizetype i = 0; i < few.size(); ++i)
        for (qsizetype j = 0; j < few.size(); ++j)
            ASSERT_EQ(all[size_t(i)] < all[size_t(j)], some[size_t(i)] < some[size_t(j)]) << i << " " << j;
}

TEST(Collation, KeysOfANewVersionRankAsFreshOnes)
{
    std::mt19937 random(11);
    QStringList titles;
    for (int i = 0; i < 400; ++i)
        titles.append(trickyTexts[qsizetype(random() % trickyTexts.size())] + QString::number(random() % 20));
    QList<Bookmark> list = titled(titles);
    list[3].id = list[4].id; // two bookmarks with one id
    const CollationKeys first(CollationKeys::Text::displayTitle, list);
    EXPECT_EQ(ranksOf(first, list), ranksOf(CollationKeys(CollationKeys::Text::displayTitle, list), list));

    // Edits, a removal that moves every later bookmark, an addition, a blank title (the host).
    QList<Bookmark> next = list;
    next[10].title = QStringLiteral("item 7");
    next[20].title = QStringLiteral("  ");
    next[30].url = *URL::fromString(QStringLiteral("https://moved.example/"));
    next[30].title.clear();
    next.removeAt(0);
    next.append(titled({QStringLiteral("Zebra 3")}));
    const CollationKeys second(CollationKeys::Text::displayTitle, next, &first);
    EXPECT_EQ(second.reused(), next.size() - 5); // and the second of the two with one id
    EXPECT_EQ(ranksOf(second, next), ranksOf(CollationKeys(CollationKeys::Text::displayTitle, next), next));
    // A bookmark whose texts changed since has no rank; the others keep theirs wherever they stand.
    EXPECT_EQ(first.rank(next[9], 9), std::nullopt);
    EXPECT_EQ(first.rank(next[40], 40), first.rank(list[41], 41));

    // Hosts: one key per host, ranks by host.
    const CollationKeys hosts(CollationKeys::Text::host, next, nullptr);
    EXPECT_EQ(hosts.rank(next[0], 0), hosts.rank(next[7], 7)); // h1 and h1
    EXPECT_LT(*hosts.rank(next[0], 0), *hosts.rank(next[1], 1));
    const CollationKeys hostsAgain(CollationKeys::Text::host, next, &hosts);
    EXPECT_EQ(hostsAgain.reused(), next.size());
}

TEST(Collation, StableOrderByRankKeepsTiesInBothDirections)
{
    EXPECT_EQ(stableOrderByRank({2, 0, 1, 0, 2}), (std::vector<quint32>{1, 3, 2, 0, 4}));
    EXPECT_EQ(stableOrderByRank({2, 0, 1, 0, 2}, true), (std::vector<quint32>{0, 4, 2, 1, 3}));
    EXPECT_TRUE(stableOrderByRank({}).empty());
}
