/*
 * Drives whole organize and sort runs over a library of twelve bookmarks and checks what lands:
 * categories, filings, progress, toasts and the arrangement kept for undo. Starting a run returns
 * at once with the store marked as organizing; a task does the work, and its outcome counts only
 * after posted events are delivered, so tests pump through finish() or drain() before they look.
 * Between the start and that pump a test can cancel, move bookmarks or stream partial updates.
 * Some tests skip the run and call the store's helpers directly, such as those for learned hosts,
 * time left, folder names and proposed categories.
 */
#include "StoreTestSupport.h"

#include "import/HTMLBookmarkParser.h"
#include "platform/testing/FakeLanguageModel.h"
#include "store/OrganizeRuns.h"
#include "support/DefaultLocale.h"

#include <gtest/gtest.h>

namespace {

// A loaded store over this library:
//   4 × github.com, 4 × youtube.com (both shared platforms), 4 × notes.example (no rule knows it),
//   interleaved in that order
struct OrganizeFixture : StoreFixture {
    // Shared with the runs, so a test can change what the model answers and count how often it was
    // read.
    std::shared_ptr<FakeLanguageModel> model = std::make_shared<FakeLanguageModel>();
    std::unique_ptr<LibraryStore> store;
    QList<Bookmark> library;

    OrganizeFixture()
    {
        // Comes before loadedStore(), so that the store is built with runs that ask this model.
        organizeRuns = OrganizeRuns::standard(model);
        store = loadedStore();
        // Three bookmarks a round: index 3i is github.com, 3i + 1 youtube.com and 3i + 2
        // notes.example. The tests below rely on this, for example on 2, 5, 8 and 11 being
        // notes.example.
        for (int i = 0; i < 4; ++i) {
            library.append(makeBookmark(QStringLiteral("https://github.com/p%1").arg(i),
                                        QStringLiteral("Project %1").arg(i)));
            library.append(makeBookmark(QStringLiteral("https://youtube.com/watch?v=%1").arg(i),
                                        QStringLiteral("Clip %1").arg(i)));
            library.append(makeBookmark(QStringLiteral("https://notes.example/%1").arg(i),
                                        QStringLiteral("Zzz %1").arg(i)));
        }
        // The store is null when loading failed. A constructor cannot end the test, so each test
        // asserts the store first.
        if (store)
            store->setBookmarks(library);
    }

    // Lets the run's work finish and its result and reports (if any) reach the store.
    bool finish()
    {
        // Copied before the wait begins. Without a task only the organizing flag is waited for;
        // with one, both the flag and the task have to be done before the posted results are
        // delivered.
        const std::optional<TaskHandle> task = store->organizeTask();
        return runUntil([&] { return !store->isOrganizing() && (!task || task->isFinished()); }) &&
               deliverPosted();
    }

    // Waits for a run stopped earlier: its work ends, and whatever it sends is then delivered.
    bool drain(const TaskHandle& task)
    {
        // After a cancel the store already says it is not organizing, so finish() could return too
        // early. The caller therefore takes the task handle before cancelling and waits on that.
        return runUntil([&] { return task.isFinished(); }) && deliverPosted();
    }

    // Keeps the store's order, so comparisons check the order of the categories as well as their
    // names.
    QStringList categoryNames() const
    {
        QStringList names;
        for (const BookmarkCategory& category : store->categories())
            names.append(category.name);
        return names;
    }

    std::optional<QString> categoryOf(qsizetype index) const
    {
        // Gives no value both for an unsorted bookmark and for an id that matches no category in
        // the store.
        const std::optional<BookmarkCategory> c = store->category(store->bookmarks()[index].categoryID);
        return c ? std::optional<QString>(c->name) : std::nullopt;
    }

    // A filing made by hand before any run: every bookmark in one category "Old".
    BookmarkCategory fileAllInOld()
    {
        // The bookmarks are not marked as placed by hand, so a later run is free to file them
        // elsewhere.
        BookmarkCategory old = makeCategory("Old", "folder");
        store->setCategories({old});
        QList<Bookmark> bookmarks = store->bookmarks();
        for (Bookmark& bookmark : bookmarks)
            bookmark.categoryID = old.id;
        store->setBookmarks(bookmarks);
        return old;
    }
};

} // namespace

