#include "models/SeededGenerator.h"
#include "models/Text.h"

#include <QTextBoundaryFinder>
#include <gtest/gtest.h>

#include <algorithm>

TEST(Text, LowerCasingIsTheFullMappingInEveryLocale)
{
    EXPECT_EQ(Text::lowercased(QStringLiteral("İSTANBUL")), QStringLiteral("i\u0307stanbul"));
    EXPECT_EQ(Text::lowercased(QStringLiteral("ÜBER ΣΟΦΊΑ")), QStringLiteral("über σοφία"));
    // Composed after lower-casing: both spellings of "é" become one code point.
    EXPECT_EQ(Text::searchForm(QStringLiteral("E\u0301")), QStringLiteral("\u00e9"));
}

TEST(Text, TrimsSpacesAndTabsButKeepsLineBreaks)
{
    EXPECT_EQ(Text::trimmedSpacesAndTabs(QStringLiteral("\t\u00a0 a b\u2003 ")), QStringLiteral("a b"));
    EXPECT_EQ(Text::trimmedSpacesAndTabs(QStringLiteral(" \n ")), QStringLiteral("\n"));
    EXPECT_EQ(Text::trimmedSpacesAndTabs(QStringLiteral(" \t ")), QString());
}

TEST(Text, CodePointOrderIsNotUtf16Order)
{
    // U+1F600 is written with surrogates (0xD83D…), which UTF-16 order puts before U+FF21.
    const QString emoji = QStringLiteral("\U0001F600");
    const QString fullWidthA = QStringLiteral("\uFF21");
    EXPECT_LT(QString::compare(emoji, fullWidthA), 0);
    EXPECT_GT(Text::compareCodePoints(emoji, fullWidthA), 0);
    EXPECT_LT(Text::compareCodePoints(QStringLiteral("z"), QStringLiteral("\u00e9")), 0);
    EXPECT_LT(Text::compareCodePoints(QStringLiteral("ab"), QStringLiteral("abc")), 0);
    EXPECT_EQ(Text::compareCanonical(QStringLiteral("e\u0301"), QStringLiteral("\u00e9")), 0);
}

TEST(Text, CharactersAreUserPerceived)
{
    const QString decomposed = QStringLiteral("q\u0303x"); // q with a tilde has no composed form
    EXPECT_EQ(Text::characterCount(decomposed), 2);
    EXPECT_EQ(Text::characterIDs(decomposed).size(), 2);
    EXPECT_EQ(Text::characterIDs(decomposed)[0], Text::characterID(QStringLiteral("q\u0303")));
    EXPECT_NE(Text::characterIDs(decomposed)[0], U'q');
    EXPECT_EQ(Text::characterIDs(QStringLiteral("👩‍💻a")).size(), 2);
    EXPECT_EQ(Text::characterIDs(QStringLiteral("\r\n")).size(), 1);
    EXPECT_EQ(Text::characterIDs(QStringLiteral("\U0001D400")), QList<char32_t>{U'\U0001D400'});

    EXPECT_FALSE(Text::containsCharacters(decomposed, QStringLiteral("q")));
    EXPECT_TRUE(Text::containsCharacters(decomposed, QStringLiteral("x")));
    EXPECT_TRUE(Text::containsCharacters(QStringLiteral("aq\u0303q"), QStringLiteral("q")));
    EXPECT_FALSE(Text::hasCharacterPrefix(decomposed, QStringLiteral("q")));
    EXPECT_TRUE(Text::hasCharacterPrefix(decomposed, QStringLiteral("q\u0303")));
}

namespace {

// The cut read from every boundary of the whole text: after at most `count` characters and
// `units` units, between code points within a first character longer than that.
qsizetype referenceCut(const QString& text, qsizetype count, qsizetype units)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype cut = 0, seen = 0;
    for (qsizetype next = finder.toNextBoundary(); next != -1 && seen < count;
         next = finder.toNextBoundary(), ++seen) {
        if (next > units)
            break;
        cut = next;
    }
    if (cut == 0 && !text.isEmpty() && count > 0 && units > 0) {
        cut = std::min(units, text.size());
        if (cut < text.size() && text[cut - 1].isHighSurrogate() && text[cut].isLowSurrogate())
            --cut;
    }
    return cut;
}

} // namespace

