#include "platform/core/NetworkHttpClient.h"
#include "support/AsyncTestSupport.h"
#include "support/CapturedMessages.h"
#include "support/LocalHttpServer.h"

#include <QHttpServer>
#include <QHttpServerResponse>
#include <QNetworkProxy>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// A web server on 127.0.0.1 with a few pages.
struct LocalServer {
    // The /page handler captures this and writes to the fields below, so the object has to stay
    // where it was built for as long as the server can answer.
    QHttpServer server;
    // Stays 0 when listening fails, so a test can tell a server that never came up from a client
    // that got no answer.
    quint16 port = 0;
    // This and lastUserAgent are written by the /page handler alone; requests for the other routes
    // leave them as they were.
    QByteArray lastCookie;
    QByteArray lastUserAgent;

    // Routes are registered before listen(), so no request can arrive ahead of its handler. No
    // port is named in the call: the system picks a free one, which keeps parallel runs from
    // colliding, and url() builds addresses from the port that came back.
    LocalServer()
    {
        server.route("/missing", [] {
            return QHttpServerResponse("text/plain", "gone", QHttpServerResponse::StatusCode::NotFound);
        });
        // Far longer than the limit of 1000 bytes the tests set, so a body cut short can't be
        // mistaken for one that simply ended.
        server.route("/big", [] { return QHttpServerResponse("text/plain", QByteArray(500'000, 'x')); });
        server.route("/moved", [] {
            QHttpServerResponse response(QHttpServerResponse::StatusCode::Found);
            // A relative target: the client has to resolve it against the address it asked, so
            // /moved ends at /page on the same port.
            response.setHeader("Location", "/page");
            return response;
        });
        // This redirect and the next lead away from the web, to a local file and to inline
        // content. They differ in status as well, 302 and 301, so the refusal is tried with both.
        server.route("/to-file", [] {
            QHttpServerResponse response(QHttpServerResponse::StatusCode::Found);
            response.setHeader("Location", "file:///etc/hostname");
            return response;
        });
        server.route("/to-data", [] {
            QHttpServerResponse response(QHttpServerResponse::StatusCode::MovedPermanently);
            response.setHeader("Location", "data:text/html,<title>Data</title>");
            return response;
        });
        server.route("/cookie", [] {
            QHttpServerResponse response("text/plain", "set");
            // Path=/ makes the cookie apply to /page too, so a client that kept cookies would send
            // it there.
            response.setHeader("Set-Cookie", "session=secret; Path=/");
            return response;
        });
        server.route("/page", [this](const QHttpServerRequest& request) {
            lastCookie = request.value("Cookie");
            lastUserAgent = request.value("User-Agent");
            QHttpServerResponse response("text/html", "<html>hello</html>");
            response.setHeader("X-Extra", "yes");
            return response;
        });
        port = server.listen(QHostAddress::LocalHost);
    }
    QUrl url(const QString& path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path));
    }
};

// Limits short enough that a hanging transfer fails a test within seconds. The idle limit is below
// the total one, so a server that sends nothing runs into the idle limit first; tests that want
// the other order set both values themselves.
HttpSession quickSession()
{
    HttpSession session;
    session.idleTimeout = 2s;
    session.resourceTimeout = 4s;
    session.headers = {{"User-Agent", "TidewellTest/1"}};
    return session;
}

// Runs one transfer to its end. When the wait yields nothing, the expectation marks the test as
// failed and the fallback value lets it run on; a test that expects HttpFailure::other therefore
// can't pass by way of that fallback.
HttpResult send(NetworkHttpClient& client, HttpRequest request,
                std::optional<TaskHandle> cancel = std::nullopt)
{
    std::optional<HttpResult> result = await(client.send(std::move(request), cancel));
    EXPECT_TRUE(result.has_value());
    return result.value_or(HttpFailure::other);
}

// One row of the redirect tables: the address that redirects, its target, and whether the client
// may go there. The addresses stay plain text so that they can be printed when a row fails.
struct RedirectCase {
    const char* from;
    const char* to;
    bool follows;
};

// Sets nothing but the address, leaving method, body limit and stopAfterHead at the defaults of
// HttpRequest; tests change the fields they are about.
HttpRequest get(const QUrl& url)
{
    HttpRequest request;
    request.url = url;
    return request;
}

} // namespace

// Asks for /moved rather than /page, so one request covers both the redirect and the reading of
// the answer. The final address must be the one after the redirect, and the header sent as X-Extra
// must be found as x-extra, since header names ignore case.
TEST(NetworkHttpClient, ReadsStatusHeadersBodyAndTheFinalAddress)
{
    LocalServer server;
    ASSERT_NE(server.port, 0);
    NetworkHttpClient client(quickSession());

    const HttpResult page = send(client, get(server.url("/moved")));
    ASSERT_TRUE(std::holds_alternative<HttpResponse>(page));
    const HttpResponse& response = std::get<HttpResponse>(page);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.finalUrl, server.url("/page"));
    EXPECT_EQ(response.body, "<html>hello</html>");
    EXPECT_EQ(response.header("x-extra"), "yes");
    EXPECT_EQ(server.lastUserAgent, "TidewellTest/1");