TEST(OrganizeRun, AFirstRunFilesTheLibraryAndAsksForTheTip)
{
    OrganizeFixture f;
    ASSERT_TRUE(f.store);
    Arrangement stale;
    f.store->setPreviousArrangement(stale);

    f.store->organize();
    EXPECT_TRUE(f.store->isOrganizing());
    EXPECT_EQ(f.store->progress().phase, OrganizeProgress::Phase::preparing);
    // The total is known as soon as the run starts, before any work has been delivered.
    EXPECT_EQ(f.store->progress().total, 12);
    EXPECT_FALSE(f.store->previousArrangement()); // a first run clears an older one
    ASSERT_TRUE(f.finish());

    EXPECT_EQ(f.categoryNames(), (QStringList{"Development", "Video", "Everything Else"}));
    EXPECT_EQ(f.categoryOf(0), "Development");
    EXPECT_EQ(f.categoryOf(1), "Video");
    EXPECT_EQ(f.categoryOf(2), "Everything Else");
    EXPECT_EQ(f.store->organizedBy(), "Built-in rules");
    EXPECT_EQ(f.store->lastOrganized(), f.clock->now());
    EXPECT_EQ(f.store->progress().completed, 12); // the sorter's reports arrived
    ASSERT_TRUE(f.store->toast());
    EXPECT_EQ(f.store->toast()->symbol, "sparkles");
    EXPECT_EQ(f.store->toast()->message, "Sorted 12 bookmarks into 3 categories");
    EXPECT_FALSE(f.store->toast()->actionTitle);
    EXPECT_EQ(f.settings->boolean(LibraryStore::shownFirstRunTipKey), true);
    EXPECT_TRUE(f.store->saveWork());
}

// The sidebar counts and tallies the filing counted off the main thread are those of the library
// it lands, read as the change is announced: the same as counting that library afresh.
TEST(OrganizeRun, TheCountsReadAsTheFilingLandsAreTheFilingsOwn)
{
    OrganizeFixture f;
    ASSERT_TRUE(f.store);
    // A tag and a favorite make the counts cover more than categories, so more kinds of sidebar
    // entry are compared.
    f.store->updateBookmarks([](QList<Bookmark>& bookmarks) {
        bookmarks[2].tags = QStringList{QStringLiteral("notes")};
        bookmarks[5].isFavorite = true;
    });
    // Stays empty if the signal never comes, which the assertion after the run catches.
    std::optional<QHash<SidebarItem, qsizetype>> announced;
    // No real count is negative, so -1 cannot be mistaken for an announced value.
    qsizetype unsortedAnnounced = -1;
    // Reads the counts inside the signal, the moment a sidebar would. Each announcement overwrites
    // the one before, so the values compared are those of the last.
    QObject::connect(f.store.get(), &LibraryStore::bookmarksChanged, f.store.get(), [&] {
        announced = f.store->allCounts();
        unsortedAnnounced = f.store->unsortedCount();
    });
    f.store->organize();
    ASSERT_TRUE(f.finish());
    ASSERT_TRUE(announced);
    EXPECT_EQ(announced->value(SidebarItem::unsorted()), 0);
    EXPECT_EQ(announced->value(SidebarItem::tag(QStringLiteral("notes"))), 1);
    // Drops the cached counts so that the next call counts afresh; otherwise the comparison could
    // be of the cached values with themselves.
    f.store->forgetQueryCache(SearchCache::Part::counts);
    EXPECT_EQ(*announced, f.store->allCounts());
    EXPECT_EQ(unsortedAnnounced, f.store->unsortedCount());
    EXPECT_EQ(f.store->sourcesInLibrary(),
              LibraryStore::countsOf(f.store->bookmarks(), f.clock->now()).sources);
}

