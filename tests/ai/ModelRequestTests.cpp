/*
 * Checks what is sent to the language model and how its answers are read, for the category plan
 * and for the sorting. Requests are written out as text and compared with golden files; answers
 * are handed over as JSON, so the readers run without a model, and the one test that sends a
 * request uses a scripted fake. The readers fail in two ways: ImportError for an answer with too
 * little usable content, GeneratedContentError for one of the wrong shape. Between these stand
 * checks of the keyword count, the library summary, the texts for a missing model and the seeded
 * generator.
 */
#include "ModelTestSupport.h"

#include "models/SeededGenerator.h"
#include "platform/core/ImportError.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Writes each setting under its own heading, so a difference from the golden file shows which part
// of the request changed. A field that is not written here is not compared.
QString describe(const LanguageModel::Request& request)
{
    return QStringLiteral("model: ") +
           (request.model == LanguageModel::Model::systemDefault ? QStringLiteral("default")
                                                                 : QStringLiteral("general")) +
           QStringLiteral("\ntemperature: ") + QString::number(request.temperature) +
           QStringLiteral("\nschema included in prompt: ") + (request.includeSchemaInPrompt ? "yes" : "no") +
           QStringLiteral("\n--- instructions\n") + request.instructions + QStringLiteral("\n--- prompt\n") +
           request.prompt + QStringLiteral("\n--- schema\n") + request.schema.toJsonText();
}

// Compares with a file in tests/data; TIDEWELL_UPDATE_GOLDEN=1 rewrites it instead.
void expectGolden(const QString& actual, const QString& name)
{
    const QString path = QStringLiteral(TIDEWELL_TEST_DATA "/") + name;
    QFile file(path);
    // Only the presence of the variable counts, so a value of 0 rewrites the file too. Nothing is
    // compared in that mode, and the difference in the file has to be read by hand.
    if (qEnvironmentVariableIsSet("TIDEWELL_UPDATE_GOLDEN")) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(actual.toUtf8());
        return;
    }
    // A failed ASSERT leaves only this helper, not the test that called it; it also requires the
    // helper to return void.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    EXPECT_EQ(actual.toStdString(), QString::fromUtf8(file.readAll()).toStdString());
}

// Both golden files are built from this list, so changing an item or the order means rewriting
// both. Here item() takes the title first and then the host.
QList<OrganizerItem> goldenLibrary()
{
    return {
        item("Kotlin coroutines guide", "kotlinlang.org", "Work / Android"),
        item("Jetpack Compose layouts", "developer.android.com", "Work / Android"),
        item("Android app architecture", "developer.android.com", "Work / Android"),
        item("Sourdough starter basics", "kingarthurbaking.com", "Recipes"),
        item("Weeknight pasta recipes", "seriouseats.com", "Recipes"),
        item("Slow cooker chili recipes", "seriouseats.com", "Recipes"),
        item("Cheap flights to Lisbon 2024", "skyscanner.net", ""),
        item("Lisbon travel guide", "lonelyplanet.com", ""),
        item("C++ templates explained", "github.com", "Work"),
        item("Node.js streams handbook", "nodejs.org", "Work"),
        item("Node.js event loop", "nodejs.org", "Work"),
        item("Node.js release schedule", "nodejs.org", "Work"),
    };
}

// Adds two plain ideas because readPlan() refuses fewer than three usable names. The idea passed
// in must be usable itself, or first() would return "Two".
ProposedCategory readOne(const QJsonObject& first)
{
    const QList<ProposedCategory> plan = FoundationModelOrganizer::readPlan(
        GeneratedContent::fromJson(planAnswer({first, idea("Two"), idea("Three")})));
    return plan.first();
}

// EXPECT_THROW would check only the type; this also compares what was unreadable. An exception of
// another type passes through and fails the test in the framework.
void expectUnreadable(const std::function<void()>& call, const QString& what)
{
    try {
        call();
        ADD_FAILURE() << "no error";
    } catch (const ImportError& error) {
        EXPECT_EQ(error, ImportError::unreadable(what));
    }
}

} // namespace

