#include "platform/core/NetworkHttpClient.h"
#include "platform/testing/FakeClock.h"
#include "platform/testing/ScriptedHttpClient.h"
#include "platform/testing/ScriptedNameResolver.h"
#include "services/LinkChecker.h"
#include "support/AsyncTestSupport.h"
#include "support/CapturedMessages.h"
#include "support/LocalHttpServer.h"

#include <gtest/gtest.h>

namespace {

// The text has to parse, since the result is dereferenced without a check.
URL url(const QString& text)
{
    return *URL::fromString(text);
}

// One checker with its scripted surroundings. Tests that need an untouched request log make a new
// fixture per case, because the calls recorded by the client and the resolver add up over the
// fixture's life.
struct CheckerFixture {
    std::shared_ptr<ScriptedHttpClient> http = std::make_shared<ScriptedHttpClient>();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<ScriptedNameResolver> names = namesResolving(true);
    // Has to stay below http, clock and names: members are initialised in order of declaration,
    // and the checker is built from these three.
    std::shared_ptr<LinkChecker> checker = std::make_shared<LinkChecker>(http, clock, names);

    // Static, so that the initialiser of `names` can call it while the fixture is still being
    // built. The resolver it makes gives the same answer to every lookup until a test replaces the
    // script.
    static std::shared_ptr<ScriptedNameResolver> namesResolving(bool resolve)
    {
        auto names = std::make_shared<ScriptedNameResolver>();
        names->script = ScriptedNameResolver::always(resolve);
        return names;
    }

    // Answers by method and address; anything unlisted stays open.
    void answer(QMap<QString, HttpResult> table)
    {
        http->script = [table](const HttpRequest& request) -> std::optional<HttpResult> {
            const QString key = QString::fromLatin1(request.method) + u' ' + request.url.toString();
            if (table.contains(key))
                return table.value(key);
            return std::nullopt;
        };
    }

    // Starts checking these links; their outcomes land in `results`.
    Outcome<bool> checkAll(const QStringList& addresses)
    {
        // Targets are appended in the order of the addresses, so targets[i] belongs to the i-th
        // address and its id finds the outcome in `results`.
        for (const QString& address : addresses)
            targets.append({QUuid::createUuid(), url(address)});
        // The callback writes through `this`, so the fixture has to outlive the run. The returned
        // object is what a test polls with done().
        return start(checker->checkAll(
            targets,
            [this](const QUuid& id, const LinkChecker::Outcome& outcome) {
                results.insert(id, outcome);
                // Counted apart from `results`, where a second report for the same id would just
                // replace the first and go unnoticed.
                ++reports;
            },
            TaskHandle::create()));
    }
    QList<LinkChecker::Target> targets;
    QHash<QUuid, LinkChecker::Outcome> results;
    int reports = 0;

    // Answers the oldest open request for that address.
    void answerOpen(const char* address, HttpResult result)
    {
        // A failed ASSERT returns from this method only; the test that called it goes on.
        // Answering can run the checker's next steps at once, so tests look at new requests and
        // results right after this call.
        const std::optional<qsizetype> call = http->openCall(QUrl(QString::fromLatin1(address)));
        ASSERT_TRUE(call.has_value()) << address;
        http->answer(*call, std::move(result));
    }

    // Waits for a single check. If it does not end, the EXPECT fails the test and noAnswer is
    // returned merely as a filler, so even a case that expects noAnswer cannot pass by hanging.
    LinkChecker::Outcome check(const QString& address)
    {
        std::optional<LinkChecker::Outcome> result = await(checker->check(url(address)));
        EXPECT_TRUE(result.has_value()) << address.toStdString();
        return result.value_or(LinkChecker::Unchecked::noAnswer);
    }
};

HttpResult status(int code)
{
    return ScriptedHttpClient::response(code);
}

// The time is part of the expected value, which is why tests take it from the fake clock instead
// of the system's.
LinkChecker::Outcome judged(const QDateTime& at, bool broken, std::optional<QString> reason = std::nullopt)
{
    return LinkCheck{at, broken, std::move(reason)};
}

const LinkChecker::Outcome namesFailing = LinkChecker::Unchecked::namesFailing;

} // namespace

