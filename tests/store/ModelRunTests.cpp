// The organize and sorting runs over the language-model engine, with a scripted model.

#include "StoreTestSupport.h"

#include "models/Text.h"
#include "platform/testing/FakeLanguageModel.h"
#include "store/OrganizeRuns.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

QString json(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Plans Code, Notes and Trips; files lines naming github.com in Code and every other line in Notes.
FakeLanguageModel::Script modelAnswers(std::shared_ptr<FakeLanguageModel::Gate> sortingGate = {},
                                       const QString& summary = QStringLiteral("Things."))
{
    // Planning and sorting are told apart by the model asked: systemDefault gets the plan, any
    // other request the assignments. The gate and the summary are captured by value because the
    // script is called after this function has returned.
    return [sortingGate,
            summary](const LanguageModel::Request& request) -> std::optional<FakeLanguageModel::Answer> {
        if (request.model == LanguageModel::Model::systemDefault) {
            QJsonArray ideas;
            for (const char* name : {"Code", "Notes", "Trips"})
                ideas.append(QJsonObject{{"name", name}, {"symbol", "book"}, {"summary", summary}});
            return FakeLanguageModel::Answer::json(json({{"categories", ideas}}));
        }
        QJsonArray entries;
        static const QRegularExpression numbered(QStringLiteral("^(\\d+)\\. (.*)$"),
                                                 QRegularExpression::MultilineOption);
        auto lines = numbered.globalMatch(request.prompt);
        while (lines.hasNext()) {
            const QRegularExpressionMatch line = lines.next();
            // The lower-case "notes" is still expected to land in the category Notes, so the
            // engine has to match names without regard to case.
            entries.append(
                QJsonObject{{"number", line.captured(1).toInt()},
                            {"category", line.captured(2).contains("github.com") ? "Code" : "notes"}});
        }
        return FakeLanguageModel::Answer::json(json({{"assignments", entries}}), sortingGate);
    };
}

struct ModelRunFixture : StoreFixture {
    std::shared_ptr<FakeLanguageModel> model = std::make_shared<FakeLanguageModel>();
    std::unique_ptr<LibraryStore> store;
    QList<Bookmark> library;

    ModelRunFixture()
    {
        model->current = {}; // available
        // Has to be set before loadedStore() makes the store that will use these runs.
        organizeRuns = OrganizeRuns::standard(model);
        store = loadedStore();
        // Projects and notes alternate, so even indexes are on github.com and odd ones are not:
        // index 0 is p0, 1 is n0 and 3 is n1, twelve in all.
        for (int i = 0; i < 6; ++i) {
            library.append(makeBookmark(QStringLiteral("https://github.com/p%1").arg(i),
                                        QStringLiteral("Project %1").arg(i)));
            library.append(makeBookmark(QStringLiteral("https://n%1.example/").arg(i),
                                        QStringLiteral("Note %1").arg(i)));
        }
        if (store)
            store->setBookmarks(library);
    }

    // Lets the run's work finish and its result and reports (if any) reach the store.
    bool finish()
    {
        // The handle is taken before waiting. Both conditions matter: the store can stop
        // organizing before the task has finished, as after a cancel. Posted results are delivered
        // last, once no more can come from the task. Without a task, the store's flag alone
        // decides.
        const std::optional<TaskHandle> task = store->organizeTask();
        return runUntil([&] { return !store->isOrganizing() && (!task || task->isFinished()); }) &&
               deliverPosted();
    }

    std::optional<QString> categoryOf(qsizetype index) const
    {
        const std::optional<BookmarkCategory> c = store->category(store->bookmarks()[index].categoryID);
        return c ? std::optional<QString>(c->name) : std::nullopt;
    }

    QStringList categoryNames() const
    {
        QStringList names;
        for (const BookmarkCategory& category : store->categories())
            names.append(category.name);
        return names;
    }
};

} // namespace

TEST(ModelOrganizeRun, FilesTheLibraryThroughTheEngine)
{
    ModelRunFixture f;
    ASSERT_TRUE(f.store);
    f.model->script(modelAnswers());
    f.store->organize();
    ASSERT_TRUE(f.finish());
    EXPECT_EQ(f.store->organizedBy(), "Apple Intelligence");
    // Trips was planned but got no bookmark, so a completed run drops it.
    EXPECT_EQ(f.categoryNames(), (QStringList{"Code", "Notes"}));
    EXPECT_EQ(f.categoryOf(0), "Code");
    EXPECT_EQ(f.categoryOf(1), "Notes");
    EXPECT_EQ(f.model->total(), 1 + 2); // the plan, then 12 lines in batches of 10 and 2
    EXPECT_EQ(f.store->toast()->message, "Sorted 12 bookmarks into 2 categories");
}

