/*
 * Pins the exact results of tag and date conversions against literal inputs, so a change in any
 * accepted form shows up as a failed case. The tests share no state and may run in any order. The
 * tag tests go from normalizing one tag, through its length limit, to splitting a typed line into
 * several. The date tests cover reading and writing library text, the text shown in a locale, and
 * numbers counted from the Unix epoch, with both ends of the accepted range.
 */
#include "models/Dates.h"
#include "models/Tag.h"
#include "models/Text.h"

#include <gtest/gtest.h>

TEST(Tag, Normalize)
{
    struct Case {
        QString text;
        std::optional<QString> tag;
    };
    // Comparing optionals checks presence as well as text, so input with nothing left must give no
    // tag, not an empty one. "  ##Travel Plans  " loses its outer spaces and its leading run of
    // "#", is lowercased, and its inner space becomes "-". Only the first run of "#" goes: "# #a"
    // keeps the second one.
    const Case cases[] = {
        {QStringLiteral("  ##Travel Plans  "), QStringLiteral("travel-plans")},
        {QStringLiteral("a,b c"), QStringLiteral("a-b-c")},
        {QStringLiteral("#"), std::nullopt},
        {QStringLiteral(", ,"), std::nullopt},
        {QString(), std::nullopt},
        {QStringLiteral("c#"), QStringLiteral("c#")},
        {QStringLiteral("a #b"), QStringLiteral("a-#b")},
        {QStringLiteral("# #a"), QStringLiteral("#a")},
        {QStringLiteral("Line\nBreak\tTab"), QStringLiteral("line-break-tab")},
        {QStringLiteral("ÜBER Straße"), QStringLiteral("über-straße")},
        // 39 letters, a space, then more: the cut at 40 leaves the joining "-".
        {QString(39, u'a') + QStringLiteral(" bcd"), QString(39, u'a') + u'-'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Tag::normalize(c.text), c.tag) << c.text.toStdString();
}

TEST(Tag, CutCountsUserPerceivedCharacters)
{
    // "e" with a combining acute accent is one character of two UTF-16 units.
    const QString accented = QStringLiteral("e\u0301");
    // 45 accented letters are 90 UTF-16 units and must be cut to 40 letters, which is 80 units. A
    // cut at 40 units would keep only 20 letters.
    const QString tag = *Tag::normalize(accented.repeated(45));
    EXPECT_EQ(Text::characterCount(tag), 40);
    EXPECT_EQ(tag, accented.repeated(40));
    // A flag is two code points and four UTF-16 units, so counting code points would leave 20
    // flags here instead of 40.
    const QString flags = QStringLiteral("🇫🇷").repeated(41);
    EXPECT_EQ(*Tag::normalize(flags), QStringLiteral("🇫🇷").repeated(40));
}

TEST(Tag, ParseAndUnique)
{
    // Parsing splits where normalizing would join: a "#" after a space starts a new tag here,
    // while normalize turns "a #b" into "a-#b".
    EXPECT_EQ(Tag::parse(QStringLiteral("#a #b")), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(Tag::parse(QStringLiteral("travel plans, Mac")),
              QStringList({QStringLiteral("travel-plans"), QStringLiteral("mac")}));
    // Duplicates are found after normalizing, so all three spellings collapse into one "x".
    EXPECT_EQ(Tag::parse(QStringLiteral("x, X, #x")), QStringList({QStringLiteral("x")}));
    EXPECT_EQ(Tag::parse(QStringLiteral("c#")), QStringList({QStringLiteral("c")}));
    EXPECT_TRUE(Tag::parse(QStringLiteral(" , # ,")).isEmpty());
    // The first occurrence keeps its place; the result is not sorted.
    EXPECT_EQ(Tag::unique({QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("b")}),
              QStringList({QStringLiteral("b"), QStringLiteral("a")}));
}

TEST(Dates, LibraryTextIsReadStrictly)
{
    EXPECT_EQ(Dates::fromLibraryText("2025-03-07T14:05:09Z"),
              QDateTime(QDate(2025, 3, 7), QTime(14, 5, 9), Qt::UTC));
    EXPECT_EQ(Dates::fromLibraryText("2024-02-29T00:00:00Z"),
              QDateTime(QDate(2024, 2, 29), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(Dates::fromLibraryText("9999-12-31T23:59:59Z"),
              QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC));
    // Near misses of the accepted form: a fraction, an offset, a missing or lowercase "Z", a short
    // month, a day or time that does not exist. The last two are well formed but too early: the
    // epoch itself is already outside the range.
    for (const char* bad :
         {"2025-03-07T14:05:09.5Z", "2025-03-07T14:05:09", "2025-03-07T14:05:09+01:00",
          "2025-03-07 14:05:09Z", "2025-3-07T14:05:09Z", "2023-02-29T00:00:00Z", "2025-13-01T00:00:00Z",
          "2025-01-01T24:00:00Z", "2025-01-01T00:00:60Z", "2025-01-01T00:00:00z", "+2025-01-01T00:00:00Z", "",
          "1970-01-01T00:00:00Z", "0001-01-01T00:00:00Z"})
        EXPECT_FALSE(Dates::fromLibraryText(bad)) << bad;
}

TEST(Dates, WrittenTextAlwaysReadsBack)
{
    // The fraction of .999 is dropped, not rounded, which would give 22:13:21. Reading back
    // therefore returns the whole second.
    const QDateTime withFraction = QDateTime::fromMSecsSinceEpoch(1700000000999, Qt::UTC);
    EXPECT_EQ(Dates::toLibraryText(withFraction), QByteArray("2023-11-14T22:13:20Z"));
    EXPECT_EQ(Dates::fromLibraryText(Dates::toLibraryText(withFraction).toStdString()),
              QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
    // Out of range dates are clamped rather than written in a form the reader refuses.
    const QDateTime farFuture(QDate(20000, 1, 1), QTime(0, 0), Qt::UTC);
    EXPECT_TRUE(Dates::fromLibraryText(Dates::toLibraryText(farFuture).toStdString()));
    // An invalid QDateTime must also be written as text that can be read.
    EXPECT_TRUE(Dates::fromLibraryText(Dates::toLibraryText(QDateTime()).toStdString()));
    EXPECT_EQ(Dates::fileStamp(QDateTime(QDate(2025, 3, 7), QTime(14, 5, 9), Qt::UTC)),
              QStringLiteral("2025-03-07T14-05-09"));
}

TEST(Dates, AbbreviatedDateAndShortTimeFollowTheLocale)
{
    // Built in local time so the expected hours hold in whatever time zone the test runs.
    const QDateTime moment(QDate(2026, 3, 7), QTime(15, 45), Qt::LocalTime);
    // Only the date and the time follow the locale; the joining "at" stays the same in each case.
    const std::pair<QLocale, QString> cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), QStringLiteral("Mar 7, 2026 at 3:45 PM")},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), QStringLiteral("7 Mar 2026 at 15:45")},
        {QLocale(QLocale::German, QLocale::Germany), QStringLiteral("7. M\u00e4rz 2026 at 15:45")},
        {QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("2026\u5e743\u67087\u65e5 at 15:45")},
        {QLocale::c(), QStringLiteral("7 Mar 2026 at 15:45")},
    };
    for (const auto& [locale, expected] : cases)
        EXPECT_EQ(Dates::abbreviatedDateTime(moment, locale), expected) << locale.name().toStdString();
    // A stored instant is shown in local time.
    EXPECT_EQ(Dates::abbreviatedDateTime(moment.toUTC(), QLocale(QLocale::English, QLocale::UnitedStates)),
              QStringLiteral("Mar 7, 2026 at 3:45 PM"));
}

TEST(Dates, OutsideDatesBecomeNoDate)
{
    EXPECT_TRUE(Dates::fromUnixSeconds(1.0));
    // This is 9999-12-31T23:59:59Z, the last second that library text can hold. One second more
    // falls in the year 10000 and is refused below.
    EXPECT_TRUE(Dates::fromUnixSeconds(253402300799.0));
    // NaN compares false with every bound, so a check that only looks for values too small or too
    // large would let it through.
    for (double bad : {0.0, -5.0, 253402300800.0, 1e300, std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity()})
        EXPECT_FALSE(Dates::fromUnixSeconds(bad)) << bad;
    // The last 456 microseconds are dropped, leaving milliseconds.
    EXPECT_EQ(Dates::fromUnixMicroseconds(1700000000123456),
              QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC));
    // One microsecond short of the first full second, which is the earliest time accepted above.
    EXPECT_FALSE(Dates::fromUnixMicroseconds(999999));
    EXPECT_FALSE(Dates::fromUnixMicroseconds(std::numeric_limits<qint64>::max()));
    EXPECT_FALSE(Dates::fromUnixMicroseconds(std::numeric_limits<qint64>::min()));
}
