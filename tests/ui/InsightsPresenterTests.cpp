/*
 * Checks the wording, ordering and geometry that the insights sheet shows, by calling the
 * presenter's static functions directly, with no window. Two helpers build the input: one fills a
 * set of library totals, the other makes a bookmark with a chosen date. Most tests then walk a
 * table of cases and compare each result with a literal.
 */
#include "ui/sheets/InsightsPresenter.h"

#include "ViewFixture.h"

#include <gtest/gtest.h>

namespace {

// The first two counts share a type, so swapping total and sites would still compile; keep the
// order of the arguments.
LibraryInsights insightsOf(qsizetype total, qsizetype sites, std::optional<int> firstYear, qsizetype browsers)
{
    LibraryInsights insights;
    insights.total = total;
    insights.sites = sites;
    insights.firstYear = firstYear;
    insights.browsers = browsers;
    return insights;
}

Bookmark dated(const char* title, std::optional<QDate> date)
{
    // The title also becomes the host name, so it must be valid in a URL, and different titles
    // give different addresses.
    Bookmark b = ViewFixture::bookmark(QStringLiteral("https://%1.example/").arg(QString::fromUtf8(title)),
                                       QString::fromUtf8(title));
    if (date)
        b.dateAdded = QDateTime(*date, QTime(12, 0));
    return b;
}

} // namespace

TEST(InsightsPresenterTest, SummarySentence)
{
    // A fixed locale keeps the digit grouping and month names the same on every machine.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    struct Case {
        LibraryInsights insights;
        QString sentence;
    };
    // Optional clauses drop out: no first year removes "saved since", and one browser or none
    // removes "gathered from". The nouns stay plural even for a count of 1.
    const QList<Case> cases = {
        {insightsOf(1204, 310, 2014, 3),
         "1,204 bookmarks from 310 sites, saved since 2014, gathered from 3 browsers."},
        {insightsOf(12, 4, 2021, 1), "12 bookmarks from 4 sites, saved since 2021."},
        {insightsOf(1, 1, std::nullopt, 2), "1 bookmarks from 1 sites, gathered from 2 browsers."},
        {insightsOf(0, 0, std::nullopt, 0), "0 bookmarks from 0 sites."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InsightsPresenter::summary(c.insights, english), c.sentence);
    // The year stays plain digits under a locale that groups thousands.
    EXPECT_EQ(InsightsPresenter::busiestSentence({2019, 1024}, english),
              QStringLiteral("2019 was your busiest year, with 1,024 bookmarks."));
}

TEST(InsightsPresenterTest, BusiestYearTheEarliestOfEquals)
{
    using Years = QList<LibraryInsights::YearCount>;
    struct Case {
        Years years;
        // An index into the list, not a year: with 9 bookmarks in both 2019 and 2020 the answer is
        // 1, the position of 2019. A lone year with no bookmarks still gives 0; only an empty list
        // gives no value.
        std::optional<qsizetype> busiest;
    };
    const QList<Case> cases = {
        {Years{}, std::nullopt},
        {Years{{2020, 0}}, 0},
        {Years{{2018, 4}, {2019, 9}, {2020, 9}, {2021, 2}}, 1},
        {Years{{2018, 0}, {2019, 0}, {2020, 1}}, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InsightsPresenter::busiestYear(c.years), c.busiest);
}

TEST(InsightsPresenterTest, RediscoverListAndDates)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const Bookmark a = dated("a", QDate(2019, 3, 4));
    const Bookmark b = dated("b", QDate(2020, 7, 1));
    const Bookmark oldest = dated("oldest", QDate(2012, 1, 15));
    struct Case {
        const char* name;
        QList<Bookmark> picks;
        std::optional<Bookmark> oldest;
        QStringList rows;
    };
    const QList<Case> cases = {
        {"oldest outside the picks: last", {a, b}, oldest, {"a", "b", "oldest"}},
        {"oldest among the picks: once, in its place", {a, oldest, b}, oldest, {"a", "oldest", "b"}},
        {"no picks: no rows, though an oldest exists", {}, oldest, {}},
        {"no oldest", {b}, std::nullopt, {"b"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ViewFixture::titles(InsightsPresenter::rediscoverRows(c.picks, c.oldest)), c.rows)
            << c.name;

    // The second argument decides the format: the oldest bookmark gets a prefix and its full date,
    // another gets month and year, and an undated one gets empty text.
    EXPECT_EQ(InsightsPresenter::dateText(oldest, oldest, english), QStringLiteral("Oldest, Jan 15, 2012"));
    EXPECT_EQ(InsightsPresenter::dateText(a, oldest, english), QStringLiteral("Mar 2019"));
    EXPECT_EQ(InsightsPresenter::dateText(dated("none", std::nullopt), oldest, english), QString());
}

// An untitled bookmark's row reads its host in Unicode, as title and as site.
TEST(InsightsPresenterTest, ARediscoverRowReadsAnInternationalHostInUnicode)
{
    const Bookmark untitled = ViewFixture::bookmark(QStringLiteral("https://xn--bcher-kva.de/"), QString());
    const InsightsPresenter::Drawn drawn =
        InsightsPresenter::drawn(insightsOf(1, 1, std::nullopt, 1), {untitled}, QLocale(QLocale::English));
    // Stops the test here on a wrong size, since first() must not be called on an empty list.
    ASSERT_EQ(drawn.rediscover.size(), 1);
    EXPECT_EQ(drawn.rediscover.first().title, QString::fromUtf8("bücher.de"));
    EXPECT_EQ(drawn.rediscover.first().host, QString::fromUtf8("bücher.de"));
}

TEST(InsightsPresenterTest, CategoryBarsAreSharesOfTheBiggestAtLeastFourPoints)
{
    EXPECT_DOUBLE_EQ(InsightsPresenter::barWidth(50, 50, 300), 300);
    EXPECT_DOUBLE_EQ(InsightsPresenter::barWidth(25, 50, 300), 150);
    // The plain share would be 1 / 1000 * 300 = 0.3, so the minimum of 4 applies. A biggest count
    // of zero gives that minimum too.
    EXPECT_DOUBLE_EQ(InsightsPresenter::barWidth(1, 1000, 300), 4);
    EXPECT_DOUBLE_EQ(InsightsPresenter::barWidth(3, 0, 300), 4);
}

TEST(InsightsPresenterTest, YearNamesThinOutToFitTheAxis)
{
    struct Case {
        qsizetype years;
        qreal axisWidth;
        int step;
    };
    const qreal label = 40;
    // At 600 wide, 600 / 40 = 15 names fit. For 31 years a step of 2 would need 16 names, so the
    // step becomes 5, which needs 7. The steps run 1, 2, 5, 10, 20, 50, and a zero width or no
    // years gives 1.
    const Case cases[] = {
        {2, 600, 1},  {15, 600, 1},  {16, 600, 2},   {30, 600, 2},   {31, 600, 5},
        {75, 600, 5}, {76, 600, 10}, {150, 600, 10}, {151, 600, 20}, {500, 600, 50},
        {3, 0, 1},    {0, 600, 1},   {10, 30, 10}, // one name at most, however narrow
    };
    for (const Case& c : cases)
        EXPECT_EQ(InsightsPresenter::yearLabelStep(c.years, c.axisWidth, label), c.step)
            << c.years << " years over " << c.axisWidth;
}