    // A missing page is an answer, not a failure.
    const HttpResult missing = send(client, get(server.url("/missing")));
    ASSERT_TRUE(std::holds_alternative<HttpResponse>(missing));
    EXPECT_EQ(std::get<HttpResponse>(missing).status, 404);
}

// Two ways to end a transfer early that still count as an answer. With stopAfterHead the result
// carries the status and an empty body; with bodyLimit it carries the bytes up to the limit and
// says whether more was cut off.
TEST(NetworkHttpClient, StopsAfterTheHeadOrAtTheBodyLimit)
{
    LocalServer server;
    NetworkHttpClient client(quickSession());

    HttpRequest head = get(server.url("/missing"));
    head.method = "HEAD";
    head.stopAfterHead = true;
    const HttpResult headResult = send(client, head);
    ASSERT_TRUE(std::holds_alternative<HttpResponse>(headResult));
    EXPECT_EQ(std::get<HttpResponse>(headResult).status, 404);

    // The 302 has a head of its own, and stopping there would report the wrong status. The client
    // must pass over it and stop at the head of /page.
    HttpRequest headOfRedirect = get(server.url("/moved"));
    headOfRedirect.stopAfterHead = true;
    const HttpResult redirected = send(client, headOfRedirect);
    ASSERT_TRUE(std::holds_alternative<HttpResponse>(redirected));
    EXPECT_EQ(std::get<HttpResponse>(redirected).status, 200); // the status after the redirect
    EXPECT_TRUE(std::get<HttpResponse>(redirected).body.isEmpty());

    HttpRequest capped = get(server.url("/big"));
    capped.bodyLimit = 1000;
    const HttpResult cut = send(client, capped);
    ASSERT_TRUE(std::holds_alternative<HttpResponse>(cut));
    // Of the 500,000 bytes exactly 1000 are kept: what arrives beyond the limit in the same chunk
    // has to be dropped, not handed on.
    EXPECT_EQ(std::get<HttpResponse>(cut).body.size(), 1000);
    EXPECT_TRUE(std::get<HttpResponse>(cut).truncated);

    // The 18 bytes of /page fit under the same limit, so the body is whole and truncated must stay
    // false. Setting a limit alone doesn't mark a body as cut.
    HttpRequest roomy = get(server.url("/page"));
    roomy.bodyLimit = 1000;
    const HttpResult whole = send(client, roomy);
    ASSERT_TRUE(std::holds_alternative<HttpResponse>(whole));
    EXPECT_FALSE(std::get<HttpResponse>(whole).truncated);
    EXPECT_EQ(std::get<HttpResponse>(whole).body, "<html>hello</html>");
}

