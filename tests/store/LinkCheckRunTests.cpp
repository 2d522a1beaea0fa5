/*
 * Drives link-check runs through a LibraryStore, with scripted HTTP answers and name lookups in
 * place of the network. A test loads a store over chosen bookmarks, calls checkLinks and waits
 * with runUntil until isCheckingLinks falls; then it looks at the recorded checks, the progress
 * counts, the scheduled saves and the toast. Where no HTTP script is set, requests stay open until
 * the test answers or cancels them, which lets it look at a run halfway. Scripts have to be in
 * place before checkLinks, which can send requests at once.
 */
#include "platform/testing/ScriptedHttpClient.h"
#include "platform/testing/ScriptedNameResolver.h"
#include "services/LinkChecker.h"
#include "store/StoreTestSupport.h"

#include <gtest/gtest.h>

namespace {

struct LinkRunFixture : StoreFixture {
    std::shared_ptr<ScriptedHttpClient> http = std::make_shared<ScriptedHttpClient>();
    std::shared_ptr<ScriptedNameResolver> names = std::make_shared<ScriptedNameResolver>();
    int savesScheduled = 0;

    LinkRunFixture()
    {
        // Names resolve unless a test replaces this script. The checker shares the fixture's
        // clock, so tests can compare the time stamped on a result with clock->now(). It is set up
        // here because the store is made later, in storeWith.
        names->script = ScriptedNameResolver::always(true);
        linkChecker = std::make_shared<LinkChecker>(http, clock, names);
    }

    // A loaded store over these bookmarks.
    std::unique_ptr<LibraryStore> storeWith(const QList<Bookmark>& bookmarks)
    {
        LibrarySnapshot snapshot;
        snapshot.bookmarks = bookmarks;
        writeLibrary(snapshot);
        auto store = loadedStore();
        scheduler->advance(10s); // lets the start-up work settle
        // Connected only after the start-up work, so that savesScheduled counts what the test
        // itself causes. The lambda writes to the fixture, which therefore has to outlive the
        // store; the tests declare the store second, so it is destroyed first.
        QObject::connect(store.get(), &LibraryStore::saveWorkChanged, [this] { ++savesScheduled; });
        return store;
    }
};

// Dotless hosts are never requested, so their checks end at once, as working.
QList<Bookmark> intranetBookmarks(int count)
{
    // Because these checks need no HTTP script, a test can run a thousand of them without setting
    // up answers.
    QList<Bookmark> bookmarks;
    for (int i = 0; i < count; ++i)
        bookmarks.append(makeBookmark(QStringLiteral("http://intranet/page%1").arg(i)));
    return bookmarks;
}

Bookmark brokenBookmark(const QString& address)
{
    // The earlier verdict counts towards the library's broken links even if a run leaves this
    // bookmark out.
    Bookmark bookmark = makeBookmark(address);
    bookmark.linkCheck =
        LinkCheck{QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC), true, LinkChecker::notFoundReason};
    return bookmark;
}

} // namespace

TEST(LinkCheckRun, NothingToCheckStartsNothing)
{
    LinkRunFixture f;
    auto store = f.storeWith(intranetBookmarks(2));
    ASSERT_TRUE(store);
    // An empty set means no bookmarks, unlike the call without an argument, which checks the whole
    // library. An id the library doesn't hold also leaves nothing to do. In both cases no task is
    // made and no save is scheduled.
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
    ASSERT_TRUE(runUntil([&] { return !store->isCheckingLinks(); }));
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
    ASSERT_TRUE(runUntil([&] { return !store->isCheckingLinks(); }));
    ASSERT_TRUE(store->toast().has_value());
    EXPECT_EQ(store->toast()->message, "All 1,250 links work");
}

