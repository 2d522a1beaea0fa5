#include "platform/core/Settings.h"
#include "platform/testing/FakeClock.h"
#include "platform/testing/FakeIconImages.h"
#include "platform/testing/ScriptedHttpClient.h"
#include "services/FaviconLoader.h"
#include "support/AsyncTestSupport.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

HttpResult answer(QByteArray body, QByteArray contentType = "image/png", int status = 200)
{
    return ScriptedHttpClient::response(status, std::move(body), {{"Content-Type", std::move(contentType)}});
}

HttpResult imageAnswer(int width, int height = 0)
{
    return answer(FakeIconImages::image(width, height ? height : width));
}

HttpResult page(const QByteArray& html, const QString& finalUrl = QString())
{
    HttpResponse response = std::get<HttpResponse>(answer(html, "text/html; charset=utf-8"));
    response.finalUrl = QUrl(finalUrl);
    return response;
}

struct IconFixture {
    TempFolder temp;
    std::shared_ptr<ScriptedHttpClient> http = std::make_shared<ScriptedHttpClient>();
    std::shared_ptr<FakeIconImages> images = std::make_shared<FakeIconImages>();
    std::shared_ptr<Settings> settings = Settings::inMemory();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(QDateTime::currentDateTimeUtc());
    std::shared_ptr<FaviconLoader> loader;
    QMap<QString, HttpResult> site; // by address; anything else answers 404

    explicit IconFixture(const QString& subfolder = QStringLiteral("Tidewell/favicons"))
    {
        loader = std::make_shared<FaviconLoader>(
            FaviconLoader::Dependencies{http, images, settings, clock, temp.path() + u'/' + subfolder});
        http->script = [this](const HttpRequest& request) -> std::optional<HttpResult> {
            return site.value(request.url.toString(), ScriptedHttpClient::response(404));
        };
    }

    std::optional<QByteArray> icon(const QString& host)
    {
        std::optional<std::optional<QByteArray>> result = await(loader->icon(host));
        EXPECT_TRUE(result.has_value()) << host.toStdString();
        return result.value_or(std::nullopt);
    }

    void mark(const QString& host, qint64 secondsAgo)
    {
        QFile marker(loader->missFile(host));
        ASSERT_TRUE(marker.open(QIODevice::ReadWrite));
        marker.setFileTime(clock->now().addSecs(-secondsAgo), QFileDevice::FileModificationTime);
    }
};

const QFileDevice::Permissions ownerOnly =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;

} // namespace

TEST(FaviconLoader, ATouchIconIsRedrawnKeptAndAnsweredFromMemory)
{
    IconFixture f;
    f.site["https://example.com/apple-touch-icon.png"] = imageAnswer(180);
    EXPECT_EQ(f.icon("example.com"), QByteArray("PNG 180x180"));
    EXPECT_EQ(f.http->requestedUrls(), QList<QUrl>{QUrl("https://example.com/apple-touch-icon.png")});
    EXPECT_EQ(f.temp.read("Tidewell/favicons/example.com.png"), "PNG 180x180");
    // The names list the hosts of the library: the folder and its files are the owner's alone.
    EXPECT_EQ(QFile::permissions(f.temp.file("Tidewell/favicons")).toInt() & 0x0077, 0);
    EXPECT_EQ(QFile::permissions(f.loader->iconFile("example.com")), ownerOnly);

    // From memory: no disk, no network.
    QFile::remove(f.loader->iconFile("example.com"));
    EXPECT_EQ(f.icon("example.com"), QByteArray("PNG 180x180"));
    EXPECT_EQ(f.http->calls().size(), 1);
    EXPECT_EQ(f.images->prepared, 1);

    // A new process finds it on disk.
    IconFixture later;
    later.loader->folder();
    later.temp.write("Tidewell/favicons/example.com.png", "PNG 64x64");
    EXPECT_EQ(later.icon("example.com"), QByteArray("PNG 64x64"));
    EXPECT_TRUE(later.http->calls().isEmpty());
}

TEST(FaviconLoader, SimultaneousLookupsOfOneHostShareOneFetch)
{
    IconFixture f;
    f.site["https://example.com/apple-touch-icon.png"] = imageAnswer(64);
    Outcome<std::optional<QByteArray>> first = start(f.loader->icon("example.com"));
    Outcome<std::optional<QByteArray>> second = start(f.loader->icon("example.com"));
    ASSERT_TRUE(runUntil([&] { return first.done() && second.done(); }));
    EXPECT_EQ(*first, QByteArray("PNG 64x64"));
    EXPECT_EQ(*second, QByteArray("PNG 64x64"));
    EXPECT_EQ(f.http->calls().size(), 1);
}