// The sorter reports every 25 bookmarks; the store takes the latest report once a frame, and the
// last one before the result: with the frames' time standing still, the start's and that one.
TEST(OrganizeRun, ProgressArrivesAtMostOnceAFrame)
{
    OrganizeFixture f;
    ASSERT_TRUE(f.store);
    QList<Bookmark> many;
    // At one report per 25 bookmarks, 2000 make 80 reports, of which just two may reach the
    // listener.
    for (int i = 0; i < 2000; ++i)
        many.append(makeBookmark(QStringLiteral("https://s%1.example/page").arg(i),
                                 QStringLiteral("Page %1").arg(i)));
    f.store->setBookmarks(many);
    int reports = 0;
    QObject::connect(f.store.get(), &LibraryStore::progressChanged, [&reports] { ++reports; });
    f.store->organize();
    ASSERT_TRUE(f.finish());
    EXPECT_EQ(reports, 2);
    // The full count shows that holding reports back does not lose the final one.
    EXPECT_EQ(f.store->progress().completed, 2000);
    EXPECT_EQ(f.store->progress().total, 2000);
}

TEST(OrganizeRun, AReorganizeOffersUndoWhichRestoresTheFilingBefore)
{
    OrganizeFixture f;
    ASSERT_TRUE(f.store);
    const BookmarkCategory old = f.fileAllInOld();
    // One bookmark kept in Unsorted by hand keeps that mark through the run and its undo.
    QList<Bookmark> bookmarks = f.store->bookmarks();
    // No category together with the manual mark means kept in Unsorted on purpose, which a run has
    // to respect.
    bookmarks[2].categoryID.reset();
    bookmarks[2].isManuallyPlaced = true;
    f.store->setBookmarks(bookmarks);
    // Read back from the store after the edit, so the undo is compared with exactly what the run
    // started from.
    const QList<Bookmark> before = f.store->bookmarks();

    f.store->organize();
    // The arrangement is set aside when the run starts, before there is any result to replace it.
    ASSERT_TRUE(f.store->previousArrangement());
    ASSERT_TRUE(f.finish());
    ASSERT_TRUE(f.store->toast());
    EXPECT_EQ(f.store->toast()->message, "Sorted 12 bookmarks into 3 categories");
    EXPECT_EQ(f.store->toast()->actionTitle, "Undo");
    EXPECT_FALSE(f.settings->boolean(LibraryStore::shownFirstRunTipKey)); // no tip after a re-organize
    EXPECT_FALSE(f.store->bookmarks()[2].categoryID);

    // Undo brings back categories and bookmarks together and keeps the run's arrangement in
    // exchange, which is why the new toast can offer the way back.
    f.store->runToastAction();
    EXPECT_EQ(f.store->categories(), QList<BookmarkCategory>{old});
    EXPECT_EQ(f.store->bookmarks(), before);
    EXPECT_TRUE(f.store->bookmarks()[2].isManuallyPlaced);
    EXPECT_EQ(f.store->toast()->actionTitle, "Switch Back");
    EXPECT_TRUE(f.store->toast()->message.startsWith("Restored the arrangement from "));

    f.store->runToastAction(); // and back again
    EXPECT_EQ(f.categoryNames(), (QStringList{"Development", "Video", "Everything Else"}));
    EXPECT_TRUE(f.store->bookmarks()[2].isManuallyPlaced);
    EXPECT_EQ(f.store->organizedBy(), "Built-in rules");
}

TEST(OrganizeRun, TheRestoredArrangementIsDatedInTheLocalesWords)
{
    // Has to outlive the restore, since the message is worded there: day before month and a
    // 24-hour time.
    const DefaultLocale british(QLocale(QLocale::English, QLocale::UnitedKingdom));
    OrganizeFixture f;
    ASSERT_TRUE(f.store);
    Arrangement earlier;
    // Built from local time but stored as UTC, so the expected 15:45 holds in whatever time zone
    // the test runs and fails if the message skips the conversion back.
    earlier.savedAt = QDateTime(QDate(2026, 3, 7), QTime(15, 45), Qt::LocalTime).toUTC();
    f.store->setPreviousArrangement(earlier);
    f.store->restorePreviousArrangement();
    ASSERT_TRUE(f.store->toast());
    EXPECT_EQ(f.store->toast()->message, "Restored the arrangement from 7 Mar 2026 at 15:45");
}