// HEAD is asked first, and a ranged GET follows for 400, 403, 404, 405 and 501. When there is a
// GET its answer decides: HEAD 400 with GET 410 is broken as removed, while HEAD 404 with a
// refused GET is not broken. Here only a final 404 or 410 makes a link broken; server errors, 429,
// time-outs and TLS failures do not.
TEST(LinkChecker, VerdictFollowsTheHeadAnswerAndTheRangedGet)
{
    struct Case {
        const char* name;
        HttpResult head;
        // Without a value no second request is expected. The table then has no GET entry either,
        // so an unexpected GET would stay open and the check would not end.
        std::optional<HttpResult> get;
        bool broken;
        std::optional<QString> reason;
    };
    const std::optional<QString> none;
    const QList<Case> cases = {
        {"head 200", status(200), std::nullopt, false, none},
        {"head 405, get 200", status(405), status(200), false, none},
        {"head 404, get 404", status(404), status(404), true, LinkChecker::notFoundReason},
        {"head 403, get 403", status(403), status(403), false, none},
        {"head 400, get 410", status(400), status(410), true, LinkChecker::removedReason},
        {"head 501, get 404", status(501), status(404), true, LinkChecker::notFoundReason},
        {"head 410 alone", status(410), std::nullopt, true, LinkChecker::removedReason},
        {"head 500 alone", status(500), std::nullopt, false, none},
        {"head 503 alone", status(503), std::nullopt, false, none},
        {"head 429 alone", status(429), std::nullopt, false, none},
        {"not http", status(0), std::nullopt, false, none},
        {"head time-out", HttpFailure::timeout, std::nullopt, false, none},
        {"head tls", HttpFailure::tls, std::nullopt, false, none},
        {"head 404, get refused", status(404), HttpFailure::other, false, none},
    };
    for (const Case& c : cases) {
        CheckerFixture f;
        const QDateTime now = f.clock->now();
        QMap<QString, HttpResult> table{{QStringLiteral("HEAD https://example.com/page"), c.head}};
        if (c.get)
            table.insert(QStringLiteral("GET https://example.com/page"), *c.get);
        f.answer(table);
        const LinkChecker::Outcome result = f.check(QStringLiteral("https://example.com/page"));
        EXPECT_EQ(result, judged(now, c.broken, c.reason)) << c.name;
        // Has to be an ASSERT: the lines below index into calls(), and a missing request would put
        // them out of range.
        ASSERT_EQ(f.http->calls().size(), c.get ? 2 : 1) << c.name;
        const HttpRequest& head = f.http->calls()[0].request;
        EXPECT_EQ(head.method, "HEAD");
        EXPECT_TRUE(head.stopAfterHead);
        if (c.get) {
            const HttpRequest& get = f.http->calls()[1].request;
            EXPECT_EQ(get.method, "GET");
            EXPECT_TRUE(get.stopAfterHead);
            // The range asks for the first 1024 bytes. HTTP lets a server ignore it and send the
            // whole page, and the GET is also expected to stop after the head.
            EXPECT_TRUE(get.headers.contains(std::pair<QByteArray, QByteArray>("Range", "bytes=0-1023")))
                << c.name;
        }
    }
}

TEST(LinkChecker, MissingPagesOnCodeHostsMayBePrivate)
{
    for (const QString& address : {QStringLiteral("https://github.com/someone/gone"),
                                   QStringLiteral("https://www.github.com/someone/gone"),
                                   QStringLiteral("https://gists.github.com/x")}) {
        CheckerFixture f;
        // Answers HEAD and GET alike, so the 404 is confirmed by the second request before it is
        // judged.
        f.http->script = [](const HttpRequest&) { return std::optional<HttpResult>(status(404)); };
        const LinkChecker::Outcome result = f.check(address);
        const bool exactHost = !address.contains(u"gists");
        EXPECT_EQ(result, judged(f.clock->now(), true,
                                 exactHost ? LinkChecker::maybePrivateReason : LinkChecker::notFoundReason))
            << address.toStdString();
    }
}

TEST(LinkChecker, PrivateHostsAreNeverRequested)
{
    for (const QString& address :
         {QStringLiteral("http://intranet/wiki"), QStringLiteral("https://build.lan/"),
          QStringLiteral("https://wiki.home.arpa/"), QStringLiteral("https://team.slack.com/archives"),
          QStringLiteral("https://docs.google.com/document/d/1"), QStringLiteral("http://127.0.0.1:8080/"),
          QStringLiteral("http://localhost:3000/"), QStringLiteral("http://printer.local/")}) {
        CheckerFixture f;
        const LinkChecker::Outcome result = f.check(address);
        EXPECT_EQ(result, judged(f.clock->now(), false)) << address.toStdString();
        EXPECT_TRUE(f.http->calls().isEmpty()) << address.toStdString();
    }
    // The match goes by whole labels at the end of the host. "slack.community.org" contains the
    // text "slack.com", and "notlocal.com" contains "local", yet neither is private;
    // "a.b.atlassian.net" is, at any depth below the listed domain.
    EXPECT_FALSE(LinkChecker::isPrivateHost(QStringLiteral("slack.community.org")));
    EXPECT_FALSE(LinkChecker::isPrivateHost(QStringLiteral("notlocal.com")));
    EXPECT_TRUE(LinkChecker::isPrivateHost(QStringLiteral("a.b.atlassian.net")));
}

TEST(LinkChecker, RegistrableDomain)
{
    // Normally the last two labels remain, so "a.b.c.com" gives "c.com". Before a country code, a
    // second-level label such as "co" or "com" belongs to the suffix and three remain: "a.b.co.uk"
    // gives "b.co.uk". "io" is no such label, so "a.b.io.uk" gives "io.uk". An empty label does no
    // harm, and a single label comes back unchanged.
    const QList<std::pair<QString, QString>> cases = {
        {"a.b.c.com", "c.com"}, {"x.y.com.au", "y.com.au"}, {"x.y.de", "y.de"},     {"a..b.com", "b.com"},
        {"b.com", "b.com"},     {"a.b.co.uk", "b.co.uk"},   {"a.b.io.uk", "io.uk"}, {"com", "com"},
    };
    for (const auto& [host, domain] : cases)
        EXPECT_EQ(LinkChecker::registrableDomain(host), domain) << host.toStdString();
}

