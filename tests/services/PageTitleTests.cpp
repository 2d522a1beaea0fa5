/*
 * Checks how a page's title is obtained, from plain string parsing up to real HTTP traffic. The
 * parse and decode tests call those steps directly on literals. The PageFetch fixture runs whole
 * fetches against a local server, while the PageTitleRequest tests put a scripted client in its
 * place, so that they can inspect the requests and use outside addresses without a network.
 * Fetches are coroutines, so the tests block on QCoro::waitFor, and an empty optional is the
 * expected answer wherever no title can be had.
 */
#include "platform/core/NetworkHttpClient.h"
#include "platform/testing/ScriptedHttpClient.h"
#include "services/PageTitle.h"
#include "support/LocalHttpServer.h"

#include <QCoroTask>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(PageTitle, ParsesTheFirstTitleElement)
{
    struct Case {
        const char* html;
        std::optional<QString> title;
    };
    // Entities are decoded in a single pass: "&amp;lt;" becomes "&lt;" and not "<". The capital
    // &AMP; and the numeric &#169; stay as written. Literal blanks alone give no title, yet
    // "&nbsp;" gives one space, so blanks have to be trimmed before entities are decoded. Markup
    // inside the element is kept as text.
    const Case cases[] = {
        {"<html><head><title>Plain</title>", "Plain"},
        {"<HTML><TITLE>Capitals</TITLE>", "Capitals"},
        {"<title lang=\"en\">With attributes</title>", "With attributes"},
        {"<title>\n  Split\t\tover \n  lines\n</title>", "Split over lines"},
        {"<title>a\u00A0\u2003b</title>", "a b"},
        {"<title>&amp;lt; &lt;b&gt; &quot;q&quot; &#39;s&#x27; &AMP; &#169;</title>",
         "&lt; <b> \"q\" 's' &AMP; &#169;"},
        {"<title>&nbsp;</title>", " "},
        {"<title><b>bold</b></title>", "<b>bold</b>"},
        {"<title>first</title><title>second</title>", "first"},
        {"no title here", std::nullopt},
        {"<title no end", std::nullopt},
        {"<title>never closed", std::nullopt},
        {"<title>  \n </title>", std::nullopt},
        {"<title></title>", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PageTitle::parse(QString::fromUtf8(c.html)), c.title) << c.html;

    const QString long250 = QString(250, u'x');
    // Longer titles are cut and not refused: 250 characters come back as the first 200.
    EXPECT_EQ(PageTitle::parse("<title>" + long250 + "</title>"), QString(200, u'x'));
    // Characters, not UTF-16 units: 201 flags are 402 code points.
    QString flags;
    for (int i = 0; i < 201; ++i)
        flags += QString::fromUtf8("\U0001F1E9\U0001F1EA");
    // A flag is two code points of two UTF-16 units each, so the expected 800 units are 200 whole
    // flags. A cut at 200 code points would leave 400 units, and a cut at 200 units only 50 flags.
    EXPECT_EQ(PageTitle::parse("<title>" + flags + "</title>")->size(), 200 * 4);
}

TEST(PageTitle, DecodesUTF8ElseLatin1WithinTheFirst200000Bytes)
{
    EXPECT_EQ(PageTitle::decode("Caf\xc3\xa9"), QString::fromUtf8("Caf\u00e9"));
    // A lone 0xE9 starts a UTF-8 sequence that never finishes, so the whole text is read as
    // Latin-1, where that byte is the same letter.
    EXPECT_EQ(PageTitle::decode("Caf\xe9"), QString::fromUtf8("Caf\u00e9"));
    // A UTF-8 page cut inside a character at byte 200,000 reads as Latin-1.
    QByteArray cut = QByteArray(199'999, 'a') + "\xc3\xa9";
    // The input is 200,001 bytes and the limit drops the last one. The 0xC3 left at the end is
    // incomplete UTF-8, and Latin-1 then gives one character for each of the 200,000 bytes.
    EXPECT_EQ(PageTitle::decode(cut).size(), 200'000);
    EXPECT_EQ(PageTitle::decode(cut).back(), QChar(0xc3));
}

class PageFetch : public ::testing::Test {
protected:
    LocalHttpServer server;

    std::optional<QString> fetch(const QString& path)
    {
        return QCoro::waitFor(PageTitle::fetch(server.url(path)));
    }
};

TEST_F(PageFetch, TakesTitlesFromPagesOfEveryKindAndStatus)
{
    server.routes["/caps"] = {"200 OK", {}, "<HTML><HEAD><TITLE>Big Letters</TITLE></HEAD>"};
    server.routes["/split"] = {"200 OK", {}, "<title>\n   One\n   Two\n</title>"};
    server.routes["/latin1"] = {"200 OK", {}, "<title>Caf\xe9 cr\xe8me</title>"};
    server.routes["/missing"] = {"404 Not Found", {}, "<title>Not Found</title>"};
    // The title begins 250,000 bytes in, past the part that is read, so a well-formed element
    // still gives nothing.
    server.routes["/late"] = {
        "200 OK", {}, QByteArray(250'000, ' ') + "<title>Too late</title>" + QByteArray(50'000, ' ')};

    EXPECT_EQ(fetch("/caps"), "Big Letters");
    EXPECT_EQ(fetch("/split"), "One Two");
    EXPECT_EQ(fetch("/latin1"), QString::fromUtf8("Caf\u00e9 cr\u00e8me"));
    EXPECT_EQ(fetch("/missing"), "Not Found");
    EXPECT_EQ(fetch("/late"), std::nullopt);
    EXPECT_TRUE(server.lastRequest.contains("Accept: text/html"));
}

TEST_F(PageFetch, StopsReadingAPageThatNeverEnds)
{
    // The body has no end, so getting an answer at all shows that the fetch stops by itself and
    // parses what it has read.
    LocalHttpServer::Reply endless{"200 OK", {}, "<title>Stream</title>"};
    endless.endless = true;
    server.routes["/endless"] = endless;
    EXPECT_EQ(fetch("/endless"), "Stream");
}

TEST_F(PageFetch, RefusesOtherSchemesAndRedirectsToThem)
{
    server.routes["/page"] = {"200 OK", {}, "<title>Page</title>"};
    server.routes["/to-page"] = {"302 Found", {{"Location", server.url("/page").toEncoded()}}, ""};
    // This redirect carries a title of its own: a refused redirect must give nothing, and not fall
    // back to the body that came with it.
    server.routes["/to-file"] = {
        "302 Found", {{"Location", "file:///etc/hostname"}}, "<title>Redirect</title>"};
    server.routes["/to-data"] = {"301 Moved", {{"Location", "data:text/html,<title>Data</title>"}}, ""};

    EXPECT_EQ(fetch("/to-page"), "Page");
    EXPECT_EQ(fetch("/to-file"), std::nullopt);
    EXPECT_EQ(fetch("/to-data"), std::nullopt);
    for (const char* address :
         {"file:///etc/hostname", "data:text/html,<title>x</title>", "qrc:/x", "ftp://127.0.0.1/"})
        EXPECT_EQ(QCoro::waitFor(PageTitle::fetch(QUrl(QString::fromLatin1(address)))), std::nullopt)
            << address;
}

TEST_F(PageFetch, AServerThatGoesQuietEndsInNothingAfterTheTimeOut)
{
    EXPECT_EQ(PageTitle::session().idleTimeout, 8s);
    // A copy, so the shorter time-out below does not reach the session that ordinary fetches use.
    HttpSession quick = PageTitle::session();
    quick.idleTimeout = 300ms; // the fetch waits 8 s; the rule is the same
    const auto fetchQuickly = [&](const QString& path) {
        return QCoro::waitFor(
            PageTitle::fetchWith(std::make_shared<NetworkHttpClient>(quick), server.url(path)));
    };

    LocalHttpServer::Reply silent;
    silent.silent = true;
    server.routes["/silent"] = silent;
    EXPECT_EQ(fetchQuickly("/silent"), std::nullopt);

    // A page cut off midway is no page, even when its title came through.
    LocalHttpServer::Reply stalled{"200 OK", {}, "<title>Half</title>"};
    stalled.stalls = true;
    server.routes["/stalled"] = stalled;
    EXPECT_EQ(fetchQuickly("/stalled"), std::nullopt);

    // A refused connection fails at once.
    EXPECT_EQ(QCoro::waitFor(PageTitle::fetch(QUrl("http://127.0.0.1:1/"))), std::nullopt);
}

TEST(PageTitleRequest, AsksForHTMLReadsAtMost200000BytesAndIgnoresTheStatus)
{
    auto client = std::make_shared<ScriptedHttpClient>();
    client->script = [](const HttpRequest& request) -> std::optional<HttpResult> {
        if (request.url.path() == u"/down")
            return HttpFailure::offline;
        // The title starts right after 200,000 blanks, at the first byte beyond the limit.
        if (request.url.path() == u"/late")
            return ScriptedHttpClient::response(200, QByteArray(200'000, ' ') + "<title>Late</title>");
        return ScriptedHttpClient::response(500, "<title>Server Error</title>");
    };
    const auto fetch = [&](const char* address) {
        return QCoro::waitFor(PageTitle::fetchWith(client, QUrl(QString::fromLatin1(address))));
    };

    EXPECT_EQ(fetch("https://example.com/error"), "Server Error");
    EXPECT_EQ(fetch("https://example.com/late"), std::nullopt);
    EXPECT_EQ(fetch("https://example.com/down"), std::nullopt);
    EXPECT_EQ(fetch("file:///etc/hostname"), std::nullopt);
    // The file: address is among the four calls, so it does reach the client before coming to
    // nothing. The assertion also guards front() below, which is the request for /error.
    ASSERT_EQ(client->calls().size(), 4);
    const HttpRequest& request = client->calls().front().request;
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.bodyLimit, 200'000);
    EXPECT_TRUE(request.headers.contains(std::pair<QByteArray, QByteArray>("Accept", "text/html")));
}

TEST(PageTitleRequest, ARedirectFromOutsideIntoTheLocalNetworkIsNotFollowed)
{
    auto client = std::make_shared<ScriptedHttpClient>();
    client->script = [](const HttpRequest& request) -> std::optional<HttpResult> {
        if (request.url.host() == u"192.168.0.10")
            return ScriptedHttpClient::response(200, "<title>Router</title>");
        return ScriptedHttpClient::response(302, {}, {{"Location", "https://192.168.0.10/"}});
    };
    EXPECT_EQ(QCoro::waitFor(PageTitle::fetchWith(client, QUrl("https://example.com/go"))), std::nullopt);
    // The empty title alone would not show that the local host was left alone; the list of
    // requested addresses does.
    EXPECT_EQ(client->requestedUrls(), QList<QUrl>{QUrl("https://example.com/go")});
    // Within the local network the same redirect is followed.
    EXPECT_EQ(QCoro::waitFor(PageTitle::fetchWith(client, QUrl("https://192.168.0.9/"))), "Router");
}