TEST(OrganizeRun, CancellingAReorganizeBringsThePreviousArrangementBack)
{
    OrganizeFixture f;
    ASSERT_TRUE(f.store);
    const BookmarkCategory old = f.fileAllInOld();
    const QList<Bookmark> before = f.store->bookmarks();
    const qint64 runs = f.store->organizeRun();

    f.store->organize();
    // Taken while the run is active, since drain() needs the handle after the cancel.
    const TaskHandle task = *f.store->organizeTask();
    f.store->cancelOrganize();
    // The number goes up once at the start and once more at the cancel, so the stopped run's own
    // number is no longer the current one.
    EXPECT_EQ(f.store->organizeRun(), runs + 2);
    EXPECT_FALSE(f.store->isOrganizing());
    ASSERT_TRUE(f.store->toast());
    EXPECT_EQ(f.store->toast()->message, "Stopped. Your previous arrangement is back");
    // The cancel uses up the kept arrangement, leaving nothing to restore a second time.
    EXPECT_FALSE(f.store->previousArrangement());

    // The checks are repeated after the stopped work has ended, because a late result could still
    // overwrite what the cancel restored.
    ASSERT_TRUE(f.drain(task));
    EXPECT_EQ(f.store->categories(), QList<BookmarkCategory>{old});
    EXPECT_EQ(f.store->bookmarks(), before);
}

TEST(OrganizeRun, AStoppedRunsResultChangesNothing)
{
    OrganizeFixture f;
    ASSERT_TRUE(f.store);
    f.store->organize();
    const TaskHandle task = *f.store->organizeTask();
    f.store->cancelOrganize();
    EXPECT_FALSE(f.store->toast()); // a first run leaves nothing to restore
    ASSERT_TRUE(f.drain(task));
    EXPECT_TRUE(f.store->categories().isEmpty());
    // No partial filing may remain either: the library equals the one the fixture put in.
    EXPECT_EQ(f.store->bookmarks(), f.library);
    EXPECT_FALSE(f.store->organizedBy());
}

TEST(OrganizeRun, NothingStartsOnAnEmptyLibraryOrDuringARun)
{
    OrganizeFixture f;
    ASSERT_TRUE(f.store);
    f.store->organize();
    // The run number tells whether a run began. It stays the same when a call is ignored and also
    // when a run finishes normally.
    const qint64 run = f.store->organizeRun();
    f.store->organize();
    f.store->sortUnsorted();
    EXPECT_EQ(f.store->organizeRun(), run);
    ASSERT_TRUE(f.finish());

    f.store->setBookmarks({});
    f.store->setCategories({});
    f.store->organize();
    EXPECT_EQ(f.store->organizeRun(), run);
    EXPECT_FALSE(f.store->isOrganizing());
}

TEST(OrganizeRun, HandPlacedBookmarksStayAndTheirSitesAreLearned)
{
    OrganizeFixture f;
    ASSERT_TRUE(f.store);
    BookmarkCategory mine = makeCategory("Mine");
    f.store->setCategories({mine});
    // Two hand placements, of which only one teaches: a site is learned from a bookmark placed by
    // hand unless its host is a shared platform.
    QList<Bookmark> bookmarks = f.store->bookmarks();
    bookmarks[2].categoryID = mine.id; // notes.example, by hand
    bookmarks[2].isManuallyPlaced = true;
    bookmarks[1].categoryID = mine.id; // youtube.com is a shared platform: never learned
    bookmarks[1].isManuallyPlaced = true;
    f.store->setBookmarks(bookmarks);
    ASSERT_EQ(f.store->learnedHosts(), (QHash<QString, QUuid>{{"notes.example", mine.id}}));

    f.store->organize();
    ASSERT_TRUE(f.finish());
    // 1 and 2 were put there by hand; 5, 8 and 11 follow because notes.example was learned. The
    // category survives the run although no rule proposes it.
    for (qsizetype i : {1, 2, 5, 8, 11})
        EXPECT_EQ(f.categoryOf(i), "Mine") << i;
    // A bookmark filed through a learned site does not get the manual mark, which stays reserved
    // for placements made by hand.
    EXPECT_FALSE(f.store->bookmarks()[5].isManuallyPlaced);
    EXPECT_TRUE(f.store->bookmarks()[1].isManuallyPlaced);
    // The other youtube.com bookmarks go by the rules, in spite of the one placed in "Mine".
    EXPECT_EQ(f.categoryOf(4), "Video");
    EXPECT_EQ(f.categoryOf(3), "Development");
}