// When a host has no address, the checker asks the root of its registrable domain and looks up a
// well-known name. If that lookup works, a domain that fails to resolve too means the site is
// gone, and other results of the probe, even a time-out, mean that just this server is missing. If
// the lookup fails, the link is left unjudged whatever the probe said.
TEST(LinkChecker, AHostThatDoesNotResolveIsJudgedByItsDomainWhileNamesResolve)
{
    struct Case {
        const char* name;
        QString address;
        std::optional<HttpResult> probe; // none: no probe expected
        bool namesResolve;
        std::optional<QString> reason; // none: not checked this time
    };
    const QList<Case> cases = {
        {"domain gone too", "https://a.b.co.uk/x", HttpFailure::nameResolution, true,
         LinkChecker::siteGoneReason},
        {"domain answers", "https://a.b.co.uk/x", status(200), true, LinkChecker::serverNotFoundReason},
        {"domain answers 404", "https://a.b.co.uk/x", status(404), true, LinkChecker::serverNotFoundReason},
        {"domain times out", "https://a.b.co.uk/x", HttpFailure::timeout, true,
         LinkChecker::serverNotFoundReason},
        {"no separate domain", "https://b.com/x", std::nullopt, true, LinkChecker::siteGoneReason},
        // While a well-known name does not resolve either, a failed lookup proves nothing.
        {"names fail, domain gone", "https://a.b.co.uk/x", HttpFailure::nameResolution, false, std::nullopt},
        {"names fail, no domain", "https://b.com/x", std::nullopt, false, std::nullopt},
        {"names fail, domain times out", "https://a.b.co.uk/x", HttpFailure::timeout, false, std::nullopt},
        {"names fail, domain answers", "https://a.b.co.uk/x", status(301), false, std::nullopt},
    };
    for (const Case& c : cases) {
        CheckerFixture f;
        f.names->script = ScriptedNameResolver::always(c.namesResolve);
        QMap<QString, HttpResult> table{{"HEAD " + c.address, HttpFailure::nameResolution}};
        // Both longer addresses have the host a.b.co.uk, whose registrable domain is b.co.uk. For
        // b.com the host is already the domain, so there is nothing further to probe.
        if (c.probe)
            table.insert(QStringLiteral("HEAD https://b.co.uk/"), *c.probe);
        f.answer(table);
        const LinkChecker::Outcome expected =
            c.reason ? judged(f.clock->now(), true, c.reason) : namesFailing;
        EXPECT_EQ(f.check(c.address), expected) << c.name;
        // The probe is counted in the cases with failing names too: one request for the link and
        // one for its domain. The name lookup goes through the resolver and does not show up here.
        EXPECT_EQ(f.http->calls().size(), c.probe ? 2 : 1) << c.name;
        ASSERT_EQ(f.names->calls().size(), 1) << c.name;
        EXPECT_EQ(f.names->calls()[0].name, LinkChecker::wellKnownName);
    }
}

// The two servers are addressed by number, so reaching them takes no name lookup. If their 200
// counted as a sign that names resolve, the two failed hosts would be wrongly judged broken while
// the resolver is down.
TEST(LinkChecker, AnswersFromLocalServersProveNothingAboutNames)
{
    CheckerFixture f;
    f.names->script = ScriptedNameResolver::always(false);
    // The last entry is the domain probe for shop.a.co.uk, whose registrable domain is a.co.uk. It
    // has to be listed, or the probe would stay open and the run with it.
    f.answer({
        {"HEAD http://192.168.1.20/", status(200)},
        {"HEAD http://10.0.0.5/wiki", status(200)},
        {"HEAD https://gone.example/", HttpFailure::nameResolution},
        {"HEAD https://shop.a.co.uk/", HttpFailure::nameResolution},
        {"HEAD https://a.co.uk/", HttpFailure::nameResolution},
    });
    const QList<LinkChecker::Target> targets = {
        {QUuid::createUuid(), url("http://192.168.1.20/")},
        {QUuid::createUuid(), url("http://10.0.0.5/wiki")},
        {QUuid::createUuid(), url("https://gone.example/")},
        {QUuid::createUuid(), url("https://shop.a.co.uk/")},
    };
    QHash<QUuid, LinkChecker::Outcome> results;
    Outcome<bool> run = start(f.checker->checkAll(
        targets, [&](const QUuid& id, const LinkChecker::Outcome& r) { results.insert(id, r); },
        TaskHandle::create()));
    ASSERT_TRUE(runUntil([&] { return run.done(); }));
    ASSERT_EQ(results.size(), 4);
    const LinkChecker::Outcome working = judged(f.clock->now(), false);
    EXPECT_EQ(results[targets[0].id], working);
    EXPECT_EQ(results[targets[1].id], working);
    EXPECT_EQ(results[targets[2].id], namesFailing);
    EXPECT_EQ(results[targets[3].id], namesFailing);
}

// A lookup of the well-known name vouches only for failures seen before it began. Once such a
// lookup fails, the rest of the run no longer judges hosts that do not resolve, but links that do
// get an answer are still judged by it.
TEST(LinkChecker, NamesThatStopResolvingPartwayLeaveTheRestUnchecked)
{
    CheckerFixture f; // every request and every lookup is held
    // Without a script each lookup stays open until names->answer() is called with its index, in
    // the order the lookups were made.
    f.names->script = nullptr;
    Outcome<bool> run = f.checkAll(
        {"https://gone1.com/", "https://gone2.com/", "https://alive.com/", "https://shop.gone3.com/"});
    const QList<LinkChecker::Target>& targets = f.targets;
    // A reference, so it shows outcomes as they arrive. The hash is not const, and operator[]
    // would insert a default entry for a missing id; that is why contains() is asked before an
    // outcome is read.
    QHash<QUuid, LinkChecker::Outcome>& results = f.results;
    const auto answer = [&f](const char* address, HttpResult result) {
        f.answerOpen(address, std::move(result));
    };

    answer("https://gone1.com/", HttpFailure::nameResolution);
    ASSERT_EQ(f.names->calls().size(), 1); // a lookup of a well-known name begins
    answer("https://gone2.com/", HttpFailure::nameResolution);
    EXPECT_EQ(f.names->calls().size(), 1); // waits: the lookup under way began before this failure
    f.names->answer(0, true);
    ASSERT_TRUE(results.contains(targets[0].id));
    EXPECT_EQ(results[targets[0].id], judged(f.clock->now(), true, LinkChecker::siteGoneReason));
    EXPECT_FALSE(results.contains(targets[1].id));
    ASSERT_EQ(f.names->calls().size(), 2); // a fresh one, for the failure seen meanwhile
    f.names->answer(1, false);
    ASSERT_TRUE(results.contains(targets[1].id));
    EXPECT_EQ(results[targets[1].id], namesFailing);

    answer("https://alive.com/", status(200));
    // Names were found failing: a host that does not resolve now is not judged, and nothing more is
    // asked for it (not its domain either). What would be asked is answered, so that the run ends.
    f.http->script = [](const HttpRequest&) {
        return std::optional<HttpResult>(HttpFailure::nameResolution);
    };
    answer("https://shop.gone3.com/", HttpFailure::nameResolution);
    ASSERT_TRUE(runUntil([&] { return run.done(); }));
    EXPECT_EQ(results[targets[2].id], judged(f.clock->now(), false));
    EXPECT_EQ(results[targets[3].id], namesFailing); // names stopped resolving: not judged
    // Still the two lookups from above: the failure of shop.gone3.com started no third one.
    EXPECT_EQ(f.names->calls().size(), 2);
    EXPECT_EQ(f.http->requestedUrls().count(QUrl("https://shop.gone3.com/")), 1);
    EXPECT_FALSE(f.http->requestedUrls().contains(QUrl("https://gone3.com/")));
}

