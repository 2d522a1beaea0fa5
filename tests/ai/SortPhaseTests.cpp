/*
 * Runs the sorting phase, and then whole organize runs, against a scripted model and checks what
 * is asked, filed and reported. A fixture owns the model, the embedding, the cancel flag and the
 * recorder; a launched coroutine leaves its outcome in a shared record, which the test polls while
 * the event loop runs. Where the order of answers matters, the answers wait behind gates that the
 * test opens itself, or the batches run one at a time.
 */
#include "ModelTestSupport.h"

#include "platform/core/ImportError.h"
#include "platform/testing/TableSentenceEmbedding.h"
#include "support/AsyncTestSupport.h"

#include <gtest/gtest.h>

#include <mutex>

namespace {

using Assignments = QHash<QUuid, QString>;

// What the engine reported, from whichever thread it reported on.
struct Recorder {
    // Guards both lists while a run is going. Tests read the lists directly after the run has
    // ended and go through the locking methods before that.
    std::mutex mutex;
    QList<OrganizeProgress> reports;
    QList<PartialUpdate> partials;

    ProgressCallback progress()
    {
        // The callback points back at this recorder, so the recorder has to outlive the run that
        // holds the callback.
        return [this](const OrganizeProgress& report) {
            std::lock_guard lock(mutex);
            reports.append(report);
        };
    }
    PartialCallback partial()
    {
        return [this](const PartialUpdate& update) {
            std::lock_guard lock(mutex);
            partials.append(update);
        };
    }
    QList<Assignments> batches()
    {
        std::lock_guard lock(mutex);
        // Copies out the updates that carry assignments and skips the one that carries the plan,
        // so the first entry is the first set of bookmarks filed.
        QList<Assignments> result;
        for (const PartialUpdate& update : partials)
            if (const auto* batch = std::get_if<Assignments>(&update))
                result.append(*batch);
        return result;
    }
    qsizetype reportCount()
    {
        std::lock_guard lock(mutex);
        return reports.size();
    }
};

// The outcome of one coroutine. Once done is true, either the value or the error is set.
template <typename T> struct Run {
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
};

template <typename T> std::shared_ptr<Run<T>> launch(QCoro::Task<T>&& task)
{
    auto run = std::make_shared<Run<T>>();
    // The task and the record are passed as parameters because a coroutine keeps its parameters in
    // its own frame. Captures would belong to the temporary lambda, which is gone after this
    // statement while the coroutine may still be suspended.
    [](QCoro::Task<T> running, std::shared_ptr<Run<T>> into) -> QCoro::Task<> {
        try {
            into->value = co_await running;
        } catch (...) {
            into->error = std::current_exception();
        }
        // Set last, so a test that sees it can read the value or the error.
        into->done = true;
    }(std::move(task), run);
    return run;
}

template <typename T> bool wasCancelled(const Run<T>& run)
{
    // The type of a stored exception can be found out by throwing it again. No error and an error
    // of another type both count as not cancelled.
    try {
        if (run.error)
            std::rethrow_exception(run.error);
    } catch (const OrganizeCancelled&) {
        return true;
    } catch (...) {
    }
    return false;
}

const QList<ProposedCategory> categories{
    {"Alpha", "a", "First"}, {"Beta", "b", "Second"}, CatchAll::proposal()};

// n items on n different sites, so each is a line of its own; "Item 01" … sort in item order.
QList<OrganizerItem> singles(int count)
{
    QList<OrganizerItem> items;
    // The number is padded to two digits, so "Item 02" sorts before "Item 10" and the batches
    // follow the item order.
    for (int i = 1; i <= count; ++i)
        items.append(item(QStringLiteral("Item %1").arg(i, 2, 10, QLatin1Char('0')),
                          QStringLiteral("s%1.example").arg(i)));
    return items;
}

// Everything one run needs. The callbacks point into the recorder, so a fixture must stay alive
// until its run is done.
struct PhaseFixture {
    std::shared_ptr<FakeLanguageModel> model = std::make_shared<FakeLanguageModel>();
    std::shared_ptr<TableSentenceEmbedding> embedding = std::make_shared<TableSentenceEmbedding>();
    CancelFlag cancelled = std::make_shared<std::atomic<bool>>(false);
    Recorder recorder;
    OrganizeProgress base{OrganizeProgress::Phase::sorting, 0, 0, {"Alpha", "Beta", "Everything Else"}, {}};