TEST(OrganizeRun, ConflictingOrVanishedCategoriesTeachNothing)
{
    OrganizeFixture f;
    ASSERT_TRUE(f.store);
    BookmarkCategory one = makeCategory("One");
    BookmarkCategory two = makeCategory("Two");
    f.store->setCategories({one, two});
    QList<Bookmark> bookmarks = f.store->bookmarks();
    // Two of the three point to "One" and one to "Two". The majority does not win: any
    // disagreement leaves the site unlearned.
    for (qsizetype i : {2, 5, 8}) {
        bookmarks[i].categoryID = i == 5 ? two.id : one.id; // notes.example in two places
        bookmarks[i].isManuallyPlaced = true;
    }
    f.store->setBookmarks(bookmarks);
    EXPECT_TRUE(f.store->learnedHosts().isEmpty());

    bookmarks[5].categoryID = one.id;
    f.store->setBookmarks(bookmarks);
    EXPECT_EQ(f.store->learnedHosts(), (QHash<QString, QUuid>{{"notes.example", one.id}}));
    EXPECT_EQ(f.store->applyLearnedHosts(f.store->learnedHosts()), 1); // only bookmark 11 moves
    // The return value counts bookmarks moved, so applying the same sites again gives 0.
    EXPECT_EQ(f.store->applyLearnedHosts(f.store->learnedHosts()), 0);
    // The bookmarks still carry the id of "One", but a site is learned only while its category
    // exists.
    f.store->setCategories({two}); // its category is gone
    EXPECT_TRUE(f.store->learnedHosts().isEmpty());
    EXPECT_EQ(f.store->applyLearnedHosts({}), 0);
}

TEST(OrganizeRun, ABookmarkFiledByHandIntoADroppedCategoryBecomesUnsorted)
{
    OrganizeFixture f;
    ASSERT_TRUE(f.store);
    const BookmarkCategory old = f.fileAllInOld();
    f.store->organize();
    // The move marks the bookmark as placed by hand, which would normally protect it from the
    // result.
    f.store->move({f.library[2].id}, old.id); // during the run, into a category the result drops
    ASSERT_TRUE(f.store->bookmarks()[2].isManuallyPlaced);
    ASSERT_TRUE(f.finish());

    EXPECT_FALSE(f.store->category(old.id));
    EXPECT_FALSE(f.store->bookmarks()[2].categoryID);
    // The mark goes together with the category, so the bookmark does not count as deliberately
    // kept in Unsorted.
    EXPECT_FALSE(f.store->bookmarks()[2].isManuallyPlaced);
    // The rule behind this test: after a run, each bookmark is either unsorted or points to a
    // category that is in the list.
    QSet<QUuid> ids;
    for (const BookmarkCategory& category : f.store->categories())
        ids.insert(category.id);
    for (const Bookmark& bookmark : f.store->bookmarks())
        EXPECT_TRUE(!bookmark.categoryID || ids.contains(*bookmark.categoryID));
}

TEST(SortingRun, FilesNewBookmarksIntoExistingCategories)
{
    OrganizeFixture f;
    ASSERT_TRUE(f.store);
    BookmarkCategory code = makeCategory("Code");
    code.summary = "Repositories";
    f.store->setCategories({code});
    EXPECT_EQ(f.store->unsortedCount(), 12);

    f.store->sortUnsorted();
    EXPECT_TRUE(f.store->isOrganizing());
    // With categories already present the run goes straight to sorting and shows their names,
    // without a preparing phase.
    EXPECT_EQ(f.store->progress().phase, OrganizeProgress::Phase::sorting);
    EXPECT_EQ(f.store->progress().categories, QStringList{"Code"});
    // Filed by hand while the run works: the run leaves it where it was put.
    f.store->move({f.library[0].id}, std::nullopt);
    ASSERT_TRUE(f.finish());

    // The run had planned to file this one too, but a move made meanwhile wins over the result.
    EXPECT_FALSE(f.store->bookmarks()[0].categoryID);
    EXPECT_EQ(f.categoryOf(3), "Everything Else"); // "Development" has no fit among "Code"
    EXPECT_EQ(f.categoryNames(), (QStringList{"Code", "Everything Else"}));
    EXPECT_EQ(f.store->categories()[1].colorIndex, 1);
    EXPECT_EQ(f.store->categories()[1].symbol, "tray.full");
    EXPECT_EQ(f.store->toast()->symbol, "tray.and.arrow.down");
    // Counts the twelve the run set out with, including the one moved by hand in the meantime.
    EXPECT_EQ(f.store->toast()->message, "Sorted 12 new bookmarks");
    // Bookmark 0 has no category and still does not count: one kept in Unsorted by hand is not
    // waiting to be sorted.
    EXPECT_EQ(f.store->unsortedCount(), 0);
}

