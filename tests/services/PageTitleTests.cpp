#include "platform/core/HttpGet.h"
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
    const Case cases[] = {
        {"<html><head><title>Plain</title>", "Plain"},
        {"<HTML><TITLE>Capitals</TITLE>", "Capitals"},
        {"<title lang=\"en\">With attributes</title>", "With attributes"},
        {"<title>\n  Split\t\tover \n  lines\n</title>", "Split over lines"},
        {"<title>a\u00A0\u2003b</title>", "a b"},
        {"<title>&amp;lt; &lt;b&gt; &quot;q&quot; &#39;s&#x27; &AMP; &#169;</title>", "&lt; <b> \"q\" 's' &AMP; &#169;"},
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
    EXPECT_EQ(PageTitle::parse("<title>" + long250 + "</title>"), QString(200, u'x'));
    // Characters, not UTF-16 units: 201 flags are 402 code points.
    QString flags;
    for (int i = 0; i < 201; ++i)
        flags += QString::fromUtf8("\U0001F1E9\U0001F1EA");
    EXPECT_EQ(PageTitle::parse("<title>" + flags + "</title>")->size(), 200 * 4);
}

TEST(PageTitle, DecodesUTF8ElseLatin1WithinTheFirst200000Bytes)
{
    EXPECT_EQ(PageTitle::decode("Caf\xc3\xa9"), QString::fromUtf8("Caf\u00e9"));
    EXPECT_EQ(PageTitle::decode("Caf\xe9"), QString::fromUtf8("Caf\u00e9"));
    // A UTF-8 page cut inside a character at byte 200,000 reads as Latin-1.
    QByteArray cut = QByteArray(199'999, 'a') + "\xc3\xa9";
    EXPECT_EQ(PageTitle::decode(cut).size(), 200'000);
    EXPECT_EQ(PageTitle::decode(cut).back(), QChar(0xc3));
}

class PageFetch : public ::testing::Test {
protected:
    LocalHttpServer server;

    std::optional<QString> fetch(const QString& path) { return QCoro::waitFor(PageTitle::fetch(server.url(path))); }
};

TEST_F(PageFetch, TakesTitlesFromPagesOfEveryKindAndStatus)
{
    server.routes["/caps"] = {"200 OK", {}, "<HTML><HEAD><TITLE>Big Letters</TITLE></HEAD>"};
    server.routes["/split"] = {"200 OK", {}, "<title>\n   One\n   Two\n</title>"};
    server.routes["/latin1"] = {"200 OK", {}, "<title>Caf\xe9 cr\xe8me</title>"};
    server.routes["/missing"] = {"404 Not Found", {}, "<title>Not Found</title>"};
    server.routes["/late"] = {"200 OK", {}, QByteArray(250'000, ' ') + "<title>Too late</title>" + QByteArray(50'000, ' ')};

    EXPECT_EQ(fetch("/caps"), "Big Letters");
    EXPECT_EQ(fetch("/split"), "One Two");
    EXPECT_EQ(fetch("/latin1"), QString::fromUtf8("Caf\u00e9 cr\u00e8me"));
    EXPECT_EQ(fetch("/missing"), "Not Found");
    EXPECT_EQ(fetch("/late"), std::nullopt);
    EXPECT_TRUE(server.lastRequest.contains("Accept: text/html"));
}

TEST_F(PageFetch, StopsReadingAPageThatNeverEnds)
{
    LocalHttpServer::Reply endless{"200 OK", {}, "<title>Stream</title>"};
    endless.endless = true;
    server.routes["/endless"] = endless;
    EXPECT_EQ(fetch("/endless"), "Stream");
}

TEST_F(PageFetch, RefusesOtherSchemesAndRedirectsToThem)
{
    server.routes["/page"] = {"200 OK", {}, "<title>Page</title>"};
    server.routes["/to-page"] = {"302 Found", {{"Location", server.url("/page").toEncoded()}}, ""};
    server.routes["/to-file"] = {"302 Found", {{"Location", "file:///etc/hostname"}}, "<title>Redirect</title>"};
    server.routes["/to-data"] = {"301 Moved", {{"Location", "data:text/html,<title>Data</title>"}}, ""};

    EXPECT_EQ(fetch("/to-page"), "Page");
    EXPECT_EQ(fetch("/to-file"), std::nullopt);
    EXPECT_EQ(fetch("/to-data"), std::nullopt);
    for (const char* address : {"file:///etc/hostname", "data:text/html,<title>x</title>", "qrc:/x", "ftp://127.0.0.1/"})
        EXPECT_EQ(QCoro::waitFor(PageTitle::fetch(QUrl(QString::fromLatin1(address)))), std::nullopt) << address;
}

TEST_F(PageFetch, ASilentServerEndsInNothingAfterTheTimeOut)
{
    LocalHttpServer::Reply silent;
    silent.silent = true;
    server.routes["/silent"] = silent;
    HttpGet::Request request;
    request.url = server.url("/silent");
    request.timeout = 300ms; // the page-title fetch waits 8 s; the rule is the same
    request.maxBytes = 1000;
    EXPECT_EQ(QCoro::waitFor(HttpGet::fetch(request)), std::nullopt);

    // A refused connection fails at once.
    request.url = QUrl("http://127.0.0.1:1/");
    EXPECT_EQ(QCoro::waitFor(HttpGet::fetch(request)), std::nullopt);
}