    std::shared_ptr<Run<Assignments>> start(const QList<OrganizerItem>& items, int concurrency = 2)
    {
        // The total counts bookmarks, not prompt lines: six pages of one busy site share a line
        // but add six.
        base.total = items.size();
        // Ten is the batch size in lines, so 23 single items make batches of 10, 10 and 3.
        return launch(FoundationModelOrganizer::sortPhase(items, categories, 10, concurrency,
                                                          recorder.progress(), recorder.partial(), base,
                                                          {model, embedding}, cancelled));
    }

    Assignments finish(const QList<OrganizerItem>& items, int concurrency = 2)
    {
        const auto run = start(items, concurrency);
        EXPECT_TRUE(runUntil([&] { return run->done; }));
        EXPECT_FALSE(run->error);
        // A run that failed gives an empty result here, so the test goes on to report its own
        // mismatches instead of reading an empty optional.
        return run->value.value_or(Assignments());
    }
};

std::optional<QString> alpha(const QString&)
{
    return QStringLiteral("Alpha");
}

} // namespace

TEST(SortPhase, BatchesRunTwoAtOnceAndMergeInTheOrderTheyFinish)
{
    PhaseFixture f;
    const QList<OrganizerItem> items = singles(23);
    // One gate for each expected batch, found by the batch's first line, lets the test decide
    // which answer arrives when.
    QList<std::shared_ptr<FakeLanguageModel::Gate>> gates;
    for (const char* first : {"Item 01", "Item 11", "Item 21"}) {
        gates.append(std::make_shared<FakeLanguageModel::Gate>());
        const auto script = answerLines(alpha, gates.last());
        f.model->script([script, first = QString::fromLatin1(first)](const LanguageModel::Request& r) {
            // A prompt line reads "Item 01 [site: s1.example]", so the bracket ties the match to
            // the end of the title.
            return r.prompt.contains(first + " [") ? script(r) : std::nullopt;
        });
    }
    const auto run = f.start(items);
    ASSERT_TRUE(f.model->waitForInFlight(2));
    // Both slots are taken and no answer is out yet, so the third batch must still be waiting.
    EXPECT_EQ(f.model->total(), 2);
    // The sizes are added up so that the check holds whichever of the two requests was recorded
    // first.
    EXPECT_EQ(promptLines(f.model->requests()[0].prompt).size() +
                  promptLines(f.model->requests()[1].prompt).size(),
              20u);

    gates[1]->open(); // the batch started second answers first
    // One finished batch frees one slot, and the last three lines take it while the first batch is
    // still held.
    ASSERT_TRUE(f.model->waitForTotal(3));
    EXPECT_EQ(promptLines(f.model->requests()[2].prompt).size(), 3);
    // These two gates open without a wait between them, so the order of the last two merges is
    // left open and not checked below.
    gates[2]->open();
    gates[0]->open();
    ASSERT_TRUE(runUntil([&] { return run->done; }));
    ASSERT_TRUE(run->value);
    EXPECT_EQ(run->value->size(), 23);
    const QList<Assignments> batches = f.recorder.batches();
    ASSERT_EQ(batches.size(), 3);
    // Item 11 opens the second batch, which shows that merging does not wait for the batch started
    // first.
    EXPECT_TRUE(batches[0].contains(items[10].id));
    EXPECT_EQ(batches[0].size(), 10);
    EXPECT_EQ(f.model->maxInFlight(), 2);
    EXPECT_EQ(f.recorder.reports.last().completed, 23);
}

