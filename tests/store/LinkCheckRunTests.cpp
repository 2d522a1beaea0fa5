#include "platform/testing/ScriptedHttpClient.h"
#include "services/LinkChecker.h"
#include "store/StoreTestSupport.h"

#include <gtest/gtest.h>

namespace {

struct LinkRunFixture : StoreFixture {
    std::shared_ptr<ScriptedHttpClient> http = std::make_shared<ScriptedHttpClient>();
    int savesScheduled = 0;

    LinkRunFixture() { linkChecker = std::make_shared<LinkChecker>(http, clock); }

    // A loaded store over these bookmarks.
    std::unique_ptr<LibraryStore> storeWith(const QList<Bookmark>& bookmarks)
    {
        LibrarySnapshot snapshot;
        snapshot.bookmarks = bookmarks;
        writeLibrary(snapshot);
        auto store = loadedStore();
        scheduler->advance(10s); // lets the start-up work settle
        QObject::connect(store.get(), &LibraryStore::saveWorkChanged, [this] { ++savesScheduled; });
        return store;
    }
};

// Dotless hosts are never requested, so their checks end at once, as working.
QList<Bookmark> intranetBookmarks(int count)
{
    QList<Bookmark> bookmarks;
    for (int i = 0; i < count; ++i)
        bookmarks.append(makeBookmark(QStringLiteral("http://intranet/page%1").arg(i)));
    return bookmarks;
}

Bookmark brokenBookmark(const QString& address)
{
    Bookmark bookmark = makeBookmark(address);
    bookmark.linkCheck = LinkCheck{QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC), true, LinkChecker::notFoundReason};
    return bookmark;
}

} // namespace

TEST(LinkCheckRun, NothingToCheckStartsNothing)
{
    LinkRunFixture f;
    auto store = f.storeWith(intranetBookmarks(2));
    ASSERT_TRUE(store);
    store->checkLinks(QSet<QUuid>());
    store->checkLinks(QSet<QUuid>{QUuid::createUuid()});
    EXPECT_FALSE(store->isCheckingLinks());
    EXPECT_FALSE(store->linkCheckTask().has_value());
    EXPECT_FALSE(store->toast().has_value());
    EXPECT_EQ(f.savesScheduled, 0);
}

TEST(LinkCheckRun, ARunRecordsResultsSavesEveryFiftiethAndAnnouncesTheOutcome)
{
    LinkRunFixture f;
    auto store = f.storeWith(intranetBookmarks(120));
    ASSERT_TRUE(store);
    store->checkLinks();
    ASSERT_TRUE(waitUntil([&] { return !store->isCheckingLinks(); }));
    EXPECT_EQ(store->linkCheckDone(), 120);
    EXPECT_EQ(store->linkCheckTotal(), 120);
    EXPECT_EQ(f.savesScheduled, 3); // after the 50th and the 100th result, and at the end
    for (const Bookmark& bookmark : store->bookmarks())
        EXPECT_EQ(bookmark.linkCheck, (LinkCheck{f.clock->now(), false, std::nullopt}));
    ASSERT_TRUE(store->toast().has_value());
    EXPECT_EQ(store->toast()->symbol, "checkmark.seal");
    EXPECT_EQ(store->toast()->message, "All 120 links work");
    EXPECT_FALSE(store->toast()->actionTitle.has_value());
}

TEST(LinkCheckRun, TheSummaryGroupsDigitsInTheUsersLocale)
{
    LinkRunFixture f;
    auto store = f.storeWith(intranetBookmarks(1250));
    ASSERT_TRUE(store);
    store->checkLinks();
    ASSERT_TRUE(waitUntil([&] { return !store->isCheckingLinks(); }));
    ASSERT_TRUE(store->toast().has_value());
    EXPECT_EQ(store->toast()->message, "All 1,250 links work");
}

TEST(LinkCheckRun, BrokenLinksOfTheWholeLibraryAreCounted)
{
    struct Case {
        int brokenBefore;
        QString message;
    };
    for (const Case& c : {Case{2, "3 broken links found"}, Case{0, "1 broken link found"}}) {
        LinkRunFixture f;
        QList<Bookmark> bookmarks;
        for (int i = 0; i < c.brokenBefore; ++i)
            bookmarks.append(brokenBookmark(QStringLiteral("https://old%1.com/").arg(i)));
        const QList<Bookmark> checked = {makeBookmark("https://gone.com/x"), makeBookmark("https://fine.com/"),
                                         makeBookmark("https://also-fine.com/")};
        bookmarks += checked;
        f.http->script = [](const HttpRequest& request) {
            return std::optional<HttpResult>(ScriptedHttpClient::response(request.url.host() == u"gone.com" ? 404 : 200));
        };
        auto store = f.storeWith(bookmarks);
        ASSERT_TRUE(store);
        store->checkLinks(QSet<QUuid>{checked[0].id, checked[1].id, checked[2].id});
        EXPECT_TRUE(store->isCheckingLinks());
        EXPECT_EQ(store->linkCheckTotal(), 3);
        ASSERT_TRUE(waitUntil([&] { return !store->isCheckingLinks(); }));
        ASSERT_TRUE(store->toast().has_value());
        EXPECT_EQ(store->toast()->symbol, "exclamationmark.triangle");
        EXPECT_EQ(store->toast()->message, c.message);
        EXPECT_EQ(store->toast()->actionTitle, QStringLiteral("Show"));
        store->runToastAction();
        EXPECT_EQ(store->selection(), SidebarItem::broken());
    }
}