TEST(CategoryPlan, RequestMatchesTheGoldenFile)
{
    const LanguageModel::Request request =
        FoundationModelOrganizer::planRequest(goldenLibrary(), Granularity::balanced);
    expectGolden(describe(request), QStringLiteral("model-plan-request.txt"));
}

TEST(CategoryPlan, ReadingKeepsOnlyUsableDistinctNames)
{
    // Twelve ideas go in and four come out. Names are trimmed and compared without regard to case,
    // general names such as "links" are refused, and so is the catch-all's own name.
    const QList<ProposedCategory> plan =
        FoundationModelOrganizer::readPlan(GeneratedContent::fromJson(planAnswer({
            idea("  Swift & iOS \n", " swift "),
            idea("swift & ios"), // same name by case: the first wins
            idea("SWIFT & IOS "),
            idea(QString(32, QLatin1Char('a'))), // 32 characters: kept
            idea(QString(33, QLatin1Char('b'))), // 33: refused
            idea("Miscellaneous"),
            idea("links"),
            idea("Everything Else"),
            idea(""),
            QJsonObject{{"name", 5}},         // empty or not text
            QJsonObject{{"name", "Recipes"}}, // no symbol, no summary
            QJsonObject{{"name", "Travel"}, {"symbol", 3}, {"summary", "  Trips. "}},
        })));
    ASSERT_EQ(plan.size(), 4);
    EXPECT_EQ(plan[0], (ProposedCategory{"Swift & iOS", "swift", "Things."}));
    EXPECT_EQ(plan[1].name, QString(32, QLatin1Char('a')));
    // A symbol that is missing, or is a number as in the next check, becomes "folder"; a missing
    // summary becomes empty text.
    EXPECT_EQ(plan[2], (ProposedCategory{"Recipes", "folder", ""}));
    EXPECT_EQ(plan[3], (ProposedCategory{"Travel", "folder", "Trips."}));
    // An empty symbol is still text, so it is kept as it is and not replaced by "folder".
    EXPECT_EQ(readOne(idea("Café  ", "", "")).symbol, "");
}

TEST(CategoryPlan, FewerThanThreeUsableNamesOrNoListFails)
{
    expectUnreadable(
        [] {
            // Four ideas, but "Other" and "Everything Else" do not count, which leaves two where
            // three are needed.
            FoundationModelOrganizer::readPlan(GeneratedContent::fromJson(
                planAnswer({idea("Other"), idea("Everything Else"), idea("Recipes"), idea("Travel")})));
        },
        QStringLiteral("category plan"));
    // Text in place of the list is an error of shape, reported before any names are counted.
    EXPECT_THROW(
        FoundationModelOrganizer::readPlan(GeneratedContent::fromJson(R"({"categories": "Recipes"})")),
        GeneratedContentError);
}

TEST(CategoryPlan, KeywordsCountWordsOncePerItem)
{
    QList<OrganizerItem> items;
    for (int i = 0; i < 3; ++i) {
        // Each piece tries one rule: "Node.js" appears three times with the folder and counts once
        // per item, outer dots are stripped but "+" and "#" stay, "2024" and "+12" are skipped as
        // numbers, "the" and "tutorial" as common words, and "x" as too short. The long number
        // exceeds 64 bits.
        items.append(
            item(QStringLiteral("Node.js node.js. c++ C# 2024 the tutorial +12 ...x.. 99999999999999999999"),
                 "a.example", "Node.js"));
    }
    // Three times in one title is still a count of one, too few for "rust" to be listed although
    // the limit leaves room.
    items.append(item("rust rust rust", "b.example"));
    const auto words = FoundationModelOrganizer::topKeywords(items, 10);
    QStringList found;
    for (const auto& [word, count] : words) {
        EXPECT_EQ(count, 3) << word.toStdString();
        found.append(word);
    }
    // Code-point order among equal counts; the 20-digit number is too large to be skipped as one.
    EXPECT_EQ(found, (QStringList{"99999999999999999999", "c#", "c++", "node.js"}));
    EXPECT_EQ(FoundationModelOrganizer::topKeywords(items, 1).size(), 1);
}