TEST(FaviconLoader, AHostWithoutAnIconGetsAMarkerNamedSafely)
{
    IconFixture f; // every address answers 404
    EXPECT_EQ(f.icon("a.example:8080"), std::nullopt);
    EXPECT_EQ(f.http->requestedUrls(),
              (QList<QUrl>{QUrl("https://a.example:8080/apple-touch-icon.png"),
                           QUrl("https://a.example:8080/apple-touch-icon-precomposed.png"),
                           QUrl("https://a.example:8080/"), QUrl("https://a.example:8080/favicon.ico"),
                           // the home page's host, which is written without the port
                           QUrl("https://a.example/favicon.ico")}));
    EXPECT_EQ(f.temp.entries().size(), 1);
    EXPECT_TRUE(f.temp.exists("Tidewell/favicons/a.example_8080.miss2"));
    EXPECT_EQ(QFile::permissions(f.loader->missFile("a.example:8080")), ownerOnly);
    EXPECT_EQ(f.loader->iconFile("a.example:8080"), f.temp.path() + "/Tidewell/favicons/a.example_8080.png");
    const QDateTime marked = QFileInfo(f.loader->missFile("a.example:8080")).lastModified().toUTC();
    EXPECT_LE(std::abs(marked.secsTo(f.clock->now())), 1);

    // Failed for the rest of the process: no second request.
    EXPECT_EQ(f.icon("a.example:8080"), std::nullopt);
    EXPECT_EQ(f.http->calls().size(), 5);
}

TEST(FaviconLoader, AMissMarkerHoldsForAWeek)
{
    IconFixture f;
    f.site["https://young.com/apple-touch-icon.png"] = imageAnswer(64);
    f.site["https://old.com/apple-touch-icon.png"] = imageAnswer(64);
    f.mark("young.com", 6 * 86400);
    f.mark("old.com", 8 * 86400);
    EXPECT_EQ(f.icon("young.com"), std::nullopt);
    EXPECT_TRUE(f.http->calls().isEmpty());
    EXPECT_EQ(f.icon("old.com"), QByteArray("PNG 64x64"));
    EXPECT_EQ(f.http->calls().size(), 1);
    EXPECT_TRUE(QFileInfo::exists(f.loader->missFile("old.com"))); // left in place; the icon file wins

    // The young marker put the host among the failed ones: ageing does not bring it back.
    f.clock->advance(2LL * 86400 * 1000);
    EXPECT_EQ(f.icon("young.com"), std::nullopt);
    EXPECT_TRUE(f.http->requestedUrls().count(QUrl("https://young.com/apple-touch-icon.png")) == 0);
}

TEST(FaviconLoader, SwitchedOffItStillAnswersFromDiskButFetchesNothing)
{
    IconFixture f;
    f.settings->setBoolean(FaviconLoader::enabledKey, false);
    f.loader->folder();
    f.temp.write("Tidewell/favicons/cached.com.png", "PNG 32x32");
    f.site["https://new.com/apple-touch-icon.png"] = imageAnswer(64);
    EXPECT_EQ(f.icon("cached.com"), QByteArray("PNG 32x32"));
    EXPECT_EQ(f.icon("new.com"), std::nullopt);
    EXPECT_TRUE(f.http->calls().isEmpty());

    f.settings->setString(FaviconLoader::enabledKey, "yes"); // not a Boolean: on
    EXPECT_EQ(f.icon("new.com"), QByteArray("PNG 64x64"));
}

TEST(FaviconLoader, ANarrowTouchIconIsRefusedButTheSameFileDeclaredInThePageIsTaken)
{
    IconFixture f;
    f.site["https://example.com/apple-touch-icon.png"] = imageAnswer(20);
    f.site["https://example.com/"] = page(R"(<link rel="icon" href="/apple-touch-icon.png">)");
    EXPECT_EQ(f.icon("example.com"), QByteArray("PNG 20x20"));
    EXPECT_EQ(f.http->requestedUrls().count(QUrl("https://example.com/apple-touch-icon.png")), 2);
}