// Both requests go through the same client, in this order: the first receives the cookie, the
// second would return it if the client had stored it. A new client for the second request would
// prove nothing.
TEST(NetworkHttpClient, KeepsAndSendsNoCookies)
{
    LocalServer server;
    NetworkHttpClient client(quickSession());
    send(client, get(server.url("/cookie")));
    send(client, get(server.url("/page")));
    EXPECT_TRUE(server.lastCookie.isEmpty());
}

// Covers the idle limit, the total limit and a cancel, each against a server that accepts
// connections and leaves the request unfinished. std::get throws if a response comes back instead,
// so a wrong kind of result fails the test as well.
TEST(NetworkHttpClient, AServerThatHangsTimesOutAndCancellingEndsARequest)
{
    QTcpServer silent; // accepts and never answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    QList<QTcpSocket*> held;
    // Has to be connected before the handler below. Qt calls handlers in the order they were
    // connected, and the second one writes to held.last(), which must already be the new
    // connection.
    QObject::connect(&silent, &QTcpServer::newConnection,
                     [&] { held.append(silent.nextPendingConnection()); });
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort()));
    bool stallAfterHead = false;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        if (stallAfterHead) // a head promising more body than ever comes
            held.last()->write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n<title>Half</title>");
    });

    // 300 ms without data ends the transfer long before the total limit of 4 s, so the time-outs
    // up to the next change of session come from the idle limit.
    HttpSession session = quickSession();
    session.idleTimeout = 300ms;
    NetworkHttpClient impatient(session);
    EXPECT_EQ(std::get<HttpFailure>(send(impatient, get(url))), HttpFailure::timeout);
    // A body cut off by the time-out is no answer.
    stallAfterHead = true;
    EXPECT_EQ(std::get<HttpFailure>(send(impatient, get(url))), HttpFailure::timeout);
    HttpRequest capped = get(url);
    // The server sends 19 of its promised 1000 bytes, far below this limit. The limit is thus not
    // what ended the body, and the part received must not be returned as a truncated answer.
    capped.bodyLimit = 100'000;
    EXPECT_EQ(std::get<HttpFailure>(send(impatient, capped)), HttpFailure::timeout);
    stallAfterHead = false;

    // The limits change places: with 5 s of silence allowed, it is the total of 300 ms that ends
    // the request. The client above was built from the earlier values, hence a new one.
    session.idleTimeout = 5s;
    session.resourceTimeout = 300ms;
    NetworkHttpClient bounded(session);
    EXPECT_EQ(std::get<HttpFailure>(send(bounded, get(url))), HttpFailure::timeout);

    NetworkHttpClient patient(quickSession());
    const TaskHandle cancel = TaskHandle::create();
    // Started without waiting, so that the test can cancel while the request is open. The result
    // may be read only once done() is true, which is why the cancel is followed by a second wait.
    Outcome<HttpResult> pending = start(patient.send(get(url), cancel));
    ASSERT_TRUE(runUntil([&] { return !held.isEmpty(); }));
    cancel.cancel();
    ASSERT_TRUE(runUntil([&] { return pending.done(); }));
    EXPECT_EQ(std::get<HttpFailure>(*pending), HttpFailure::cancelled);
}

// Refusals come back as an ordinary failure result. The addresses cover a missing scheme, schemes
// other than http and https, and an http address without a host.
TEST(NetworkHttpClient, RefusesAddressesItCannotSendTo)
{
    NetworkHttpClient client(quickSession());
    for (const char* address : {"relative/path", "file:///etc/hostname", "data:text/html,<title>x</title>",
                                "qrc:/x", "ftp://127.0.0.1/", "http:///no-host"})
        EXPECT_EQ(std::get<HttpFailure>(send(client, get(QUrl(QString::fromLatin1(address))))),
                  HttpFailure::other)
            << address;
    // The handle is cancelled before the request is sent. The result must be cancelled, not
    // whatever connecting to that port would have given.
    const TaskHandle cancelled = TaskHandle::create();
    cancelled.cancel();
    EXPECT_EQ(std::get<HttpFailure>(send(client, get(QUrl("http://127.0.0.1:9/")), cancelled)),
              HttpFailure::cancelled);
}