// A closed connection says nothing about the page, so the link is set aside and asked again once
// the site has no other check running. Each link has one such repeat; a second close leaves it
// unjudged instead of calling it broken or working.
TEST(LinkChecker, AConnectionClosedBeforeAnAnswerIsAskedOnceMoreAfterTheSitesOtherLinks)
{
    CheckerFixture f; // every request is held
    Outcome<bool> run =
        f.checkAll({"https://a.com/1", "https://a.com/2", "https://a.com/3", "https://b.com/1"});
    const QList<LinkChecker::Target>& targets = f.targets;
    const QHash<QUuid, LinkChecker::Outcome>& results = f.results;
    // Counts HEAD and GET together, so a link confirmed by a ranged GET counts as two requests
    // even without a repeat.
    const auto asked = [&](const char* address) {
        return f.http->requestedUrls().count(QUrl(QString::fromLatin1(address)));
    };
    // Three links of a.com and one of b.com fit within the limits of six per site and eight in
    // total, so all four are open from the start.
    ASSERT_EQ(f.http->calls().size(), 4);

    f.answerOpen("https://a.com/1", HttpFailure::closed);
    f.answerOpen("https://a.com/2", HttpFailure::closed);
    EXPECT_TRUE(results.isEmpty()); // neither is reported yet
    // b.com ending does not release the repeats of a.com; the wait is per site.
    f.answerOpen("https://b.com/1", status(200));
    f.answerOpen("https://a.com/3", status(404));
    EXPECT_EQ(asked("https://a.com/1"), 1);       // the site still has a request under way
    f.answerOpen("https://a.com/3", status(404)); // its ranged GET
    EXPECT_EQ(results[targets[2].id], judged(f.clock->now(), true, LinkChecker::notFoundReason));

    // Nothing else of the site is left: its links are asked again, one at a time.
    EXPECT_EQ(asked("https://a.com/1"), 2);
    EXPECT_EQ(asked("https://a.com/2"), 1);
    f.answerOpen("https://a.com/1", status(410));
    EXPECT_EQ(results[targets[0].id], judged(f.clock->now(), true, LinkChecker::removedReason));
    EXPECT_EQ(asked("https://a.com/2"), 2);
    f.answerOpen("https://a.com/2", HttpFailure::closed); // no answer twice: not judged, not "fine"
    ASSERT_TRUE(runUntil([&] { return run.done(); }));
    EXPECT_EQ(results[targets[1].id], LinkChecker::Outcome(LinkChecker::Unchecked::noAnswer));
    EXPECT_EQ(results[targets[3].id], judged(f.clock->now(), false));
    // Four links and four reports: setting a link aside must not report it once for the close and
    // again for the repeat.
    EXPECT_EQ(f.reports, 4);
    // Four first HEADs, the ranged GET for /3, and one repeat each for /1 and /2 make seven.
    EXPECT_EQ(f.http->calls().size(), 7); // never a third time
}

// Qt fails the requests it holds back for a host when a connection to it breaks off: such a request
// was never sent, and spends nothing of the link's one repeat.
TEST(LinkChecker, ARequestFailedUnsentIsAskedAgainWithoutSpendingTheRepeat)
{
    // Follows /1 through each way of being asked again. With a bound of three, it has been
    // requested five times after the loop (the first request, one free repeat, three counted ones)
    // and six times after its real close.
    CheckerFixture f; // every request is held
    Outcome<bool> run = f.checkAll({"https://a.com/1", "https://a.com/2", "https://b.com/1"});
    const QList<LinkChecker::Target>& targets = f.targets;
    const QHash<QUuid, LinkChecker::Outcome>& results = f.results;
    const auto asked = [&](const char* address) {
        return f.http->requestedUrls().count(QUrl(QString::fromLatin1(address)));
    };

    // This close sets /2 aside until the site is idle, and it also marks the end of a check on
    // a.com, which is what makes the next unsent request of /1 free.
    f.answerOpen("https://a.com/2", HttpFailure::closed);
    // Failed with the connection of the check that just ended: asked again at once, and freely.
    f.answerOpen("https://a.com/1", HttpFailure::unsent);
    EXPECT_EQ(asked("https://a.com/1"), 2);
    // Failed while nothing else of the site ended: asked again, maxUnsent times.
    for (int i = 0; i < LinkChecker::maxUnsent; ++i)
        f.answerOpen("https://a.com/1", HttpFailure::unsent);
    EXPECT_EQ(asked("https://a.com/1"), 2 + LinkChecker::maxUnsent);
    EXPECT_EQ(asked("https://a.com/2"), 1);
    EXPECT_TRUE(results.isEmpty());

    // A real close after all that still has its repeat, after the site's other links.
    f.answerOpen("https://a.com/1", HttpFailure::closed);
    // /2 was closed first, so it is repeated first; /1 joins behind it and waits until both
    // requests for /2 have been answered.
    EXPECT_EQ(asked("https://a.com/2"), 2);
    f.answerOpen("https://a.com/2", status(404));
    f.answerOpen("https://a.com/2", status(404)); // its ranged GET
    EXPECT_EQ(asked("https://a.com/1"), 3 + LinkChecker::maxUnsent);
    f.answerOpen("https://a.com/1", status(410));
    f.answerOpen("https://b.com/1", status(200));
    ASSERT_TRUE(runUntil([&] { return run.done(); }));
    EXPECT_EQ(results[targets[0].id], judged(f.clock->now(), true, LinkChecker::removedReason));
    EXPECT_EQ(results[targets[1].id], judged(f.clock->now(), true, LinkChecker::notFoundReason));
    EXPECT_EQ(results[targets[2].id], judged(f.clock->now(), false));
    EXPECT_EQ(f.reports, 3);
}