TEST(FaviconLoader, DownloadsMustLookLikeImages)
{
    struct Case {
        const char* name;
        HttpResult favicon;
        bool accepted;
    };
    const QList<Case> cases = {
        {"image", imageAnswer(16), true},
        {"html answer", answer(FakeIconImages::image(16, 16), "text/html; charset=utf-8"), false},
        {"HTML in capitals passes the case-sensitive test",
         answer(FakeIconImages::image(16, 16), "TEXT/HTML"), true},
        {"exactly 100 bytes", answer(FakeIconImages::image(16, 16, 100)), false},
        {"101 bytes", answer(FakeIconImages::image(16, 16, 101)), true},
        {"status 203", answer(FakeIconImages::image(16, 16), "image/png", 203), false},
        {"too big", answer(FakeIconImages::image(16, 16, 2'000'000)), false},
        {"not an image", answer(QByteArray(300, 'z')), false},
        {"14 wide", imageAnswer(14), false},
        {"time-out", HttpFailure::timeout, false},
    };
    for (const Case& c : cases) {
        IconFixture f;
        f.site["https://example.com/favicon.ico"] = c.favicon;
        EXPECT_EQ(f.icon("example.com").has_value(), c.accepted) << c.name;
    }
}

TEST(FaviconLoader, DeclaredIconsComeBestFirstAndOnlyFiveCandidatesAreTried)
{
    const QString html = QStringLiteral(R"(
        <link rel="icon" href="/plain.png">
        <link rel="icon" sizes="16x16 32x32" href="/sixteen.png">
        <LINK REL="apple-touch-icon" HREF="https://cdn.example.com/touch.png">
        <link rel="icon" type="image/svg+xml" href="/vector">
        <link rel="shortcut icon" sizes="any" href="/any.ico">
        <link rel="icon" href="/plain.png">
        <link rel="icon" data-href="/first.png" href="/second.png?a=1&amp;b=2">
        <link rel="stylesheet" href="/style.css">)");
    const QList<QUrl> links = FaviconLoader::iconLinks(html, QUrl("https://example.com/dir/"));
    EXPECT_EQ(links,
              (QList<QUrl>{QUrl("https://cdn.example.com/touch.png"), QUrl("https://example.com/vector"),
                           QUrl("https://example.com/plain.png"), QUrl("https://example.com/any.ico"),
                           QUrl("https://example.com/first.png"), QUrl("https://example.com/sixteen.png")}));

    IconFixture f; // all of them answer 404
    f.site["https://example.com/"] = page(html.toUtf8());
    EXPECT_EQ(f.icon("example.com"), std::nullopt);
    const QList<QUrl> requested = f.http->requestedUrls();
    EXPECT_EQ(requested.size(), 2 + 1 + 5);
    EXPECT_FALSE(requested.contains(QUrl("https://example.com/favicon.ico")));
}

TEST(FaviconLoader, AHomePageThatMovesAddsTheNewHostsFavicon)
{
    IconFixture f;
    f.site["https://example.com/"] = page("<html></html>", "https://www.example.com/");
    f.site["https://www.example.com/favicon.ico"] = imageAnswer(32);
    EXPECT_EQ(f.icon("example.com"), QByteArray("PNG 32x32"));
    EXPECT_EQ(f.http->requestedUrls().last(), QUrl("https://www.example.com/favicon.ico"));
}

TEST(FaviconLoader, AtMostSixFetchesRunAndTheRestWaitInTurn)
{
    IconFixture f;
    f.http->script = {}; // every request is held
    QList<Outcome<std::optional<QByteArray>>> lookups;
    for (int i = 0; i < 9; ++i)
        lookups.append(start(f.loader->icon(QStringLiteral("site%1.com").arg(i))));
    EXPECT_EQ(f.http->calls().size(), 6);

    // Site 2 finds its icon: the oldest waiter (site 6) starts, then the next.
    f.http->answer(2, imageAnswer(64));
    ASSERT_TRUE(runUntil([&] { return lookups[2].done(); }));
    EXPECT_EQ(f.http->calls().size(), 7);
    EXPECT_EQ(f.http->calls().last().request.url, QUrl("https://site6.com/apple-touch-icon.png"));
    f.http->answer(0, imageAnswer(64));
    ASSERT_TRUE(runUntil([&] { return lookups[0].done(); }));
    EXPECT_EQ(f.http->calls().last().request.url, QUrl("https://site7.com/apple-touch-icon.png"));
    EXPECT_EQ(f.http->mostOpen(), 6);

    // Let everything end.
    f.http->script = [](const HttpRequest&) { return std::optional<HttpResult>(HttpFailure::other); };
    for (qsizetype i = 0; i < f.http->calls().size(); ++i)
        if (f.http->calls()[i].isOpen())
            f.http->answer(i, HttpFailure::other);
    ASSERT_TRUE(runUntil([&] {
        return std::all_of(lookups.cbegin(), lookups.cend(), [](const auto& l) { return l.done(); });
    }));
}