TEST(Text, CutsBetweenCharactersWithinACountAndALength)
{
    // Characters of many units, and ones that join what follows (a skin tone, a joiner, a flag's
    // second half, CR LF), put at every place around the cut of short and long texts.
    const QStringList pieces{QStringLiteral("a"),          QStringLiteral("e\u0301"),
                             QStringLiteral("\U0001F44D"), QStringLiteral("\U0001F3FB"),
                             QStringLiteral("\u200D"),     QStringLiteral("\U0001F1EB"),
                             QStringLiteral("\U0001F1F7"), QStringLiteral("\r"),
                             QStringLiteral("\n"),         QStringLiteral("\u0301\u0301\u0301"),
                             QStringLiteral("\u6771")};
    SeededGenerator random(31);
    for (int round = 0; round < 400; ++round) {
        QString text;
        const auto length = static_cast<qsizetype>(random.below(round % 4 == 0 ? 3000 : 60));
        while (text.size() < length)
            text += pieces[static_cast<qsizetype>(random.below(static_cast<std::uint64_t>(pieces.size())))];
        const auto count = static_cast<qsizetype>(random.below(static_cast<std::uint64_t>(length + 3)));
        const auto units = static_cast<qsizetype>(random.below(static_cast<std::uint64_t>(2 * length + 3)));
        const QString expected = text.left(referenceCut(text, count, units));
        ASSERT_EQ(Text::leftCharacters(text, count, units), expected) << round;
        ASSERT_EQ(Text::leftCharacters(text, count), text.left(referenceCut(text, count, text.size())))
            << round;
    }
}

TEST(Text, ANameIsCutToALengthAPersonCanRead)
{
    const qsizetype longest = Text::longestName;
    const QString accented = QStringLiteral("e\u0301");
    const QString eight = QStringLiteral("e") + QString(7, QChar(0x301)); // one character of eight units
    const QString thumb = QStringLiteral("\U0001F44D\U0001F3FB");         // one character of four units
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"); // eight units
    struct Case {
        const char* what;
        QString text;
        QString expected;
    };
    const Case cases[] = {
        {"short", QStringLiteral("A title"), QStringLiteral("A title")},
        {"at the limit", QString(longest, u'a'), QString(longest, u'a')},
        {"one past", QString(longest + 1, u'a'), QString(longest, u'a')},
        {"combined characters", accented.repeated(longest + 5), accented.repeated(longest)},
        {"long characters, cut by their units", family.repeated(longest), family.repeated(4 * longest / 8)},
        {"a character across the length",
         eight.repeated(longest / 2 - 1) + QStringLiteral("e\u0301\u0301\u0301\u0301\u0301") + thumb,
         eight.repeated(longest / 2 - 1) + QStringLiteral("e\u0301\u0301\u0301\u0301\u0301")},
        {"one character longer than the length", u'e' + QString(5 * longest, QChar(0x301)),
         u'e' + QString(4 * longest - 1, QChar(0x301))},
    };
    for (const Case& c : cases) {
        const QString cut = Text::cutToLongestName(c.text);
        EXPECT_EQ(cut.size(), c.expected.size()) << c.what;
        EXPECT_TRUE(cut == c.expected) << c.what;
    }
    // Huge texts are cut without reading them whole.
    const QString huge = QString(50'000'000, u'x');
    EXPECT_EQ(Text::cutToLongestName(huge).size(), longest);
    EXPECT_EQ(Text::leftCharacters(huge, 3), QStringLiteral("xxx"));
}

TEST(Text, LettersAndNumbersAreJudgedOnWholeCodePoints)
{
    EXPECT_TRUE(Text::isLetterOrNumber(U'\U0001D400')); // a mathematical bold capital A, beyond U+FFFF
    EXPECT_TRUE(Text::isLetterOrNumber(U'٣'));
    EXPECT_TRUE(Text::isLetterOrNumber(U'東'));
    EXPECT_FALSE(Text::isLetterOrNumber(U'-'));
    EXPECT_FALSE(Text::isLetterOrNumber(U'\u0301'));
}