TEST(LinkCheckRun, BrokenLinksOfTheWholeLibraryAreCounted)
{
    struct Case {
        int brokenBefore;
        QString message;
    };
    // The toast counts broken links in the whole library, not just those checked: 2 marked earlier
    // plus gone.com make 3, and with none before, gone.com alone gives 1 and the singular wording.
    for (const Case& c : {Case{2, "3 broken links found"}, Case{0, "1 broken link found"}}) {
        LinkRunFixture f;
        QList<Bookmark> bookmarks;
        for (int i = 0; i < c.brokenBefore; ++i)
            bookmarks.append(brokenBookmark(QStringLiteral("https://old%1.com/").arg(i)));
        const QList<Bookmark> checked = {makeBookmark("https://gone.com/x"),
                                         makeBookmark("https://fine.com/"),
                                         makeBookmark("https://also-fine.com/")};
        bookmarks += checked;
        // The script answers by host, so a further request for gone.com gets 404 as well. One 404
        // is not enough for a verdict: the checker follows it with a ranged GET.
        f.http->script = [](const HttpRequest& request) {
            return std::optional<HttpResult>(
                ScriptedHttpClient::response(request.url.host() == u"gone.com" ? 404 : 200));
        };
        auto store = f.storeWith(bookmarks);
        ASSERT_TRUE(store);
        // The selection leaves out the links already marked broken, so the total is 3 even when
        // the library holds 5.
        store->checkLinks(QSet<QUuid>{checked[0].id, checked[1].id, checked[2].id});
        EXPECT_TRUE(store->isCheckingLinks());
        EXPECT_EQ(store->linkCheckTotal(), 3);
        ASSERT_TRUE(runUntil([&] { return !store->isCheckingLinks(); }));
        ASSERT_TRUE(store->toast().has_value());
        EXPECT_EQ(store->toast()->symbol, "exclamationmark.triangle");
        EXPECT_EQ(store->toast()->message, c.message);
        EXPECT_EQ(store->toast()->actionTitle, QStringLiteral("Show"));
        store->runToastAction();
        EXPECT_EQ(store->selection(), SidebarItem::broken());
    }
}

TEST(LinkCheckRun, ANameThatDoesNotResolveCountsOnlyWhileNamesResolve)
{
    const QDateTime earlier(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC);
    struct Case {
        const char* name;
        bool namesResolve;
        bool brokenBefore; // the third link was found gone in an earlier run
        QString message;
        std::optional<QString> action;
    };
    // The HTTP failure is the same in all rows; the name resolver decides what it means. If names
    // do not resolve in general, the three internet links count as unchecked and an old verdict
    // stands, which gives 1 broken and 3 unchecked in the second row. If names do resolve, the
    // sites themselves are taken to be gone and all 3 count as broken. The action appears only
    // when there is a broken link to show.
    const QList<Case> cases = {
        {"names fail", false, false, "Couldn't check 3 links: names didn't resolve", std::nullopt},
        {"names fail, one gone before", false, true,
         "1 broken link found. Couldn't check 3 links: names didn't resolve", QStringLiteral("Show")},
        {"names resolve", true, false, "3 broken links found", QStringLiteral("Show")},
    };
    for (const Case& c : cases) {
        LinkRunFixture f;
        f.names->script = ScriptedNameResolver::always(c.namesResolve);
        // Servers in the local network answer while no name resolves.
        f.http->script = [](const HttpRequest& request) {
            const bool local = HttpClient::scopeOf(request.url) != HostScope::internet;
            return std::optional<HttpResult>(local ? HttpResult(ScriptedHttpClient::response(200))
                                                   : HttpResult(HttpFailure::nameResolution));
        };
        QList<Bookmark> bookmarks = {
            makeBookmark("http://192.168.1.20/"), makeBookmark("http://10.0.0.5/wiki"),
            makeBookmark("https://never-checked.example/"), makeBookmark("https://was-fine.example/"),
            makeBookmark("https://was-gone.example/")};
        // The last three links start with different histories: never checked, fine, and in one row
        // gone. That way keeping an old record can be told from clearing it.
        bookmarks[3].linkCheck = LinkCheck{earlier, false, std::nullopt};
        if (c.brokenBefore)
            bookmarks[4].linkCheck = LinkCheck{earlier, true, LinkChecker::siteGoneReason};
        auto store = f.storeWith(bookmarks);
        ASSERT_TRUE(store);
        store->checkLinks();
        ASSERT_TRUE(runUntil([&] { return !store->isCheckingLinks(); })) << c.name;
        // Links that could not be checked still count as done: 5 of 5, even in the rows where 3 of
        // them get no new record.
        EXPECT_EQ(store->linkCheckDone(), 5) << c.name;

        const QList<Bookmark>& after = store->bookmarks();
        const LinkCheck workingNow{f.clock->now(), false, std::nullopt};
        EXPECT_EQ(after[0].linkCheck, workingNow) << c.name;
        EXPECT_EQ(after[1].linkCheck, workingNow) << c.name;
        if (c.namesResolve) {
            for (qsizetype i = 2; i < 5; ++i)
                EXPECT_EQ(after[i].linkCheck, (LinkCheck{f.clock->now(), true, LinkChecker::siteGoneReason}))
                    << c.name;
        } else { // not checked this time: each keeps what it had
            for (qsizetype i = 2; i < 5; ++i)
                EXPECT_EQ(after[i].linkCheck, bookmarks[i].linkCheck) << c.name << " " << i;
        }
        ASSERT_TRUE(store->toast().has_value()) << c.name;
        EXPECT_EQ(store->toast()->symbol, "exclamationmark.triangle") << c.name;
        EXPECT_EQ(store->toast()->message, c.message) << c.name;
        EXPECT_EQ(store->toast()->actionTitle, c.action) << c.name;
    }
}