TEST(LinkCheckRun, ASecondCallDuringARunIsIgnoredAndStoppingKeepsWhatWasRecorded)
{
    LinkRunFixture f; // every request is held
    const QList<Bookmark> bookmarks = {makeBookmark("https://a.com/"), makeBookmark("https://b.com/"),
                                       makeBookmark("https://c.com/")};
    auto store = f.storeWith(bookmarks);
    ASSERT_TRUE(store);
    store->checkLinks(QSet<QUuid>{bookmarks[0].id, bookmarks[1].id});
    ASSERT_TRUE(store->linkCheckTask().has_value());
    const TaskHandle task = *store->linkCheckTask();
    store->checkLinks(); // ignored
    EXPECT_EQ(store->linkCheckTotal(), 2);
    EXPECT_EQ(store->linkCheckTask(), task);
    EXPECT_EQ(f.http->calls().size(), 2);

    f.http->answer(0, ScriptedHttpClient::response(404));
    f.http->answer(*f.http->openCall(QUrl("https://a.com/")), ScriptedHttpClient::response(404)); // the ranged GET
    EXPECT_EQ(store->linkCheckDone(), 1);
    const int savesBefore = f.savesScheduled;
    task.cancel();
    ASSERT_TRUE(waitUntil([&] { return !store->isCheckingLinks(); }));
    EXPECT_EQ(store->linkCheckDone(), 1);
    EXPECT_EQ(f.savesScheduled, savesBefore + 1);
    EXPECT_FALSE(store->toast().has_value());
    EXPECT_TRUE(store->bookmarks()[0].linkCheck && store->bookmarks()[0].linkCheck->broken);
    EXPECT_FALSE(store->bookmarks()[1].linkCheck.has_value());
    EXPECT_EQ(store->linkCheckTask(), task); // kept after the run
}

TEST(LinkCheckRun, MarkingAsWorkingClearsTheVerdictAndSaves)
{
    LinkRunFixture f;
    const Bookmark broken = brokenBookmark("https://gone.com/");
    auto store = f.storeWith({broken, makeBookmark("https://other.com/")});
    ASSERT_TRUE(store);
    const quint64 version = store->libraryVersion();
    store->markLinksWorking({broken.id});
    EXPECT_EQ(store->bookmarks()[0].linkCheck, (LinkCheck{f.clock->now(), false, std::nullopt}));
    EXPECT_FALSE(store->bookmarks()[1].linkCheck.has_value());
    EXPECT_GT(store->libraryVersion(), version);
    EXPECT_EQ(f.savesScheduled, 1);
    store->markLinksWorking({QUuid::createUuid()});
    EXPECT_EQ(f.savesScheduled, 2); // saved even when nothing matched
    EXPECT_FALSE(store->toast().has_value());
}

TEST(LinkCheckRun, AStoreThatGoesAwayStopsItsRun)
{
    LinkRunFixture f;
    auto store = f.storeWith({makeBookmark("https://a.com/")});
    ASSERT_TRUE(store);
    store->checkLinks();
    const TaskHandle task = *store->linkCheckTask();
    store.reset();
    EXPECT_TRUE(task.isCancelled());
    ASSERT_TRUE(waitUntil([&] { return f.http->openCount() == 0 && task.isFinished(); }));
}

TEST(LinkCheckRun, AResetStopsTheRunAndTheStoppedRunLeavesANewOneAlone)
{
    LinkRunFixture f; // every request is held
    auto store = f.storeWith({makeBookmark("https://a.com/"), makeBookmark("https://b.com/")});
    ASSERT_TRUE(store);
    store->checkLinks();
    const TaskHandle old = *store->linkCheckTask();

    store->resetLibrary();
    EXPECT_TRUE(old.isCancelled());
    EXPECT_FALSE(store->isCheckingLinks());

    store->setBookmarks({makeBookmark("https://c.com/")});
    store->checkLinks();
    ASSERT_TRUE(store->isCheckingLinks());
    const TaskHandle current = *store->linkCheckTask();
    ASSERT_TRUE(waitUntil([&] { return old.isFinished(); }));
    EXPECT_TRUE(store->isCheckingLinks()) << "the stopped run must not end the new one";
    EXPECT_EQ(store->linkCheckTask(), current);
    EXPECT_EQ(store->linkCheckTotal(), 1);
    EXPECT_EQ(store->linkCheckDone(), 0);
    // Ends the new run too, so no held request outlives the test.
    current.cancel();
    ASSERT_TRUE(waitUntil([&] { return current.isFinished(); }));
}