TEST(SeededGenerator, GivesTheSameSequenceEverywhere)
{
    SeededGenerator zero(0);
    EXPECT_EQ(zero.next(), 0x6E789E6AA1B965F4ULL);
    EXPECT_EQ(zero.next(), 0x06C45D188009454FULL);
    EXPECT_EQ(zero.next(), 0xF88BB8A8724C81ECULL);
    SeededGenerator one(1);
    EXPECT_EQ(one.next(), 0xBEEB8DA1658EEC67ULL);
    EXPECT_EQ(one.next(), 0xF893A2EEFB32555EULL);

    QList<int> ten{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    SeededGenerator(10).shuffle(ten);
    EXPECT_EQ(ten, (QList<int>{7, 2, 8, 1, 9, 3, 4, 6, 5, 0}));
    QList<int> two{0, 1};
    SeededGenerator(2).shuffle(two);
    EXPECT_EQ(two, (QList<int>{1, 0}));
    QList<QString> three{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    SeededGenerator(3).shuffle(three);
    EXPECT_EQ(three, (QList<QString>{QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")}));
}

TEST(SeededGenerator, ShortListsTakeNoDraw)
{
    SeededGenerator generator(5);
    const std::uint64_t before = generator.state();
    QList<int> one{1};
    generator.shuffle(one);
    EXPECT_EQ(generator.state(), before);
    for (std::uint64_t bound : {1ULL, 2ULL, 3ULL, 1000ULL, 0xFFFFFFFFFFFFFFFFULL})
        EXPECT_LT(generator.below(bound), bound);
}

namespace {

// The place of `part` in `text` at or after `from`, tried at every place in turn.
qsizetype plainIndexOf(QStringView text, QStringView part, qsizetype from)
{
    for (qsizetype at = std::max<qsizetype>(from, 0); at + part.size() <= text.size(); ++at)
        if (text.sliced(at, part.size()) == part)
            return at;
    return -1;
}

} // namespace

TEST(Text, IndexOfAgreesWithAPlainSearchAtEveryVectorWidth)
{
    // Every way through the search, also on a processor that would take a wider one: the widest
    // (the processor's, sixteen places at a time with AVX2), eight at a time and one by one.
    const struct {
        Text::Vectors vectors;
        const char* name;
    } widths[] = {
        {Text::Vectors::avx2, "avx2"},
        {Text::Vectors::sse2, "sse2"},
        {Text::Vectors::none, "none"},
    };
    // Texts over a small alphabet so that partial matches are common.
    const QString alphabet = QStringLiteral("ab\u00e9\U0001F600");
    for (const auto& width : widths) {
        SCOPED_TRACE(width.name);
        quint32 state = 12345;
        auto next = [&state] {
            state = state * 1103515245u + 12345u;
            return state >> 16;
        };
        auto randomText = [&](int length) {
            QString text;
            for (int i = 0; i < length; ++i)
                text += alphabet[static_cast<qsizetype>(next() % alphabet.size())];
            return text;
        };
        // Short parts in random texts, across the lengths where the sixteen- and
        // eight-places-at-a-time searches hand over to the place-by-place one.
        for (int round = 0; round < 6000; ++round) {
            const QString text = randomText(static_cast<int>(next() % 80));
            const QString part = randomText(1 + static_cast<int>(next() % 4));
            const qsizetype from = static_cast<qsizetype>(next() % 5);
            ASSERT_EQ(Text::indexOf(text, part, from, width.vectors), QStringView(text).indexOf(part, from))
                << text.toStdString() << " / " << part.toStdString() << " from " << from;
        }
        // Parts of 1 to 40 units from every start up to 70, so across several vectors: taken from
        // the text at places from the start on (found there or before), or the same with the last
        // unit changed to one the text never holds (only the first units match).
        const QString base = randomText(140);
        const qsizetype afterStart[] = {0, 1, 7, 8, 9, 15, 16, 17, 31, 40};
        for (qsizetype length = 1; length <= 40; ++length) {
            for (qsizetype from = 0; from <= 70; ++from) {
                // The text ends at varying distances from the start, so each search's last
                // places are left over for the narrower ones.
                const QString text = base.left(72 + (length * 3 + from) % 64);
                for (const qsizetype after : afterStart) {
                    if (from + after + length > text.size())
                        continue;
                    const QString found = text.mid(from + after, length);
                    const QString missed = found.left(length - 1) + u'z';
                    for (const QString& part : {found, missed})
                        ASSERT_EQ(Text::indexOf(text, part, from, width.vectors),
                                  plainIndexOf(text, part, from))
                            << text.toStdString() << " / " << part.toStdString() << " from " << from;
                }
            }
        }
    }
    // Without a width asked for, the processor's widest.
    const QString text = QStringLiteral("abab\u00e9ab\u00e9ab\u00e9ab\u00e9ab\u00e9abba");
    EXPECT_EQ(Text::indexOf(text, QStringLiteral("abba")), plainIndexOf(text, QStringLiteral("abba"), 0));
}