// Calls the mapping directly, since errors such as a failed TLS handshake or a lost network are
// hard to bring about on 127.0.0.1. Errors without a failure of their own, here a refused
// connection and an insecure redirect, fall to other.
TEST(NetworkHttpClient, ErrorsMapToTheFailuresTheServicesTellApart)
{
    EXPECT_EQ(NetworkHttpClient::failureFor(QNetworkReply::HostNotFoundError), HttpFailure::nameResolution);
    EXPECT_EQ(NetworkHttpClient::failureFor(QNetworkReply::RemoteHostClosedError), HttpFailure::closed);
    EXPECT_EQ(NetworkHttpClient::failureFor(QNetworkReply::TimeoutError), HttpFailure::timeout);
    EXPECT_EQ(NetworkHttpClient::failureFor(QNetworkReply::SslHandshakeFailedError), HttpFailure::tls);
    EXPECT_EQ(NetworkHttpClient::failureFor(QNetworkReply::TemporaryNetworkFailureError),
              HttpFailure::offline);
    EXPECT_EQ(NetworkHttpClient::failureFor(QNetworkReply::ConnectionRefusedError), HttpFailure::other);
    EXPECT_EQ(NetworkHttpClient::failureFor(QNetworkReply::InsecureRedirectError), HttpFailure::other);
}

// Tries each target with a full request and with stopAfterHead. A caller that wants only the head
// must get the failure too, not the status of the redirect as if it were the answer.
TEST(NetworkHttpClient, RefusesRedirectsToOtherSchemes)
{
    LocalServer server;
    NetworkHttpClient client(quickSession());
    for (const char* path : {"/to-file", "/to-data"}) {
        EXPECT_EQ(std::get<HttpFailure>(send(client, get(server.url(QString::fromLatin1(path))))),
                  HttpFailure::other)
            << path;
        HttpRequest head = get(server.url(QString::fromLatin1(path)));
        head.stopAfterHead = true;
        EXPECT_EQ(std::get<HttpFailure>(send(client, head)), HttpFailure::other) << path;
    }
}

// The rule needs a web scheme and a host in the target, and no step from https down to http. Going
// up from http to https is fine. Schemes are compared without regard to case, so HTTPS to http is
// refused just like https to http.
TEST(HttpClient, FollowsRedirectsOnlyToWebAddressesAndNeverDownToHttp)
{
    const RedirectCase cases[] = {
        {"http://a.example/", "http://b.example/x", true},
        {"http://a.example/", "https://a.example/", true},
        {"https://a.example/", "HTTPS://b.example/", true},
        {"https://a.example/", "http://a.example/", false},
        {"HTTPS://a.example/", "http://a.example/", false},
        {"http://a.example/", "file:///etc/hostname", false},
        {"http://a.example/", "data:text/html,x", false},
        {"http://a.example/", "qrc:/x", false},
        {"http://a.example/", "ftp://a.example/", false},
        {"http://a.example/", "http:///no-host", false},
    };
    for (const RedirectCase& c : cases)
        EXPECT_EQ(
            HttpClient::mayFollowRedirect(QUrl(QString::fromLatin1(c.from)), QUrl(QString::fromLatin1(c.to))),
            c.follows)
            << c.from << " -> " << c.to;
}