TEST(SortPhase, AFailingBatchIsHalvedDownToSingleLinesAndStillFilesEveryLine)
{
    PhaseFixture f;
    const QList<OrganizerItem> items = singles(10);
    f.model->answerPromptContaining(
        "", FakeLanguageModel::Answer::failure(ImportError::unreadable("sorting response")));
    // "Item 04" points almost the same way as Beta, at a cosine distance of about 0.005. The other
    // items have no vector, so they can only go to the catch-all.
    f.embedding->table = {{"Beta: Second", {0, 1}}, {"Item 04", {0.1, 1}}};
    const Assignments result = f.finish(items);
    // Splitting ten lines down to single ones takes 10 requests for the single lines and 9 for the
    // larger groups above them, 19 in all.
    EXPECT_EQ(f.model->total(), 19);
    ASSERT_EQ(result.size(), 10);
    EXPECT_EQ(result[items[3].id], "Beta"); // by meaning
    EXPECT_EQ(result[items[0].id], "Everything Else");
    // The halves are gathered back into their batch, so listeners get one update in spite of the
    // 19 requests.
    EXPECT_EQ(f.recorder.batches().size(), 1);
}

TEST(SortPhase, LinesLeftOpenInAnAcceptedAnswerAreFiledWithoutAnotherRequest)
{
    PhaseFixture f;
    const QList<OrganizerItem> items = singles(10);
    // Seven of ten lines are answered, which is enough to accept the answer. Six of ten, in the
    // next test, is not.
    f.model->script(answerLines([](const QString& line) -> std::optional<QString> {
        return line.startsWith("Item 08") || line.startsWith("Item 09") || line.startsWith("Item 10")
                   ? std::nullopt
                   : std::optional<QString>("Alpha");
    }));
    // The vector of "Item 08" is twice as long as Beta's but has the same direction, so the
    // distance is 0. Items 09 and 10 have no vector and end in the catch-all.
    f.embedding->table = {{"Beta: Second", {0, 1}}, {"Item 08", {0, 2}}};
    const Assignments result = f.finish(items);
    EXPECT_EQ(f.model->total(), 1);
    EXPECT_EQ(result[items[6].id], "Alpha");
    EXPECT_EQ(result[items[7].id], "Beta");
    EXPECT_EQ(result[items[8].id], "Everything Else");
    EXPECT_EQ(result.size(), 10);
}

TEST(SortPhase, TooFewAnsweredLinesSplitTheBatchInHalves)
{
    PhaseFixture f;
    const QList<OrganizerItem> items = singles(10);
    f.model->script([](const LanguageModel::Request& request) -> std::optional<FakeLanguageModel::Answer> {
        const qsizetype lines = promptLines(request.prompt).size();
        // The counter is made anew for each request. It is held by pointer because the lambda's
        // call operator is const and could not change a plain captured number.
        return answerLines(
            [lines, answered = std::make_shared<int>(0)](const QString&) -> std::optional<QString> {
                // The count goes up only for the full batch of ten: its first six lines get an
                // answer and the last four stay open. The halves of five are answered completely.
                return lines == 10 && ++*answered > 6 ? std::nullopt : std::optional<QString>("Beta");
            })(request);
    });
    const Assignments result = f.finish(items);
    const QList<LanguageModel::Request> requests = f.model->requests();
    // One request for the whole batch and one for each half.
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(promptLines(requests[1].prompt).size(), 5);
    // Numbering starts again at 1 in each half, and the six lines already answered are asked again
    // with the rest.
    EXPECT_TRUE(requests[1].prompt.contains("1. Item 01"));
    EXPECT_TRUE(requests[2].prompt.contains("1. Item 06"));
    EXPECT_EQ(result.size(), 10);
    EXPECT_TRUE(std::all_of(result.cbegin(), result.cend(), [](const QString& n) { return n == "Beta"; }));
}