TEST(CategoryPlan, SummaryOfALibraryWithoutFoldersOrCommonWords)
{
    // "Alpha" is in two titles, yet the paragraph of words stays empty: two items are not enough.
    const QList<OrganizerItem> items{item("Alpha", "a.example"), item("Beta", "b.example"),
                                     item("Alpha two", "a.example")};
    const QString summary = FoundationModelOrganizer::librarySummary(items);
    EXPECT_TRUE(summary.startsWith(
        "This person has 3 bookmarks.\n\nMost-saved sites:\na.example (2), b.example (1)\n\n"
        "Their existing folders:\n(none)\n\nWords that come up most in their bookmark titles "
        "and folders:\n\n\nA sample of bookmarks:\n- "));
    // All three bookmarks fit in the sample. The check above ends at the first dash, which leaves
    // their order open.
    EXPECT_EQ(summary.count(QStringLiteral("\n- ")), 3);
    EXPECT_FALSE(summary.endsWith('\n'));
    EXPECT_EQ(summary, FoundationModelOrganizer::librarySummary(items)); // the same sample every time
}

TEST(CategoryPlan, AvailabilityTexts)
{
    // This form has its own sentence for a reason, where unavailableText() below gives the same
    // one for all four.
    EXPECT_EQ(
        FoundationModelOrganizer::writtenUnavailableText(LanguageModel::UnavailableReason::modelNotReady),
        "Apple Intelligence is still downloading. Tidewell will use it once it's ready.");
    EXPECT_EQ(FoundationModelOrganizer::writtenUnavailableText(LanguageModel::UnavailableReason::other),
              "Apple Intelligence isn't available right now.");
    // Every reason reads the same here: there is no model to turn on or wait for.
    for (auto reason :
         {LanguageModel::UnavailableReason::deviceNotEligible,
          LanguageModel::UnavailableReason::appleIntelligenceNotEnabled,
          LanguageModel::UnavailableReason::modelNotReady, LanguageModel::UnavailableReason::other})
        EXPECT_EQ(FoundationModelOrganizer::unavailableText(reason),
                  "No on-device language model is available here, so Tidewell uses its built-in sorter.");
    EXPECT_EQ(FoundationModelOrganizer::stopwords().size(), 98);
}

TEST(SeededGenerator, WrapsItsSeedAndDrawsBelowABoundExactly)
{
    // The largest 64-bit seed, so adding to it wraps around, which is well defined for unsigned
    // numbers.
    SeededGenerator wrapped(~std::uint64_t(0));
    EXPECT_EQ(wrapped.next(), 0xE99FF867DBF682C9ULL);
    SeededGenerator seven(7);
    QList<std::uint64_t> draws;
    for (int i = 0; i < 8; ++i)
        draws.append(seven.below(6));
    // Exact draws and not just their range: a changed algorithm that still stays below 6 would
    // fail here. Both ends, 0 and 5, occur.
    EXPECT_EQ(draws, (QList<std::uint64_t>{0, 5, 3, 2, 1, 2, 1, 0}));
}

TEST(SortingRequest, RequestMatchesTheGoldenFile)
{
    const QList<ProposedCategory> categories{
        {"Android", "hammer", "Apps for phones"}, {"Recipes", "fork.knife", ""}, CatchAll::proposal()};
    QList<OrganizerItem> items = goldenLibrary();
    FakeLanguageModel model;
    // The scripted answer lets requestSort() finish; only the request that the fake recorded is
    // compared.
    model.script(answerLines([](const QString&) { return QStringLiteral("Android"); }));
    QStringList names{"Android", "Recipes", "Everything Else"};
    FoundationModelOrganizer::requestSort(FoundationModelOrganizer::makeUnits(items), names,
                                          FoundationModelOrganizer::sortingInstructions(categories), model,
                                          nullptr);
    // Must hold before first() is called, which needs a list that is not empty.
    ASSERT_EQ(model.total(), 1);
    expectGolden(describe(model.requests().first()), QStringLiteral("model-sorting-request.txt"));
}