// The same rules without other links to wait for: a close is followed at once by the single
// repeat. The rows past the bound hold for a bound of three: three unsent requests are free, the
// fourth counts as a close and uses up the repeat, and the fifth is final. Changing maxUnsent
// means changing these rows.
TEST(LinkChecker, ALinkCheckedOnItsOwnIsAskedAgainWhenItGotNoAnswer)
{
    struct Case {
        const char* name;
        QList<HttpResult> heads; // answers to the HEAD requests in turn
        LinkChecker::Outcome outcome;
    };
    // Taken from a separate clock, which works because a new FakeClock starts at the same time as
    // the one in each fixture.
    const QDateTime now = FakeClock().now();
    const LinkChecker::Outcome removed = judged(now, true, LinkChecker::removedReason);
    const LinkChecker::Outcome noAnswer = LinkChecker::Unchecked::noAnswer;
    const HttpResult unsent = HttpFailure::unsent;
    // Success is a 410 because HEAD alone settles it. A 404 would send a ranged GET, which would
    // take another answer from the list.
    const QList<Case> cases = {
        {"answered the second time", {HttpFailure::closed, status(410)}, removed},
        {"closed twice", {HttpFailure::closed, HttpFailure::closed}, noAnswer},
        {"refused", {HttpFailure::other}, judged(now, false)}, // not a closed connection: not asked again
        {"unsent, then answered", {unsent, status(410)}, removed},
        {"unsent, closed, answered", {unsent, HttpFailure::closed, status(410)}, removed},
        {"unsent, closed, unsent, answered", {unsent, HttpFailure::closed, unsent, status(410)}, removed},
        // Past the bound a request never sent counts as a closed connection.
        {"unsent past the bound, then answered", {unsent, unsent, unsent, unsent, status(410)}, removed},
        {"never sent", {unsent, unsent, unsent, unsent, unsent}, noAnswer},
        {"unsent past the bound, closed", {unsent, unsent, unsent, unsent, HttpFailure::closed}, noAnswer},
    };
    for (const Case& c : cases) {
        CheckerFixture f;
        // Shared, since the script takes answers off the list and the list has to keep its state
        // from one request to the next.
        auto heads = std::make_shared<QList<HttpResult>>(c.heads);
        f.http->script = [heads](const HttpRequest&) {
            return std::optional<HttpResult>(heads->takeFirst());
        };
        EXPECT_EQ(f.check(QStringLiteral("https://example.com/page")), c.outcome) << c.name;
        // The number of requests has to match the number of answers: fewer would mean a repeat
        // left out. One too many would call takeFirst() on an empty list, which Qt does not allow.
        EXPECT_EQ(f.http->calls().size(), c.heads.size()) << c.name;
    }
}

TEST(LinkChecker, HostsAreInterleavedInOrderOfFirstAppearance)
{
    auto target = [](const QString& address) {
        return LinkChecker::Target{QUuid::createUuid(), url(address)};
    };
    const QList<LinkChecker::Target> targets = {
        target("https://a.com/1"), target("https://www.a.com/2"), target("https://a.com/3"),
        target("https://b.com/1"), target("https://c.com/1"),     target("https://c.com/2"),
    };
    QStringList order;
    for (const LinkChecker::Target& t : LinkChecker::interleaved(targets))
        order.append(t.url.absoluteString());
    // The parentheses keep the preprocessor from taking the commas in the braces for further macro
    // arguments.
    EXPECT_EQ(order, (QStringList{"https://a.com/1", "https://b.com/1", "https://c.com/1",
                                  "https://www.a.com/2", "https://c.com/2", "https://a.com/3"}));
}

TEST(LinkChecker, AtMostEightInFlightAndTheNextStartsAfterTheCallback)
{
    // Nine different sites, so the limit per site plays no part and only the total of eight holds
    // the ninth link back.
    CheckerFixture f; // every request is held
    QList<LinkChecker::Target> targets;
    for (int i = 0; i < 9; ++i)
        targets.append({QUuid::createUuid(), url(QStringLiteral("https://site%1.com/").arg(i))});
    // Minus one marks that no callback has run yet; only the first one records the count, since
    // later ones see the ninth request as well.
    qsizetype openDuringCallback = -1;
    QList<QUuid> reported;
    Outcome<bool> run = start(f.checker->checkAll(
        targets,
        [&](const QUuid& id, const LinkChecker::Outcome&) {
            if (openDuringCallback < 0)
                openDuringCallback = f.http->calls().size();
            reported.append(id);
        },
        TaskHandle::create()));
    EXPECT_EQ(f.http->calls().size(), 8);
    // Answers the fourth request, not the first, so that the order of reports is seen to follow
    // the answers and not the list.
    f.http->answer(3, status(200));
    EXPECT_EQ(openDuringCallback, 8); // the ninth had not started while the callback ran
    EXPECT_EQ(f.http->calls().size(), 9);
    EXPECT_EQ(f.http->calls()[8].request.url, QUrl("https://site8.com/"));
    for (qsizetype i = 0; i < f.http->calls().size(); ++i)
        if (f.http->calls()[i].isOpen())
            f.http->answer(i, status(200));
    ASSERT_TRUE(runUntil([&] { return run.done(); }));
    EXPECT_EQ(reported.size(), 9);
    EXPECT_EQ(reported.first(), targets[3].id);
    EXPECT_EQ(f.http->mostOpen(), 8);
}