TEST(SortingRun, LearnedHostsAloneFileWithoutARun)
{
    OrganizeFixture f;
    ASSERT_TRUE(f.store);
    BookmarkCategory code = makeCategory("Code");
    f.store->setCategories({code});
    // Two notes.example bookmarks, the first filed by hand. It teaches the site, and the second is
    // the only one left to sort.
    QList<Bookmark> bookmarks;
    bookmarks.append(f.library[2]);
    bookmarks[0].categoryID = code.id;
    bookmarks[0].isManuallyPlaced = true;
    bookmarks.append(f.library[5]);
    f.store->setBookmarks(bookmarks);
    const qint64 run = f.store->organizeRun();

    // The learned site files everything that was unsorted, so no task starts and the result can be
    // checked without finish().
    f.store->sortUnsorted();
    EXPECT_FALSE(f.store->isOrganizing());
    EXPECT_EQ(f.store->organizeRun(), run);
    EXPECT_EQ(f.categoryOf(1), "Code");
    EXPECT_EQ(f.store->toast()->message, "Filed 1 bookmark the way you taught it");
}

TEST(SortingRun, WithoutCategoriesItOrganizesAndCountsWithGrouping)
{
    OrganizeFixture f;
    ASSERT_TRUE(f.store);
    // There is nothing to sort into yet, so the call falls back to a full organize run.
    f.store->sortUnsorted();
    EXPECT_EQ(f.store->progress().phase, OrganizeProgress::Phase::preparing); // an organize run
    ASSERT_TRUE(f.finish());

    QList<Bookmark> more = f.store->bookmarks();
    // Added to the twelve already filed; the message has to count just these 1234.
    for (int i = 0; i < 1234; ++i)
        more.append(makeBookmark(QStringLiteral("https://github.com/n%1").arg(i)));
    f.store->setBookmarks(more);
    f.store->sortUnsorted();
    ASSERT_TRUE(f.finish());
    EXPECT_EQ(f.store->toast()->message, "Sorted 1,234 new bookmarks");
    EXPECT_EQ(f.categoryOf(more.size() - 1), "Development");
}

TEST(OrganizeRun, TheEngineSettingDecidesWhetherTheModelIsAsked)
{
    OrganizeFixture f;
    ASSERT_TRUE(f.store);
    f.settings->setString("engine", "builtIn");
    f.store->organize();
    ASSERT_TRUE(f.finish());
    // The model is not even consulted when the setting asks for the built-in rules.
    EXPECT_EQ(f.model->reads, 0);

    f.settings->setString("engine", "appleIntelligence");
    f.model->current = {}; // available, but it answers nothing: the rule sorter files instead
    f.store->organize();
    ASSERT_TRUE(f.finish());
    // One read, then the fallback: a run that gets no answer does not ask again.
    EXPECT_EQ(f.model->reads, 1);
    EXPECT_EQ(f.store->organizedBy(), "Built-in rules");
    EXPECT_EQ(f.store->enginePreference(), EnginePreference::appleIntelligence);
    f.settings->setString("granularity", "More");
    EXPECT_EQ(f.store->granularity(), Granularity::balanced);
}