// The share needed is three quarters rounded down: 7 of 10, 2 of 3 and 1 of 2. Hence seven answers
// to ten lines pass, although they are only 70 percent.
TEST(SortingRequest, ReadingNeedsThreeQuartersAndTakesTheFirstAnswerPerNumber)
{
    QList<FoundationModelOrganizer::SortUnit> units;
    // Answers number the lines from 1, so the answer for number 1 belongs to units[0].
    for (int i = 1; i <= 10; ++i)
        units.append({{QUuid::createUuid()}, QStringLiteral("line %1").arg(i), {}, {}});
    const QStringList names{"Android", "Recipes"};
    const auto read = [&](const QString& json, qsizetype count) {
        return FoundationModelOrganizer::readSorting(GeneratedContent::fromJson(json), units.first(count),
                                                     names);
    };

    // 7 distinct numbers of 10, given out of order, with a repeat, a stray and an unknown name.
    const auto pairs = read(assignments({{7, "recipes"},
                                         {1, "Android"},
                                         {7, "Android"},
                                         {2, "Gardening"},
                                         {3, "Android"},
                                         {4, "Android"},
                                         {5, "Android"},
                                         {6, "Android"},
                                         {11, "Android"}}),
                            10);
    // Numbers 1 to 7 remain, sorted by number. The stray 11 is dropped, and of the two answers for
    // 7 the first wins, written as in names: "recipes" becomes "Recipes".
    ASSERT_EQ(pairs.size(), 7);
    EXPECT_EQ(pairs[0].first, units[0]);
    // An unknown category still counts as an answer towards the seven, but the item goes to the
    // catch-all, even though names does not list it.
    EXPECT_EQ(pairs[1].second, "Everything Else");
    EXPECT_EQ(pairs[6].first, units[6]);
    EXPECT_EQ(pairs[6].second, "Recipes");

    expectUnreadable(
        [&] {
            // Seven objects but only six distinct numbers: the repeated 6 does not help to reach
            // seven.
            read(assignments({{1, "Android"},
                              {2, "Android"},
                              {3, "Android"},
                              {4, "Android"},
                              {5, "Android"},
                              {6, "Android"},
                              {6, "Recipes"}}),
                 10);
        },
        QStringLiteral("sorting response"));
    // Objects without a usable number or category do not count.
    expectUnreadable(
        [&] { read(R"({"assignments": [{"number": "1", "category": "Android"}, {"number": 2}]})", 2); },
        QStringLiteral("sorting response"));
    EXPECT_EQ(read(assignments({{2, "Android"}}), 2).size(), 1);
    expectUnreadable([&] { read(assignments({{2, "Android"}}), 3); }, QStringLiteral("sorting response"));
    EXPECT_EQ(read(assignments({{1, "Android"}}), 1).size(), 1);
    // An object in place of the list is again an error of shape, not an unreadable answer.
    EXPECT_THROW(read(R"({"assignments": {}})", 1), GeneratedContentError);
}

TEST(SortingRequest, InstructionsListEveryCategory)
{
    const QString instructions = FoundationModelOrganizer::sortingInstructions(
        {{"Android", "hammer", "Apps"}, {"Recipes", "fork.knife", ""}});
    // A category without a summary keeps its colon and space, so each line has the same form.
    EXPECT_TRUE(instructions.startsWith("You file one person's web bookmarks into their own categories:\n- "
                                        "Android: Apps\n- Recipes: \n\nHow to decide:\n"));
    // The closing rule names the catch-all although the categories passed in do not include it.
    EXPECT_TRUE(instructions.endsWith("- Pick \"Everything Else\" only when no category is a reasonable "
                                      "fit.\nGive every numbered bookmark exactly one category."));
}