// Qt opens six connections to one host; a request beyond them would wait in its queue.
TEST(LinkChecker, AtMostSixChecksOfOneSiteAtATime)
{
    // Ten links: one each for b.com and c.com and eight for a.com. The eight places in total go to
    // b, c and six of a.com, so both limits are reached at once.
    CheckerFixture f; // every request is held
    QStringList addresses = {"https://b.com/1", "https://c.com/1"};
    for (int i = 1; i <= 8; ++i)
        addresses.append(QStringLiteral("https://a.com/%1").arg(i));
    Outcome<bool> run = f.checkAll(addresses);
    const auto openOf = [&](const QString& host) {
        return std::count_if(f.http->calls().cbegin(), f.http->calls().cend(), [&](const auto& call) {
            return call.isOpen() && call.request.url.host() == host;
        });
    };
    EXPECT_EQ(f.http->calls().size(), 8);
    EXPECT_EQ(openOf("a.com"), 6);
    f.answerOpen("https://b.com/1", status(200));
    EXPECT_EQ(f.http->calls().size(), 8); // a.com has no room: the eighth check waits
    // Now a.com itself has room, and its seventh link starts. The place left by b.com stays empty,
    // since only a.com has links waiting.
    f.answerOpen("https://a.com/1", status(200));
    EXPECT_EQ(f.http->calls().size(), 9);
    EXPECT_EQ(f.http->calls().last().request.url, QUrl("https://a.com/7"));
    EXPECT_EQ(openOf("a.com"), 6);
    // The eighth link of a.com starts while the loop below is answering, and this script answers
    // it on the spot. The loop goes by index and reads the size anew each time, because answering
    // can append to the calls.
    f.http->script = [](const HttpRequest&) { return std::optional<HttpResult>(status(200)); };
    for (qsizetype i = 0; i < f.http->calls().size(); ++i)
        if (f.http->calls()[i].isOpen())
            f.http->answer(i, status(200));
    ASSERT_TRUE(runUntil([&] { return run.done(); }));
    EXPECT_EQ(f.reports, 10);
}

TEST(LinkChecker, AnEmptyListEndsAtOnce)
{
    CheckerFixture f;
    bool called = false;
    Outcome<bool> run = start(f.checker->checkAll(
        {}, [&](const QUuid&, const LinkChecker::Outcome&) { called = true; }, TaskHandle::create()));
    // Checked without pumping the event loop: the run has to be finished by the time start()
    // returns.
    EXPECT_TRUE(run.done());
    EXPECT_FALSE(called);
}

// Links whose requests are aborted get no report, neither as working nor as unchecked, so after a
// cancelled run a caller has outcomes just for the links finished before it.
TEST(LinkChecker, CancellingAbortsTheRequestsAndDropsTheResultInHand)
{
    CheckerFixture f;
    QList<LinkChecker::Target> targets;
    for (int i = 0; i < 12; ++i)
        targets.append({QUuid::createUuid(), url(QStringLiteral("https://site%1.com/").arg(i))});
    int reported = 0;
    const TaskHandle cancel = TaskHandle::create();
    Outcome<bool> run = start(f.checker->checkAll(
        targets, [&](const QUuid&, const LinkChecker::Outcome&) { ++reported; }, cancel));
    // Frees one place, so the ninth request starts before the cancellation. That gives the nine
    // calls counted at the end; the other three of the twelve links are never asked.
    f.http->answer(0, status(200));
    EXPECT_EQ(reported, 1);
    cancel.cancel(); // aborts the seven open requests
    ASSERT_TRUE(runUntil([&] { return run.done(); }));
    EXPECT_EQ(reported, 1);
    EXPECT_EQ(f.http->openCount(), 0);
    EXPECT_EQ(f.http->calls().size(), 9); // nothing started after the cancellation
}

TEST(LinkChecker, SessionSendsABrowsersHeadersAndKeepsTheTimeOuts)
{
    const HttpSession session = LinkChecker::session();
    // The idle limit is the shorter one: a silent server is given up after 12 seconds, while one
    // that keeps sending still has to finish within 20.
    EXPECT_EQ(session.idleTimeout, std::chrono::seconds(12));
    EXPECT_EQ(session.resourceTimeout, std::chrono::seconds(20));
    // Gives an empty value for a missing header, which then fails the comparison below. Names are
    // compared exactly, including upper and lower case.
    const auto header = [&](const QByteArray& name) {
        for (const auto& [key, value] : session.headers)
            if (key == name)
                return value;
        return QByteArray();
    };
    EXPECT_EQ(header("User-Agent"),
              "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, "
              "like Gecko) Version/26.0 Safari/605.1.15");
    EXPECT_EQ(header("Accept"), "text/html,application/xhtml+xml,*/*;q=0.8");
}