TEST(SortPhase, FolderMatchesAreFiledFirstAndNeverReachTheModel)
{
    PhaseFixture f;
    QList<OrganizerItem> items;
    // The innermost folder, "Alpha", is the name of a category, which decides the place without a
    // question.
    for (int i = 0; i < 5; ++i)
        items.append(
            item(QStringLiteral("Saved %1").arg(i), QStringLiteral("f%1.example").arg(i), "Old / Alpha"));
    Assignments onlyFolders = f.finish(items);
    EXPECT_EQ(f.model->total(), 0);
    EXPECT_EQ(onlyFolders.size(), 5);
    // With nothing left for the model, the folder matches make up the single report.
    ASSERT_EQ(f.recorder.reports.size(), 1);
    EXPECT_EQ(f.recorder.reports[0].completed, 5);

    PhaseFixture g;
    items.append(singles(5));
    g.model->script(answerLines(alpha));
    const Assignments mixed = g.finish(items);
    EXPECT_EQ(g.model->total(), 1);
    EXPECT_EQ(promptLines(g.model->requests()[0].prompt).size(), 5);
    ASSERT_EQ(g.recorder.reports.size(), 2);
    // The folder matches are reported before the first batch, and later counts build on them: 5,
    // then 5 + 5.
    EXPECT_EQ(g.recorder.reports[0].completed, 5);
    EXPECT_EQ(g.recorder.reports[1].completed, 10);
    EXPECT_EQ(g.recorder.batches()[0].size(), 5); // the folder matches came first
    EXPECT_EQ(mixed.size(), 10);
}

TEST(SortPhase, BusySitesCountEveryBookmarkAndRecentPlacementsStayNewestFirst)
{
    PhaseFixture f;
    // Twenty single lines and one shared line make batches of 10, 10 and 1. The host
    // "zz-busy.example" sorts after "Item", so the shared line comes last.
    QList<OrganizerItem> items = singles(20);
    for (int i = 0; i < 6; ++i)
        items.append(item(QStringLiteral("Page %1").arg(i), "zz-busy.example")); // one line for six
    f.model->script(answerLines(alpha));
    const Assignments result = f.finish(items, 1); // one at a time: a fixed order
    EXPECT_EQ(result.size(), 26);
    ASSERT_EQ(f.recorder.reports.size(), 3);
    const QList<OrganizeProgress::Placement> first = f.recorder.reports[0].recent;
    // A batch adds its last four placements, newest first: items 10, 9, 8 and 7.
    ASSERT_EQ(first.size(), 4);
    EXPECT_EQ(first[0].title, "Item 10");
    EXPECT_EQ(first[3].title, "Item 07");
    EXPECT_EQ(f.recorder.reports[0].completed, 10);
    const QList<OrganizeProgress::Placement> second = f.recorder.reports[1].recent;
    // Items 20 to 17 go in front, and of the earlier four only items 10 and 9 remain, so the list
    // holds six.
    ASSERT_EQ(second.size(), 6);
    EXPECT_EQ(second[0].title, "Item 20");
    EXPECT_EQ(second[4], first[0]);
    EXPECT_EQ(second[5], first[1]);
    EXPECT_EQ(f.recorder.reports[2].recent[0].title, "zz-busy.example");
    // The last batch is one line but files six bookmarks: 10 + 10 + 6.
    EXPECT_EQ(f.recorder.reports[2].completed, 26);
}

TEST(SortPhase, CancellingStopsNewBatchesAndDiscardsTheRest)
{
    PhaseFixture f;
    const QList<OrganizerItem> items = singles(23);
    const auto first = std::make_shared<FakeLanguageModel::Gate>();
    const auto second = std::make_shared<FakeLanguageModel::Gate>();
    const auto batch1 = answerLines(alpha, first);
    const auto batch2 = answerLines(alpha, second);
    f.model->script([=](const LanguageModel::Request& r) {
        // Any batch but the first waits at the second gate, so a third request would be answered
        // too and would show up in the total below.
        return r.prompt.contains("1. Item 01") ? batch1(r) : batch2(r);
    });
    const auto run = f.start(items);
    ASSERT_TRUE(f.model->waitForInFlight(2));
    // The flag is raised while both batches are under way and before either has an answer.
    f.cancelled->store(true);
    first->open();
    // Waiting for the report here fixes the order; with both gates open at once the second batch
    // could be merged first.
    ASSERT_TRUE(runUntil([&] { return f.recorder.reportCount() == 1; })); // the first to finish is merged
    second->open();
    ASSERT_TRUE(runUntil([&] { return run->done; }));
    EXPECT_TRUE(wasCancelled(*run));
    EXPECT_EQ(f.model->total(), 2); // the third batch never asked
    const QList<Assignments> batches = f.recorder.batches();
    // The first batch must have been passed on. Whether the second one was is left open; the loop
    // only rules out Item 23, which belongs to the third batch.
    ASSERT_FALSE(batches.isEmpty());
    EXPECT_TRUE(batches[0].contains(items[0].id));
    for (const Assignments& batch : batches)
        EXPECT_FALSE(batch.contains(items[22].id));
}