TEST(OrganizeRun, TimeLeftAppearsOnlyWhileSortingWithAnEstimate)
{
    OrganizeFixture f;
    ASSERT_TRUE(f.store);
    // Feeds the run state directly, with a total of 1000, so the estimate depends only on the fake
    // clock and the completed counts.
    auto report = [&f](OrganizeProgress::Phase phase, qint64 completed) {
        f.store->organizeRunState().setProgress(OrganizeProgress{phase, completed, 1000, {}, {}});
    };
    report(OrganizeProgress::Phase::sorting, 0);
    f.clock->advance(10'000);
    report(OrganizeProgress::Phase::sorting, 100);
    // Ten seconds and 100 bookmarks in, there is still no estimate to show.
    EXPECT_FALSE(f.store->timeLeftText());
    f.clock->advance(10'000);
    // At that rate 800 bookmarks take 80 seconds, which is worded as one minute.
    report(OrganizeProgress::Phase::sorting, 200); // 10 per second, 800 left
    EXPECT_EQ(f.store->timeLeftText(), "about 1 min left");
    report(OrganizeProgress::Phase::finishing, 1000);
    EXPECT_FALSE(f.store->timeLeftText());
    // Leaving the sorting phase clears the samples and the start time, so a later run does not
    // inherit this one's speed.
    EXPECT_TRUE(f.store->progressClock().samples.isEmpty());
    EXPECT_FALSE(f.store->progressClock().startedAt);
}

TEST(OrganizeRun, MeaningfulFolderDropsBrowserFolders)
{
    // Folders that browsers create themselves are dropped, then at most the last two names are
    // kept: "Work" falls away in the first case. A path with nothing left gives an empty string.
    const QList<std::pair<QStringList, QString>> cases = {
        {{"Bookmarks Bar", "Work", "Projects", "2024"}, "Projects / 2024"},
        {{"Imported From Safari", "Recipes"}, "Recipes"},
        {{"Other Bookmarks"}, ""},
        {{"Favourites Bar", "News"}, "News"},
        {{}, ""},
    };
    for (const auto& [path, folder] : cases)
        EXPECT_EQ(LibraryStore::meaningfulFolder(path), folder) << path.join(u'/').toStdString();
}

TEST(OrganizeRun, ProposalsKeepTheIdentityOfCategoriesOfTheSameName)
{
    OrganizeFixture f;
    ASSERT_TRUE(f.store);
    BookmarkCategory news = makeCategory("News", "newspaper");
    news.colorIndex = 7;
    BookmarkCategory kept = makeCategory("Kept", "star");
    kept.colorIndex = 0;
    f.store->setCategories({news, kept});
    // Placed by hand in "Kept", so that category has to come through whatever is proposed.
    Bookmark keeper = f.library[0];
    keeper.categoryID = kept.id;
    keeper.isManuallyPlaced = true;

    // Five proposals become four categories, since names are matched without regard to case:
    // "KEPT" is the category the keeper already holds, and "work" repeats "Work".
    const QList<BookmarkCategory> made = f.store->makeCategories({{"news", "globe", "Daily"},
                                                                  {"KEPT", "star", ""},
                                                                  {"Work", "", ""},
                                                                  {"work", "", ""},
                                                                  {"Travel", "", ""}},
                                                                 {keeper});
    ASSERT_EQ(made.size(), 4);
    // The category with a hand-placed bookmark comes first and is unchanged, down to the spelling
    // of its name.
    EXPECT_EQ(made[0], kept);
    // A match by name keeps the old id, color and symbol, so "globe" is ignored, while the name
    // and summary are taken from the proposal.
    EXPECT_EQ(made[1].id, news.id);
    EXPECT_EQ(made[1].name, "news");
    EXPECT_EQ(made[1].colorIndex, 7);
    EXPECT_EQ(made[1].symbol, "newspaper");
    EXPECT_EQ(made[1].summary, "Daily");
    EXPECT_EQ(made[2].name, "Work");
    // The old categories hold colors 0 and 7, so the new ones get 1 and 2.
    EXPECT_EQ(made[2].colorIndex, 1);
    // The proposal gave no symbol, so one is chosen from the name.
    EXPECT_EQ(made[2].symbol, "briefcase");
    EXPECT_EQ(made[3].name, "Travel");
    EXPECT_EQ(made[3].colorIndex, 2);
    EXPECT_EQ(made[3].symbol, "airplane");
}

TEST(OrganizeRun, StreamedUpdatesApplyOnlyDuringARun)
{
    OrganizeFixture f;
    ASSERT_TRUE(f.store);
    // No run is active here, so the update is dropped.
    f.store->applyPartial(QList<ProposedCategory>{{"Plan", "", ""}}, {});
    EXPECT_TRUE(f.store->categories().isEmpty());

    f.store->organize();
    f.store->applyPartial(QList<ProposedCategory>{{"Plan", "", ""}}, {});
    EXPECT_EQ(f.categoryNames(), QStringList{"Plan"});
    // Partial filings name their category, matched without regard to case. A name that no category
    // has leaves the bookmark unsorted.
    f.store->applyPartial(QHash<QUuid, QString>{{f.library[0].id, "plan"}, {f.library[1].id, "Nowhere"}}, {});
    EXPECT_EQ(f.categoryOf(0), "Plan");
    EXPECT_FALSE(f.store->bookmarks()[1].categoryID);
    // Lets the run end before the fixture is destroyed.
    ASSERT_TRUE(f.finish());
}

// A browser's exported bookmark file, read as an import reads it, organized end to end.
TEST(OrganizeRun, OrganizesAnImportedBookmarkFile)
{
    const QString html = QStringLiteral(R"(<!DOCTYPE NETSCAPE-Bookmark-file-1>
<TITLE>Bookmarks</TITLE><H1>Bookmarks</H1>
<DL><p>
 <DT><H3 PERSONAL_TOOLBAR_FOLDER="true">Bookmarks bar</H3>
 <DL><p>
  <DT><A HREF="https://developer.mozilla.org/en-US/docs/Web/CSS">CSS: Cascading Style Sheets | MDN</A>
  <DT><A HREF="https://stackoverflow.com/questions/1">How do I undo the most recent local commits in Git?</A>
  <DT><A HREF="https://www.nytimes.com/">The New York Times</A>
  <DT><A HREF="https://www.theguardian.com/international">News, sport and opinion</A>
  <DT><H3>Recipes</H3>
  <DL><p>
   <DT><A HREF="https://www.seriouseats.com/pizza">The best pizza dough</A>
   <DT><A HREF="https://cooking.nytimes.com/recipes/1">Weeknight pasta</A>
   <DT><A HREF="https://grandma.example/soup">Grandma's soup</A>
  </DL><p>
  <DT><H3>Trips</H3>
  <DL><p>
   <DT><A HREF="https://www.booking.com/hotel/pt/lisbon">Hotel in Lisbon</A>
   <DT><A HREF="https://www.skyscanner.net/">Cheap flights</A>
  </DL><p>
 </DL><p>
 <DT><A HREF="https://en.wikipedia.org/wiki/Tide">Tide - Wikipedia</A>
 <DT><A HREF="https://unknown.example/">Something</A>
</DL><p>)");
    OrganizeFixture f;
    ASSERT_TRUE(f.store);
    QList<Bookmark> bookmarks;
    for (const RawBookmark& raw : HTMLBookmarkParser::parse(html, BrowserKind::chrome)) {
        Bookmark bookmark;
        bookmark.title = raw.title;
        bookmark.url = raw.url;
        // The folder path is carried over because it can decide the category on its own, as it
        // does for bookmark 6 below.
        bookmark.originalPath = raw.path;
        bookmarks.append(bookmark);
    }
    // All links arrive in file order, which the indexes below depend on: 0 is the MDN page, 6 the
    // soup, 7 the hotel and 9 the Wikipedia article.
    ASSERT_EQ(bookmarks.size(), 11);
    f.store->setBookmarks(bookmarks);
    f.store->organize();
    ASSERT_TRUE(f.finish());

    EXPECT_EQ(f.categoryOf(0), "Development");
    EXPECT_EQ(f.categoryOf(2), "News & Reading");
    EXPECT_EQ(f.categoryOf(6), "Food & Recipes"); // by its folder alone
    EXPECT_EQ(f.categoryOf(7), "Travel");
    EXPECT_EQ(f.categoryOf(9), "Everything Else"); // "Reference" would hold one: too small
    // The catch-all category comes after all the others.
    EXPECT_EQ(f.store->categories().last().name, "Everything Else");
    EXPECT_EQ(f.store->unsortedCount(), 0);
    // The number of categories is read from the store, so this checks that the message agrees with
    // it without fixing the number.
    EXPECT_EQ(f.store->toast()->message,
              QStringLiteral("Sorted 11 bookmarks into %1 categories").arg(f.store->categories().size()));
}