// A link from outside that redirects to loopback or a local network address is reported as not
// broken, and the target is not requested. Otherwise a public page could make the checker send
// requests to services that only this machine can reach.
TEST(LinkChecker, RedirectsFromOutsideNeverReachThisMachineOrTheLocalNetwork)
{
    const auto redirect = [](int code, const QByteArray& to) {
        return ScriptedHttpClient::response(code, {}, {{"Location", to}});
    };
    CheckerFixture f;
    f.answer({
        {"HEAD http://shop.example/admin", redirect(302, "http://127.0.0.1/internal-admin")},
        {"HEAD http://shop.example/printer", redirect(301, "http://[::1]:631/")},
        {"HEAD http://shop.example/router", redirect(307, "http://192.168.1.1/")},
        // A bookmark in the local network may lead within it.
        {"HEAD http://192.168.1.20/wiki", redirect(302, "http://192.168.1.21/wiki")},
        {"HEAD http://192.168.1.21/wiki", status(404)},
        {"GET http://192.168.1.20/wiki", redirect(302, "http://192.168.1.21/wiki")},
        {"GET http://192.168.1.21/wiki", status(404)},
    });
    for (const char* address :
         {"http://shop.example/admin", "http://shop.example/printer", "http://shop.example/router"})
        EXPECT_EQ(f.check(QString::fromLatin1(address)), judged(f.clock->now(), false)) << address;
    for (const QUrl& requested : f.http->requestedUrls())
        EXPECT_EQ(requested.host(), "shop.example") << requested.toString().toStdString();

    // Shows that redirects within the local network are followed: the first address only ever
    // redirects, so the 404 behind this verdict has to come from the second.
    EXPECT_EQ(f.check("http://192.168.1.20/wiki"), judged(f.clock->now(), true, LinkChecker::notFoundReason));
    EXPECT_TRUE(f.http->requestedUrls().contains(QUrl("http://192.168.1.21/wiki")));
}

namespace {

// Sends every request to a server on this machine, keeping its path: the checker never asks a host
// on this machine for its own links, so the sites of these links live there under other names.
class ToLocalServer final : public HttpClient {
public:
    ToLocalServer(std::shared_ptr<HttpClient> inner, QUrl server)
        : m_inner(std::move(inner)), m_server(std::move(server))
    {
    }
    QCoro::Task<HttpResult> send(HttpRequest request, std::optional<TaskHandle> cancel) override
    {
        // Only the path is taken over; host, port and scheme come from the server, and a query
        // would be lost. The checker still sees the link's own host, so its grouping by site and
        // its rules for private hosts work as usual.
        QUrl local = m_server;
        local.setPath(request.url.path());
        request.url = local;
        // Hands on the inner client's task as it is, along with the cancel handle, so time-outs,
        // failures and cancellation are those of the real network client.
        return m_inner->send(std::move(request), std::move(cancel));
    }

private:
    std::shared_ptr<HttpClient> m_inner;
    QUrl m_server;
};

// Every link checked over the network against the server; an empty table when the run did not end.
QHash<QUuid, LinkChecker::Outcome> checkAllOn(const LocalHttpServer& server,
                                              const QList<LinkChecker::Target>& targets)
{
    const auto client = std::make_shared<ToLocalServer>(
        std::make_shared<NetworkHttpClient>(LinkChecker::session()), server.url(QStringLiteral("/")));
    auto names = std::make_shared<ScriptedNameResolver>();
    names->script = ScriptedNameResolver::always(true);
    const auto checker = std::make_shared<LinkChecker>(client, std::make_shared<FakeClock>(), names);
    // The callback holds its own share of the table, so it does not depend on this function's
    // frame when the run has not ended in time.
    auto results = std::make_shared<QHash<QUuid, LinkChecker::Outcome>>();
    Outcome<bool> run = start(checker->checkAll(
        targets, [results](const QUuid& id, const LinkChecker::Outcome& r) { results->insert(id, r); },
        TaskHandle::create()));
    // Callers check the size of the table first, so a run that did not end fails there and not at
    // some later outcome.
    return runUntil([&] { return run.done(); }) ? *results : QHash<QUuid, LinkChecker::Outcome>();
}

} // namespace