TEST(ModelOrganize, PlansFilesAndTidiesTheCategories)
{
    PhaseFixture f;
    QList<OrganizerItem> items = singles(12);
    f.model->script([](const LanguageModel::Request& r) -> std::optional<FakeLanguageModel::Answer> {
        // The planning request is the one made with the default model; the others pass on to the
        // sorting script below.
        if (r.model != LanguageModel::Model::systemDefault)
            return std::nullopt;
        return FakeLanguageModel::Answer::json(planAnswer({idea("Alpha"), idea("Beta"), idea("Gamma")}));
    });
    // Plain text comparison splits the items: "Item 06 [" sorts before "Item 07", while "Item 07
    // [" is longer than it and sorts after. Items 1 to 6 go to Alpha and 7 to 12 to Beta.
    f.model->script(answerLines(
        [](const QString& line) -> std::optional<QString> { return line < "Item 07" ? "Alpha" : "Beta"; }));
    const FoundationModelOrganizer engine({f.model, nullptr}, 10, 2);
    const auto run = launch(engine.organize(items, Granularity::balanced, f.recorder.progress(),
                                            f.recorder.partial(), f.cancelled));
    ASSERT_TRUE(runUntil([&] { return run->done; }));
    ASSERT_TRUE(run->value);
    EXPECT_EQ(run->value->engineName, "Apple Intelligence");
    QStringList kept;
    for (const ProposedCategory& category : run->value->categories)
        kept.append(category.name);
    EXPECT_EQ(kept, (QStringList{"Alpha", "Beta"})); // Gamma and the catch-all got nothing
    EXPECT_EQ(run->value->assignments.size(), 12);

    // The plan has to be the first update, so that a listener knows the categories before
    // bookmarks are filed into them.
    const auto* plan = std::get_if<QList<ProposedCategory>>(&f.recorder.partials.first());
    ASSERT_TRUE(plan);
    // Three ideas and the catch-all, which is added at the end.
    EXPECT_EQ(plan->size(), 4);
    EXPECT_EQ(plan->last(), CatchAll::proposal());
    EXPECT_EQ(f.recorder.reports.first().phase, OrganizeProgress::Phase::designing);
    EXPECT_EQ(f.recorder.reports[1].categories, (QStringList{"Alpha", "Beta", "Gamma", "Everything Else"}));
    EXPECT_EQ(f.recorder.reports.last().phase, OrganizeProgress::Phase::finishing);
    EXPECT_EQ(f.model->requests().first().temperature, 0.4);
}

TEST(ModelOrganize, APlanFailureEndsTheRunBeforeAnyUpdate)
{
    PhaseFixture f;
    // The plan names two categories, while the balanced range for five bookmarks starts at three.
    f.model->answerPromptContaining(
        "", FakeLanguageModel::Answer::json(planAnswer({idea("Alpha"), idea("Other")})));
    const FoundationModelOrganizer engine({f.model, nullptr});
    const auto run = launch(engine.organize(singles(5), Granularity::balanced, f.recorder.progress(),
                                            f.recorder.partial(), f.cancelled));
    ASSERT_TRUE(runUntil([&] { return run->done; }));
    // This must stop the test when there is no error, because throwing an empty exception pointer
    // again is undefined behaviour.
    ASSERT_TRUE(run->error);
    EXPECT_THROW(std::rethrow_exception(run->error), ImportError);
    // No plan was passed on, so a listener has no categories to take back.
    EXPECT_TRUE(f.recorder.partials.isEmpty());
}