TEST(ModelOrganizeRun, AHugeSummaryIsCutToALengthAPersonCanRead)
{
    ModelRunFixture f;
    ASSERT_TRUE(f.store);
    // The summary given is three times the limit, and exactly one third of it has to remain.
    // Comparing inside EXPECT_TRUE keeps the long texts out of a failure message.
    f.model->script(modelAnswers({}, QString(3 * Text::longestName, u's')));
    f.store->organize();
    ASSERT_TRUE(f.finish());
    ASSERT_EQ(f.categoryNames(), (QStringList{"Code", "Notes"}));
    for (const BookmarkCategory& category : f.store->categories())
        EXPECT_TRUE(category.summary == QString(Text::longestName, u's'));
}

TEST(ModelOrganizeRun, AFailingPlanFallsBackToTheRuleSorterSilently)
{
    ModelRunFixture f;
    ASSERT_TRUE(f.store);
    f.model->answerPromptContaining("", FakeLanguageModel::Answer::failure(LanguageModel::Error(
                                            LanguageModel::Error::Kind::exceededContextWindowSize)));
    f.store->organize();
    ASSERT_TRUE(f.finish());
    // One request in total: the failed plan is not asked for again and no sorting batch is sent to
    // the model; the rules do the rest.
    EXPECT_EQ(f.model->total(), 1);
    EXPECT_EQ(f.store->organizedBy(), "Built-in rules");
    EXPECT_EQ(f.categoryOf(0), "Development");
    EXPECT_EQ(f.store->toast()->message.left(7), "Sorted ");
}

TEST(ModelOrganizeRun, ACancelledPlanRequestEndsTheRunWithoutFallback)
{
    ModelRunFixture f;
    ASSERT_TRUE(f.store);
    // The error kind decides: a cancelled request ends the run, where the context-window error
    // above hands over to the rules. Nothing is filed and no toast is shown.
    f.model->answerPromptContaining(
        "", FakeLanguageModel::Answer::failure(LanguageModel::Error(LanguageModel::Error::Kind::cancelled)));
    f.store->organize();
    ASSERT_TRUE(f.finish());
    EXPECT_FALSE(f.store->organizedBy());
    EXPECT_TRUE(f.store->categories().isEmpty());
    EXPECT_FALSE(f.store->toast());
}

TEST(ModelOrganizeRun, CancellingKeepsThePlanAndWhatWasFiledAndShowsNoToast)
{
    ModelRunFixture f;
    ASSERT_TRUE(f.store);
    const auto gate = std::make_shared<FakeLanguageModel::Gate>();
    f.model->script(modelAnswers(gate));
    f.store->organize();
    const TaskHandle task = *f.store->organizeTask();
    // Both sorting batches are sent and held at the gate, so the cancel falls after the plan and
    // before their answers. The three planned categories and the catch-all make the 4 awaited
    // next.
    ASSERT_TRUE(runUntil([&] { return f.model->inFlight() == 2; }));
    ASSERT_TRUE(runUntil([&] { return f.store->categories().size() == 4; })); // the plan has arrived
    f.store->cancelOrganize();
    // Opened after the cancel so that the held requests can end; their late answers must not
    // complete the run. The empty categories stay, unlike Trips in a completed run.
    gate->open();
    ASSERT_TRUE(runUntil([&] { return task.isFinished(); }));
    ASSERT_TRUE(deliverPosted());
    EXPECT_FALSE(f.store->isOrganizing());
    EXPECT_EQ(f.categoryNames(), (QStringList{"Code", "Notes", "Trips", "Everything Else"}));
    EXPECT_FALSE(f.store->organizedBy());
    EXPECT_FALSE(f.store->toast());
}

TEST(ModelSortingRun, FilesNewBookmarksWithTheModelAndTheRestByRules)
{
    ModelRunFixture f;
    ASSERT_TRUE(f.store);
    BookmarkCategory notes = makeCategory("Notes");
    f.store->setCategories({notes});
    // Only the lines naming github.com get an answer the schema allows; the rest are refused,
    // halved down to single lines, and filed in the catch-all.
    f.model->script([](const LanguageModel::Request& request) -> std::optional<FakeLanguageModel::Answer> {
        // A request naming n0.example fails; nullopt leaves any other to the script added next.
        if (request.prompt.contains("n0.example"))
            return FakeLanguageModel::Answer::failure(std::runtime_error("refused"));
        return std::nullopt;
    });
    f.model->script(modelAnswers());
    f.store->sortUnsorted();
    // Sorting uses the categories that exist, and their names are in the progress as soon as the
    // call returns.
    EXPECT_EQ(f.store->progress().categories, (QStringList{"Notes"}));
    ASSERT_TRUE(f.finish());
    EXPECT_EQ(f.store->toast()->message, "Sorted 12 new bookmarks");
    EXPECT_EQ(f.categoryOf(1), "Everything Else"); // n0.example: every request about it failed
    EXPECT_EQ(f.categoryOf(3), "Notes");
    EXPECT_EQ(f.categoryOf(0), "Everything Else"); // "Code" is not a category here
    EXPECT_EQ(f.categoryNames(), (QStringList{"Notes", "Everything Else"}));
    EXPECT_EQ(f.store->progress().phase, OrganizeProgress::Phase::finishing);
    // Twelve lines make 2 batches, so more than 2 requests show that refused batches were asked
    // again in smaller parts.
    EXPECT_GT(f.model->total(), 2);
}