// Over the network client, every way a site answers (a page, a missing or removed page whose head
// alone is read, a body that stalls, a server that never answers, one that hangs up at once) ends each
// request once: Qt warns when a reply that already failed is ended again.
TEST(LinkChecker, ChecksOverTheNetworkEndEveryRequestOnce)
{
    using namespace std::chrono_literals;
    LocalHttpServer server;
    server.routes[QStringLiteral("/page")] = {"200 OK", {}, "<title>Here</title>"};
    server.routes[QStringLiteral("/removed")] = {"410 Gone", {}, QByteArray(100'000, 'g')};
    // The head with its 404 arrives but the body does not finish. The link is still judged
    // missing, which works only because the head alone is enough.
    server.routes[QStringLiteral("/stalls")] =
        LocalHttpServer::Reply::stalling("404 Not Found", "<title>Half</title>");
    server.routes[QStringLiteral("/silent")] = LocalHttpServer::Reply::silence();
    QTcpServer hangsUp; // closes every connection as it comes
    ASSERT_TRUE(hangsUp.listen(QHostAddress::LocalHost));
    QObject::connect(&hangsUp, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = hangsUp.nextPendingConnection()) {
            // abort() drops the connection at once without waiting to send anything. The socket is
            // deleted later, from the event loop, since this code runs inside a signal handler.
            socket->abort();
            socket->deleteLater();
        }
    });

    // The checker's own time-outs for servers that answer; a short one where the answer never comes.
    const auto patient = std::make_shared<NetworkHttpClient>(LinkChecker::session());
    HttpSession quick = LinkChecker::session();
    quick.idleTimeout = 300ms;
    quick.resourceTimeout = 600ms;
    const auto impatient = std::make_shared<NetworkHttpClient>(quick);
    auto clock = std::make_shared<FakeClock>();
    auto names = std::make_shared<ScriptedNameResolver>();
    names->script = ScriptedNameResolver::always(true);
    const LinkCheck working{clock->now(), false, std::nullopt};
    struct Case {
        const char* address;
        QUrl server;
        LinkChecker::Outcome outcome;
        // Chooses the client: false takes the one with short time-outs, so the silent server costs
        // well under a second per request and not the full session limits.
        bool answers = true;
    };
    // "/missing" has no route on the server and is answered with a 404. The silent server ends in
    // a time-out, which counts as working, whereas the one that hangs up gives no verdict at all.
    const Case cases[] = {
        {"https://site.example/page", server.url(QStringLiteral("/")), working},
        {"https://site.example/missing", server.url(QStringLiteral("/")),
         LinkCheck{clock->now(), true, LinkChecker::notFoundReason}},
        {"https://site.example/removed", server.url(QStringLiteral("/")),
         LinkCheck{clock->now(), true, LinkChecker::removedReason}},
        {"https://site.example/stalls", server.url(QStringLiteral("/")),
         LinkCheck{clock->now(), true, LinkChecker::notFoundReason}},
        {"https://site.example/silent", server.url(QStringLiteral("/")), working, false},
        // Asked twice, and hung up on twice: no answer to judge by.
        {"https://site.example/", QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(hangsUp.serverPort())),
         LinkChecker::Unchecked::noAnswer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        const auto client = std::make_shared<ToLocalServer>(c.answers ? patient : impatient, c.server);
        const auto checker = std::make_shared<LinkChecker>(client, clock, names);
        // Made anew for each case and before the check starts, so a warning found below belongs to
        // this case.
        const CapturedMessages messages;
        EXPECT_EQ(await(checker->check(url(QString::fromLatin1(c.address)))), std::optional(c.outcome));
        EXPECT_TRUE(messages.containing(QStringLiteral("only be called once")).isEmpty())
            << messages.all().join(u'\n').toStdString();
    }
}

// A site whose server answers HTTP/1.0 and closes each connection after its reply, with more dead
// links than Qt keeps connections to one host: a request can be queued on a connection the server
// is closing, and fails without an answer.
TEST(LinkChecker, EveryDeadLinkOfASiteThatClosesEachConnectionIsFound)
{
    // All twelve links share one host, twice the six checks allowed at a time, so half of them
    // have to wait while connections are being closed.
    LocalHttpServer server;
    server.version = "HTTP/1.0";
    server.headWithoutBody = true;
    QList<LinkChecker::Target> targets;
    for (int i = 0; i < 12; ++i) {
        const QString path = QStringLiteral("/dead%1").arg(i);
        // Even numbers answer 404 and odd ones 410. A 404 takes a HEAD and a GET, a 410 only a
        // HEAD, so without repeats the run comes to 6 * 2 + 6 = 18 requests.
        server.routes[path] = {i % 2 ? "410 Gone" : "404 Not Found", {}, "gone"};
        targets.append({QUuid::createUuid(), url(QStringLiteral("https://closing.example") + path)});
    }
    const QHash<QUuid, LinkChecker::Outcome> results = checkAllOn(server, targets);
    ASSERT_EQ(results.size(), 12);
    int broken = 0;
    // Adds one for each broken link. An unchecked outcome adds nothing, so a link that lost its
    // answer shows up as a total below twelve.
    for (const LinkChecker::Outcome& outcome : results)
        broken += std::holds_alternative<LinkCheck>(outcome) && std::get<LinkCheck>(outcome).broken;
    EXPECT_EQ(broken, 12) << server.requests << " requests reached the server";
}

// A site whose server closes the connection of the first request for each page unanswered and
// answers every later one, with more links than Qt opens connections to one host. Each page needs
// its one repeat; a request Qt held back and failed when another connection closed was never sent,
// so it must not spend it.
TEST(LinkChecker, EveryLinkOfASiteThatClosesEachPagesFirstConnectionIsJudged)
{
    LocalHttpServer server;
    server.closesFirstAsks = true;
    server.headWithoutBody = true;
    QList<LinkChecker::Target> targets;
    QSet<QUuid> dead;
    for (int i = 0; i < 16; ++i) {
        // Links 3, 7, 11 and 15 are live and the other twelve are dead. The live ones show that a
        // closed first connection does not make a working page look broken.
        const bool live = i % 4 == 3;
        const QString path = (live ? QStringLiteral("/live%1") : QStringLiteral("/dead%1")).arg(i);
        // Dead pages get no route, so the server answers them with a 404 once their first request
        // has been closed.
        if (live)
            server.routes[path] = {"200 OK", {}, "here"};
        targets.append({QUuid::createUuid(), url(QStringLiteral("https://closing.example") + path)});
        if (!live)
            dead.insert(targets.last().id);
    }
    const QHash<QUuid, LinkChecker::Outcome> results = checkAllOn(server, targets);
    ASSERT_EQ(results.size(), targets.size());
    for (const LinkChecker::Target& target : targets) {
        const LinkChecker::Outcome& outcome = results[target.id];
        // Has to come before std::get, which throws when the outcome is an Unchecked value. The
        // counts in the message tell whether requests were missing or were closed too often.
        ASSERT_TRUE(std::holds_alternative<LinkCheck>(outcome))
            << target.url.absoluteString().toStdString() << " not checked; " << server.requests
            << " requests reached the server, " << server.closedUnanswered << " closed unanswered";
        EXPECT_EQ(std::get<LinkCheck>(outcome).broken, dead.contains(target.id))
            << target.url.absoluteString().toStdString();
    }
}
