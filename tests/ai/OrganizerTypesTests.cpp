/*
 * Checks the small rules the organizer rests on: how many categories to aim for, how stored
 * settings are read, how a model's answer is matched to a category name, how the time left is
 * estimated and how a missing model is reported. Most tests run a table of boundary cases through
 * plain functions. The clock tests depend on call order instead: samples are recorded at invented,
 * rising times, so an estimate follows from the records made before it.
 */
#include "ai/CategoryMatcher.h"
#include "ai/FoundationModelOrganizer.h"
#include "ai/OrganizerTypes.h"
#include "ai/PlatformHosts.h"
#include "platform/testing/FakeLanguageModel.h"

#include <gtest/gtest.h>

TEST(Granularity, RangesSwitchAtThirtyEightyAndTwoHundred)
{
    struct Case {
        qsizetype count;
        std::pair<int, int> fewer, balanced, more;
    };
    // The counts sit on both sides of each switch: 29 and 30, 79 and 80, 199 and 200. The three
    // settings share one range below 80; "fewer" then stays at 5 to 8, while "balanced" and "more"
    // part at 200.
    const QList<Case> cases = {
        {0, {3, 5}, {3, 5}, {3, 5}},      {29, {3, 5}, {3, 5}, {3, 5}},
        {30, {4, 7}, {4, 7}, {4, 7}},     {79, {4, 7}, {4, 7}, {4, 7}},
        {80, {5, 8}, {6, 10}, {6, 10}},   {199, {5, 8}, {6, 10}, {6, 10}},
        {200, {5, 8}, {8, 12}, {12, 18}}, {100000, {5, 8}, {8, 12}, {12, 18}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(categoryRange(Granularity::fewer, c.count), c.fewer) << c.count;
        EXPECT_EQ(categoryRange(Granularity::balanced, c.count), c.balanced) << c.count;
        EXPECT_EQ(categoryRange(Granularity::more, c.count), c.more) << c.count;
    }
}

TEST(Granularity, RawValuesAreExactAndCaseSensitive)
{
    EXPECT_EQ(granularityFromRawValue(u"more"), Granularity::more);
    EXPECT_EQ(granularityFromRawValue(u"More"), std::nullopt);
    EXPECT_EQ(rawValue(Granularity::fewer), "fewer");
    EXPECT_EQ(enginePreferenceFromRawValue(u"builtIn"), EnginePreference::builtIn);
    EXPECT_EQ(enginePreferenceFromRawValue(u"BuiltIn"), std::nullopt);
    EXPECT_EQ(rawValue(EnginePreference::appleIntelligence), "appleIntelligence");
}

TEST(CategoryMatcher, SnapPassesInOrder)
{
    struct Case {
        const char* answer;
        QStringList names;
        std::optional<QString> expected;
    };
    // A later pass runs when the earlier ones found nothing in the whole list. That is why
    // "Travel" wins although "Travel and Trips" stands before it and contains the answer. A blank
    // answer has to be turned away before the containment pass, because any name contains an empty
    // key.
    const QList<Case> cases = {
        {"  Travel \n", {"News", "travel"}, "travel"},             // trimmed, case-insensitive exact
        {"Travel", {"Travel and Trips", "Travel"}, "Travel"},      // exact pass before containment
        {"Finance and Money", {"News", "Finance"}, "Finance"},     // the key contains the name
        {"Food", {"Food & Recipes"}, "Food & Recipes"},            // the name contains the key
        {"Finanse", {"Finance"}, "Finance"},                       // distance 1, tolerance 2
        {"Cars", {"Food"}, std::nullopt},                          // distance 4, tolerance 2
        {"Developmnet", {"Development", "Design"}, "Development"}, // distance 2, tolerance 3
        {"Cat", {"Car", "Cap"}, "Car"},                            // equal distance: the earlier
        {"", {"News"}, std::nullopt},
        {"   ", {"News"}, std::nullopt},
        {"News", {}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CategoryMatcher::snap(QString::fromUtf8(c.answer), c.names), c.expected) << c.answer;
}

TEST(CategoryMatcher, LevenshteinCountsUserPerceivedCharacters)
{
    EXPECT_EQ(CategoryMatcher::levenshtein("", "abc"), 3);
    // Two substitutions, k to s and e to i, and one added g.
    EXPECT_EQ(CategoryMatcher::levenshtein("kitten", "sitting"), 3);
    // "e" with a combining accent is one character: one substitution.
    EXPECT_EQ(CategoryMatcher::levenshtein(QStringLiteral("cafe\u0301"), QStringLiteral("cafe")), 1);
    // The emoji takes two UTF-16 units in a QString but is removed as one character; counting
    // units would give 2.
    EXPECT_EQ(CategoryMatcher::levenshtein(QStringLiteral("\U0001F600a"), QStringLiteral("a")), 1);
}

namespace {

QDateTime at(double seconds)
{
    return QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC).addMSecs(qint64(seconds * 1000));
}

} // namespace

TEST(ProgressClock, WarmsUpThenEstimatesFromEightSecondsOfSamples)
{
    ProgressClock clock;
    // One item a second for the first nine seconds leaves no sample behind, so a slow or uneven
    // start cannot distort the rate. The record at ten seconds is the first one kept.
    for (int s = 0; s <= 9; ++s)
        clock.record(s, at(s));
    EXPECT_TRUE(clock.samples.isEmpty());
    EXPECT_EQ(clock.remaining(100, 9, at(9)), std::nullopt);

    clock.record(20, at(10));
    EXPECT_EQ(clock.samples.size(), 1);
    clock.record(34, at(17));
    EXPECT_EQ(clock.remaining(100, 34, at(17)), std::nullopt); // a span of 7 s
    clock.record(36, at(18));
    ASSERT_TRUE(clock.remaining(100, 36, at(18)));
    // From 20 done at 10 s to 36 done at 18 s is 16 items in 8 s, or 2 a second. The 64 items left
    // then take 32 s.
    EXPECT_DOUBLE_EQ(*clock.remaining(100, 36, at(18)), 32.0);
    EXPECT_EQ(ProgressClock::describe(32.0), "less than a minute left");
    EXPECT_DOUBLE_EQ(*clock.remaining(100, 150, at(18)), 0.0); // more done than the total
}

TEST(ProgressClock, KeepsTwoMinutesOfSamplesAndNeedsProgress)
{
    ProgressClock clock;
    clock.record(0, at(0));
    for (int s = 10; s <= 200; s += 10)
        clock.record(5, at(s));
    // At 200 s the window reaches back 120 s, to 80 s, and the sample exactly on that edge is
    // kept.
    EXPECT_EQ(clock.samples.first().first, at(80));
    // The count is 5 at both ends of the window, so the rate is zero and there is no finite time
    // to give.
    EXPECT_EQ(clock.remaining(100, 5, at(200)), std::nullopt); // nothing done in the window
}

TEST(ProgressClock, DescribesMinutesRoundedHalfUp)
{
    EXPECT_EQ(ProgressClock::describe(59.9), "less than a minute left");
    EXPECT_EQ(ProgressClock::describe(60), "about 1 min left");
    EXPECT_EQ(ProgressClock::describe(89), "about 1 min left");
    EXPECT_EQ(ProgressClock::describe(90), "about 2 min left");
    // 150 s is 2.5 minutes. Rounding halves to the even number would give 2 here, so this case
    // tells the two kinds of rounding apart.
    EXPECT_EQ(ProgressClock::describe(150), "about 3 min left");
}

TEST(FoundationModelOrganizer, LinuxHasNoModelAndTheReasonIsReadAfresh)
{
    EXPECT_EQ(FoundationModelOrganizer::unavailableReason(*LanguageModel::platform()),
              LanguageModel::UnavailableReason::other);
    FakeLanguageModel model;
    model.current = {LanguageModel::UnavailableReason::modelNotReady};
    // The state of the model changes between the two calls, so a remembered reason would fail the
    // second check. The read count of 2 shows that one call reads the state once.
    EXPECT_EQ(FoundationModelOrganizer::unavailableReason(model),
              LanguageModel::UnavailableReason::modelNotReady);
    model.current = {};
    EXPECT_EQ(FoundationModelOrganizer::unavailableReason(model), std::nullopt);
    EXPECT_EQ(model.reads, 2);
    // Addresses are compared, so this must be the very same list and not an equal copy.
    EXPECT_EQ(&FoundationModelOrganizer::platformHosts(), &PlatformHosts::all());
}