TEST(LinkCheckRun, OneLinkThatCouldNotBeCheckedIsSaidInTheSingular)
{
    LinkRunFixture f;
    f.names->script = ScriptedNameResolver::always(false);
    f.http->script = [](const HttpRequest&) {
        return std::optional<HttpResult>(HttpFailure::nameResolution);
    };
    auto store = f.storeWith({makeBookmark("https://somewhere.example/")});
    ASSERT_TRUE(store);
    store->checkLinks();
    ASSERT_TRUE(runUntil([&] { return !store->isCheckingLinks(); }));
    ASSERT_TRUE(store->toast().has_value());
    EXPECT_EQ(store->toast()->message, "Couldn't check 1 link: names didn't resolve");
    EXPECT_FALSE(store->bookmarks()[0].linkCheck.has_value());
}

TEST(LinkCheckRun, LinksThatGetNoAnswerAreNotCheckedAndSaidSo)
{
    const QDateTime earlier(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC);
    struct Case {
        const char* name;
        int closing; // links on the site that closes every connection
        bool namesResolve;
        QString message;
    };
    // Both kinds of failure go into one count, with the reasons listed after it: in the last row 2
    // closed connections and 1 unresolved name give 3 links. None of them is recorded as broken,
    // so the toast offers no action.
    const QList<Case> cases = {
        {"one", 1, true, "Couldn't check 1 link: connections closed without an answer"},
        {"two", 2, true, "Couldn't check 2 links: connections closed without an answer"},
        {"and names fail", 2, false,
         "Couldn't check 3 links: names didn't resolve, connections closed without an answer"},
    };
    for (const Case& c : cases) {
        LinkRunFixture f;
        f.names->script = ScriptedNameResolver::always(c.namesResolve);
        f.http->script = [](const HttpRequest& request) {
            const QString host = request.url.host();
            if (host == u"closing.example")
                return std::optional<HttpResult>(HttpFailure::closed);
            if (host == u"gone.example")
                return std::optional<HttpResult>(HttpFailure::nameResolution);
            return std::optional<HttpResult>(ScriptedHttpClient::response(200));
        };
        QList<Bookmark> bookmarks = {makeBookmark("https://fine.example/")};
        if (!c.namesResolve)
            bookmarks.append(makeBookmark("https://gone.example/"));
        for (int i = 0; i < c.closing; ++i) {
            bookmarks.append(makeBookmark(QStringLiteral("https://closing.example/%1").arg(i)));
            bookmarks.last().linkCheck = LinkCheck{earlier, false, std::nullopt}; // fine when last checked
        }
        auto store = f.storeWith(bookmarks);
        ASSERT_TRUE(store);
        store->checkLinks();
        ASSERT_TRUE(runUntil([&] { return !store->isCheckingLinks(); })) << c.name;
        EXPECT_EQ(store->linkCheckDone(), bookmarks.size()) << c.name;
        EXPECT_EQ(store->bookmarks()[0].linkCheck, (LinkCheck{f.clock->now(), false, std::nullopt}))
            << c.name;
        for (qsizetype i = 1; i < bookmarks.size(); ++i) // not checked this time: each keeps what it had
            EXPECT_EQ(store->bookmarks()[i].linkCheck, bookmarks[i].linkCheck) << c.name << " " << i;
        for (int i = 0; i < c.closing; ++i) // asked twice, never more
            EXPECT_EQ(
                f.http->requestedUrls().count(QUrl(QStringLiteral("https://closing.example/%1").arg(i))), 2)
                << c.name;
        ASSERT_TRUE(store->toast().has_value()) << c.name;
        EXPECT_EQ(store->toast()->symbol, "exclamationmark.triangle") << c.name;
        EXPECT_EQ(store->toast()->message, c.message) << c.name;
        EXPECT_FALSE(store->toast()->actionTitle.has_value()) << c.name;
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
    // This call asks for all three links; had it been taken up, the total would be 3 and the task
    // another one.
    store->checkLinks(); // ignored
    EXPECT_EQ(store->linkCheckTotal(), 2);
    EXPECT_EQ(store->linkCheckTask(), task);
    EXPECT_EQ(f.http->calls().size(), 2);

    // A first 404 is not yet a verdict. It leads to a second request for the same address, and
    // openCall finds that one by its URL; once it too gets 404, the link is recorded and
    // linkCheckDone reaches 1.
    f.http->answer(0, ScriptedHttpClient::response(404));
    f.http->answer(*f.http->openCall(QUrl("https://a.com/")),
                   ScriptedHttpClient::response(404)); // the ranged GET
    EXPECT_EQ(store->linkCheckDone(), 1);
    // Stopping adds one save for what was recorded so far. The request for b.com is still open at
    // this point, so that link ends with no record, and no toast is shown for a stopped run.
    const int savesBefore = f.savesScheduled;
    task.cancel();
    ASSERT_TRUE(runUntil([&] { return !store->isCheckingLinks(); }));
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
    // Marking writes a fresh working record with the current time instead of removing the old one,
    // so the link counts as checked.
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
    // The copied handle stays usable after the store is gone, which lets the test watch the run
    // end. The cancellation shows at once; closing the request and finishing the task may take
    // longer.
    const TaskHandle task = *store->linkCheckTask();
    store.reset();
    EXPECT_TRUE(task.isCancelled());
    ASSERT_TRUE(runUntil([&] { return f.http->openCount() == 0 && task.isFinished(); }));
}

TEST(LinkCheckRun, AResetStopsTheRunAndTheStoppedRunLeavesANewOneAlone)
{
    LinkRunFixture f; // every request is held
    auto store = f.storeWith({makeBookmark("https://a.com/"), makeBookmark("https://b.com/")});
    ASSERT_TRUE(store);
    store->checkLinks();
    const TaskHandle old = *store->linkCheckTask();

    // The reset lets go of the run at once: isCheckingLinks is false although the old task may not
    // have finished. That leaves a moment in which a new run can start while the old one is still
    // ending.
    store->resetLibrary();
    EXPECT_TRUE(old.isCancelled());
    EXPECT_FALSE(store->isCheckingLinks());

    store->setBookmarks({makeBookmark("https://c.com/")});
    store->checkLinks();
    ASSERT_TRUE(store->isCheckingLinks());
    const TaskHandle current = *store->linkCheckTask();
    // When the old task finishes, it must not touch the flag, the task or the counts, which now
    // belong to the new run: total 1, done 0.
    ASSERT_TRUE(runUntil([&] { return old.isFinished(); }));
    EXPECT_TRUE(store->isCheckingLinks()) << "the stopped run must not end the new one";
    EXPECT_EQ(store->linkCheckTask(), current);
    EXPECT_EQ(store->linkCheckTotal(), 1);
    EXPECT_EQ(store->linkCheckDone(), 0);

    // The new run's request is still held: stop it, so that no check outlives the test.
    current.cancel();
    ASSERT_TRUE(runUntil([&] { return f.http->openCount() == 0 && current.isFinished(); }));
}