TEST(HttpClient, TellsTheInternetFromTheLocalNetworkAndThisMachine)
{
    const QList<std::pair<const char*, HostScope>> cases = {
        {"http://127.0.0.1/", HostScope::thisMachine},
        {"http://127.255.255.254:8080/", HostScope::thisMachine},
        {"http://2130706433/", HostScope::thisMachine}, // 127.0.0.1 as one number
        {"http://0x7f.1/", HostScope::thisMachine},
        {"http://127.0.0.1./", HostScope::thisMachine},
        {"http://0.0.0.0:8080/", HostScope::thisMachine}, // reaches this machine on Linux
        {"http://0/", HostScope::thisMachine},
        {"http://localhost/", HostScope::thisMachine},
        {"http://LOCALHOST./", HostScope::thisMachine},
        {"http://api.localhost:3000/", HostScope::thisMachine},
        {"http://[::1]:631/", HostScope::thisMachine},
        {"http://[0:0:0:0:0:0:0:1]/", HostScope::thisMachine},
        {"http://[::]/", HostScope::thisMachine},
        {"http://[::ffff:127.0.0.1]/", HostScope::thisMachine},
        {"http://[::ffff:0.0.0.0]/", HostScope::thisMachine},
        {"http://10.0.0.1/", HostScope::localNetwork},
        {"http://10.255.255.255/", HostScope::localNetwork},
        {"http://172.16.0.1/", HostScope::localNetwork},
        {"http://172.31.255.255/", HostScope::localNetwork},
        {"http://192.168.1.1/", HostScope::localNetwork},
        {"http://169.254.169.254/latest/meta-data/", HostScope::localNetwork},
        {"http://100.64.0.1/", HostScope::localNetwork},
        {"http://100.127.255.255/", HostScope::localNetwork},
        {"http://[fc00::1]/", HostScope::localNetwork},
        {"http://[fd12:3456::1]/", HostScope::localNetwork},
        {"http://[fe80::1]/", HostScope::localNetwork},
        {"http://[fe80::1%25eth0]/", HostScope::localNetwork},
        {"http://[febf::1]/", HostScope::localNetwork},
        {"http://[::ffff:192.168.1.1]/", HostScope::localNetwork},
        {"http://[::ffff:a01:203]/", HostScope::localNetwork}, // 10.1.2.3
        {"https://example.com/", HostScope::internet},
        {"http://8.8.8.8/", HostScope::internet},
        {"http://11.0.0.1/", HostScope::internet},
        {"http://172.15.255.255/", HostScope::internet},
        {"http://172.32.0.1/", HostScope::internet},
        {"http://192.169.0.1/", HostScope::internet},
        {"http://169.253.1.1/", HostScope::internet},
        {"http://100.63.255.255/", HostScope::internet},
        {"http://100.128.0.1/", HostScope::internet},
        {"http://1.0.0.0/", HostScope::internet},
        {"http://[2001:db8::1]/", HostScope::internet},
        {"http://[fe00::1]/", HostScope::internet},
        {"http://[fec0::1]/", HostScope::localNetwork}, // the old site-local block
        {"http://[::ffff:8.8.8.8]/", HostScope::internet},
        {"http://localhost.example.com/", HostScope::internet},
        {"http://mylocalhost/", HostScope::internet},
    };
    for (const auto& [address, scope] : cases)
        EXPECT_EQ(HttpClient::scopeOf(QUrl(QString::fromLatin1(address))), scope) << address;
}

TEST(HttpClient, OnlyALocalAddressLeadsToALocalAddress)
{
    const RedirectCase cases[] = {
        // From outside: never into the local network or this machine.
        {"http://example.com/", "http://127.0.0.1/internal-admin", false},
        {"http://example.com/", "http://localhost:8080/", false},
        {"http://example.com/", "http://[::1]:631/", false},
        {"http://example.com/", "http://192.168.1.1/", false},
        {"http://example.com/", "https://10.0.0.5/", false},
        {"http://example.com/", "http://169.254.169.254/", false},
        {"http://example.com/", "http://[::ffff:127.0.0.1]/", false},
        {"http://8.8.8.8/", "http://0.0.0.0/", false},
        {"http://example.com/", "http://8.8.4.4/", true},
        // A bookmark in the local network may lead within it, never to this machine.
        {"http://192.168.1.1/", "http://192.168.1.1/login", true},
        {"http://192.168.1.1/", "http://10.0.0.2/", true},
        {"http://[fe80::1]/", "http://[fd00::1]/", true},
        {"http://192.168.1.1/", "http://127.0.0.1/", false},
        {"http://192.168.1.1/", "https://example.com/", true},
        // One on this machine may lead anywhere.
        {"http://127.0.0.1:8080/", "http://127.0.0.1:8080/login", true},
        {"http://localhost/", "http://[::1]/", true},
        {"http://127.0.0.1/", "http://192.168.1.1/", true},
    };
    // Every source here is plain http, so the rule against stepping down from https can't decide a
    // row. Both functions must therefore give the same answer, which shows that the redirect check
    // includes the scope check.
    for (const RedirectCase& c : cases) {
        const QUrl from(QString::fromLatin1(c.from)), to(QString::fromLatin1(c.to));
        EXPECT_EQ(HttpClient::mayReach(from, to), c.follows) << c.from << " -> " << c.to;
        EXPECT_EQ(HttpClient::mayFollowRedirect(from, to), c.follows) << c.from << " -> " << c.to;
    }
}