TEST(FaviconLoader, ClearingForgetsFailuresAndRemovesOnlyTheIconFolder)
{
    IconFixture f;
    EXPECT_EQ(f.icon("example.com"), std::nullopt);
    const qsizetype requests = f.http->calls().size();
    f.loader->clearCache();
    EXPECT_FALSE(QFileInfo::exists(f.temp.path() + "/Tidewell/favicons"));
    f.site["https://example.com/apple-touch-icon.png"] = imageAnswer(64);
    EXPECT_EQ(f.icon("example.com"), QByteArray("PNG 64x64"));
    EXPECT_GT(f.http->calls().size(), requests);

    // A folder that is not plainly the icon cache is never deleted.
    IconFixture elsewhere(QStringLiteral("Documents"));
    elsewhere.loader->folder();
    elsewhere.temp.write("Documents/keep.txt", "mine");
    elsewhere.loader->clearCache();
    EXPECT_TRUE(elsewhere.temp.exists("Documents/keep.txt"));
}

TEST(FaviconLoader, IconsOnLocalAddressesAreFetchedOnlyForALocalSite)
{
    const QByteArray localIcons = R"(
        <link rel="icon" sizes="96x96" href="http://127.0.0.1:8081/icon.png">
        <link rel="icon" sizes="64x64" href="http://192.168.1.1/router.png">
        <link rel="apple-touch-icon" href="http://[::1]:631/cups.png">
        <link rel="icon" sizes="48x48" href="http://localhost/x.png">
        <link rel="icon" sizes="40x40" href="https://169.254.169.254/latest.png">)";
    const QList<QUrl> local = {QUrl("http://127.0.0.1:8081/icon.png"), QUrl("http://192.168.1.1/router.png"),
                               QUrl("http://[::1]:631/cups.png"), QUrl("http://localhost/x.png"),
                               QUrl("https://169.254.169.254/latest.png")};
    {
        IconFixture f; // a site on the internet declares icons on local addresses
        f.site["https://example.com/"] = page(localIcons);
        for (const QUrl& icon : local)
            f.site[icon.toString()] = imageAnswer(64);
        f.site["https://example.com/favicon.ico"] = imageAnswer(32);
        EXPECT_EQ(f.icon("example.com"), QByteArray("PNG 32x32"));
        for (const QUrl& icon : local)
            EXPECT_FALSE(f.http->requestedUrls().contains(icon)) << icon.toString().toStdString();
    }
    {
        IconFixture f; // its home page moves into the local network
        f.site["https://example.org/"] =
            ScriptedHttpClient::response(302, {}, {{"Location", "https://10.0.0.1/"}});
        f.site["https://10.0.0.1/"] = page(R"(<link rel="icon" href="https://10.0.0.1/icon.png">)");
        f.site["https://10.0.0.1/icon.png"] = imageAnswer(64);
        EXPECT_EQ(f.icon("example.org"), std::nullopt);
        for (const QUrl& requested : f.http->requestedUrls())
            EXPECT_EQ(requested.host(), "example.org") << requested.toString().toStdString();
    }
    {
        IconFixture f; // a router's own page may point within the local network, not to this machine
        f.site["https://192.168.1.1/"] = page(R"(
            <link rel="icon" sizes="96x96" href="http://127.0.0.1:8081/icon.png">
            <link rel="icon" sizes="64x64" href="https://192.168.1.2:8443/icon.png">)");
        f.site["http://127.0.0.1:8081/icon.png"] = imageAnswer(96);
        f.site["https://192.168.1.2:8443/icon.png"] = imageAnswer(64);
        EXPECT_EQ(f.icon("192.168.1.1"), QByteArray("PNG 64x64"));
        EXPECT_FALSE(f.http->requestedUrls().contains(QUrl("http://127.0.0.1:8081/icon.png")));
    }
}