TEST(NetworkHttpClient, RefusesARedirectFromOutsideToThisMachine)
{
    // The server stands in for a proxy, so that an address outside can send the redirect.
    LocalHttpServer proxy;
    // A client asks an HTTP proxy for the whole address instead of the path alone, so the route's
    // key is the full address. No name lookup for news.example is needed.
    proxy.routes["http://news.example/story"] = {
        "302 Found", {{"Location", proxy.url("/admin").toEncoded()}}, ""};
    proxy.routes["/admin"] = {"200 OK", {}, "secret"};
    const QNetworkProxy before = QNetworkProxy::applicationProxy();
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", proxy.url("/").port()));
    // The application proxy belongs to the whole process. The guard puts the old one back however
    // the test is left, or later tests would send their requests to a server that is gone.
    const auto restore = qScopeGuard([before] { QNetworkProxy::setApplicationProxy(before); });

    NetworkHttpClient client(quickSession());
    EXPECT_EQ(std::get<HttpFailure>(send(client, get(QUrl("http://news.example/story")))),
              HttpFailure::other);
    HttpRequest head = get(QUrl("http://news.example/story"));
    head.stopAfterHead = true;
    EXPECT_EQ(std::get<HttpFailure>(send(client, head)), HttpFailure::other);
    // One request read for each of the two sends: a client that followed the redirect would have
    // asked a third time, for /admin.
    EXPECT_EQ(proxy.requests, 2);
    EXPECT_FALSE(proxy.lastRequest.contains("/admin"));
}

// Every way a transfer ends (an answer, the head alone, a body cut at its limit, a refused
// redirect, an error status, a server that goes quiet or hangs up, a cancel) ends it once: Qt warns
// "this method must only be called once" when a reply that has already failed is aborted.
TEST(NetworkHttpClient, EndsEveryTransferOnce)
{
    LocalServer server;
    LocalHttpServer raw;
    using Reply = LocalHttpServer::Reply;
    raw.routes[QStringLiteral("/stalls")] = Reply::stalling("200 OK", "<title>Half</title>");
    raw.routes[QStringLiteral("/silent")] = Reply::silence();
    raw.routes[QStringLiteral("/endless")] = Reply::endlessAfter("start");
    raw.routes[QStringLiteral("/gone")] = {"410 Gone", {}, QByteArray(200'000, 'g')};
    raw.routes[QStringLiteral("/missing-stalls")] = Reply::stalling("404 Not Found", "<title>Half</title>");
    HttpSession session = quickSession();
    // Several rows end by a time-out, so both limits are shortened to keep the table quick. The
    // total stays above the idle limit, which leaves room for either to end a transfer.
    session.idleTimeout = 300ms;
    session.resourceTimeout = 600ms;
    NetworkHttpClient client(session);

    struct Case {
        const char* name;
        QUrl url;
        QByteArray method;
        bool stopAfterHead;
        // -1 stands in the rows that set no cap.
        qint64 bodyLimit;
    };
    const Case cases[] = {
        {"whole page", server.url("/page"), "GET", false, -1},
        {"head of a page", server.url("/page"), "HEAD", true, -1},
        {"head of a missing page", server.url("/missing"), "HEAD", true, -1},
        {"GET head of a missing page", server.url("/missing"), "GET", true, -1},
        {"missing page", server.url("/missing"), "GET", false, 1000},
        {"head after a redirect", server.url("/moved"), "GET", true, -1},
        {"refused redirect", server.url("/to-file"), "GET", true, -1},
        {"body at its limit", server.url("/big"), "GET", false, 1000},
        {"gone with a long body", raw.url("/gone"), "GET", false, 1000},
        {"head of gone", raw.url("/gone"), "GET", true, -1},
        {"stalled body", raw.url("/stalls"), "GET", false, 100'000},
        {"head of a stalled body", raw.url("/stalls"), "GET", true, -1},
        {"missing, stalled body", raw.url("/missing-stalls"), "GET", false, 100'000},
        {"silent server", raw.url("/silent"), "GET", false, -1},
        {"endless body", raw.url("/endless"), "GET", false, -1},
        {"endless body capped", raw.url("/endless"), "GET", false, 10'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpRequest request = get(c.url);
        request.method = c.method;
        request.stopAfterHead = c.stopAfterHead;
        request.bodyLimit = c.bodyLimit;
        // Made anew for each row and before the request is sent, so a warning is caught from the
        // start and reported under the row that caused it.
        const CapturedMessages messages;
        send(client, request);
        EXPECT_TRUE(messages.containing(QStringLiteral("only be called once")).isEmpty())
            << messages.all().join(u'\n').toStdString();
    }
}

// Qt opens six connections to one host and holds further requests back; when one of those
// connections breaks off unanswered it fails the held requests with it. Those were never written:
// a closed connection they are not.
TEST(NetworkHttpClient, ARequestFailedBeforeItWasWrittenIsToldFromAClosedConnection)
{
    LocalHttpServer server;
    server.closesFirstAsks = true; // and answers a path asked again
    server.headWithoutBody = true;
    NetworkHttpClient client(quickSession());
    QList<Outcome<HttpResult>> results;
    for (int i = 0; i < 8; ++i) {
        HttpRequest head = get(server.url(QStringLiteral("/%1").arg(i)));
        head.method = "HEAD";
        // Started without waiting, so that all eight are open together; one after another they
        // would never fill the six connections.
        results.append(start(client.send(head, std::nullopt)));
    }
    ASSERT_TRUE(runUntil([&] {
        return std::all_of(results.cbegin(), results.cend(),
                           [](const auto& result) { return result.done(); });
    }));
    QList<HttpFailure> failures;
    for (qsizetype i = 0; i < results.size(); ++i) {
        const QString path = QStringLiteral("/%1").arg(i);
        SCOPED_TRACE(path.toStdString());
        if (const HttpFailure* failure = std::get_if<HttpFailure>(&*results[i])) {
            failures.append(*failure);
            ASSERT_TRUE(*failure == HttpFailure::closed || *failure == HttpFailure::unsent);
            // Told apart by whether the server read the request.
            EXPECT_EQ(*failure == HttpFailure::closed, server.askedPaths.contains(path));
        } else {
            EXPECT_EQ(std::get<HttpResponse>(*results[i]).status,
                      404); // Qt sent it again on a new connection
        }
    }
    // Without this the test could pass with one kind of failure, or none, and so show nothing
    // about telling them apart.
    EXPECT_TRUE(failures.contains(HttpFailure::closed) && failures.contains(HttpFailure::unsent))
        << failures.size() << " failures, " << server.requests << " requests read";
}

// The answers don't matter here, just the text of the request the server read. It is put in lower
// case first because header names may be written in either case.
TEST(NetworkHttpClient, AGetOrHeadSendsNoBodyLength)
{
    LocalHttpServer server;
    NetworkHttpClient client(quickSession());
    for (const QByteArray method : {"GET", "HEAD"}) {
        HttpRequest request = get(server.url(QStringLiteral("/")));
        request.method = method;
        send(client, request);
        EXPECT_FALSE(server.lastRequest.toLower().contains("content-length")) << method.constData();
    }
}
