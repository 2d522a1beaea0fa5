#include "platform/core/AppVersion.h"
#include "platform/core/Settings.h"
#include "platform/testing/ScriptedHttpClient.h"
#include "services/Feedback.h"
#include "support/AsyncTestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include <gtest/gtest.h>

using Feedback::Kind;
using Feedback::Report;
using Feedback::SendError;

namespace {

const QString macMeta = QStringLiteral("Tidewell 1.2 (34), macOS 26.0.1");

FeedbackConfig config()
{
    return FeedbackConfig::fromJson(
        R"({"baseAddress": "https://feedback.example.org", "token": "header.payload.signature", "supportAddress": "help@example.org"})");
}

QByteArray headerOf(const HttpRequest& request, const QByteArray& name)
{
    for (const auto& [key, value] : request.headers)
        if (key == name)
            return value;
    return {};
}

} // namespace

TEST(Feedback, TheBodyIsCompactSortedAndTrimmed)
{
    const Report report{Kind::bug, QStringLiteral("  Hello \"world\" / \u00E9t\u00E9\n "),
                        QStringLiteral(" me@example.org \n")};
    EXPECT_EQ(Feedback::body(report, macMeta, "DEVICE-1"),
              QByteArray(R"({"app":"tidewell","device":"DEVICE-1","email":"me@example.org","kind":"bug",)"
                         R"("message":"Hello \"world\" / )") +
                  QStringLiteral("\u00E9t\u00E9").toUtf8() +
                  R"(","meta":"Tidewell 1.2 (34), macOS 26.0.1","page":"mac-app"})");

    const Report noAddress{Kind::praise, QStringLiteral("Nice"), QStringLiteral("   ")};
    EXPECT_TRUE(noAddress.canSend());
    EXPECT_EQ(
        Feedback::body(noAddress, macMeta, "D"),
        R"({"app":"tidewell","device":"D","kind":"praise","message":"Nice","meta":"Tidewell 1.2 (34), macOS 26.0.1","page":"mac-app"})");
}

TEST(Feedback, LongMessagesAreCutToFourThousandCharactersButMailedWhole)
{
    // "e" + a combining accent is one character of two code units.
    const QString character = QStringLiteral("e\u0301");
    const QString message = QStringLiteral("  ") + character.repeated(5000) + QStringLiteral("\n");
    const Report report{Kind::general, message, QString()};
    const QJsonObject sent = QJsonDocument::fromJson(Feedback::body(report, macMeta, "D")).object();
    EXPECT_EQ(sent.value(u"message").toString(), character.repeated(4000));

    const std::optional<QUrl> mail = Feedback::mailURL(report, macMeta, "help@example.org");
    ASSERT_TRUE(mail.has_value());
    const QUrlQuery query(*mail);
    EXPECT_EQ(query.queryItemValue("body", QUrl::FullyDecoded),
              character.repeated(5000) + "\n\n--\n" + macMeta);
}

TEST(Feedback, WhatCanBeSent)
{
    EXPECT_FALSE((Report{Kind::bug, QStringLiteral(" \n\t "), QString()}.canSend()));
    const QList<std::pair<QString, bool>> addresses = {
        {"a@b.co", true},      {"first.last+tag@mail.example.org", true},
        {"a@b", false},        {"a@b.c", false},
        {"a@b.12", false},     {"a b@c.org", false},
        {"a@@b.org", false},   {"@b.org", false},
        {"  a@b.org  ", true},
    };
    for (const auto& [address, valid] : addresses)
        EXPECT_EQ((Report{Kind::bug, "text", address}.canSend()), valid) << address.toStdString();
}

TEST(Feedback, TheRequestCarriesTheTokenOnlyInItsHeaders)
{
    const HttpRequest request = Feedback::request(Report{Kind::feature, "Idea", ""}, macMeta, "D", config());
    EXPECT_EQ(request.url, QUrl("https://feedback.example.org/rest/v1/rpc/send"));
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.timeout, std::chrono::seconds(20));
    EXPECT_EQ(headerOf(request, "Content-Type"), "application/json");
    EXPECT_EQ(headerOf(request, "apikey"), "header.payload.signature");
    EXPECT_EQ(headerOf(request, "Authorization"), "Bearer header.payload.signature");
    EXPECT_EQ(headerOf(request, "Content-Profile"), "feedback");
    EXPECT_FALSE(request.body.contains("header.payload.signature"));
}

TEST(Feedback, Answers)
{
    struct Case {
        int status;
        QByteArray body;
        Feedback::Outcome expected;
    };
    const QList<Case> cases = {
        {201, R"({"ok": true, "id": 42})", qint64(42)},
        {200, R"({"ok": true, "id": 7, "extra": [1]})", qint64(7)},
        {200, R"({"ok": false, "error": "too many reports today"})",
         SendError::rejected("too many reports today")},
        {200, R"({"ok": true})", SendError::rejected("no answer")},
        {200, R"({"ok": false})", SendError::rejected("no answer")},
        {200, R"({"ok": "yes", "id": 1})", SendError::rejected("no answer")},
        {200, R"({"ok": true, "id": 1.5})", SendError::rejected("no answer")},
        {200, R"({"ok": true, "id": "1"})", SendError::rejected("no answer")},
        {200, R"({"ok": false, "error": 3})", SendError::rejected("no answer")},
        {200, "not json", SendError::rejected("no answer")},
        {200, "[1]", SendError::rejected("no answer")},
        {500, R"({"ok": true, "id": 1})", SendError::server(500)},
        {302, "", SendError::server(302)},
        {0, "", SendError::server(0)},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Feedback::parse(c.status, c.body) == c.expected)
            << c.status << " " << c.body.toStdString();
}

TEST(Feedback, ErrorTexts)
{
    EXPECT_EQ(SendError::rejected("too many reports today").description(),
              "You've sent a lot today. Please try again tomorrow, or email us.");
    EXPECT_EQ(SendError::rejected("no answer").description(),
              "It wasn't saved (no answer). Please email it to us instead.");
    EXPECT_EQ(SendError::server(503).description(),
              "Our server had a problem (503). Please try again, or email us.");
    EXPECT_EQ(SendError::offline().description(),
              "Couldn't reach our server. Check your connection, or send it by email instead.");
    EXPECT_EQ(SendError::notSetUp().description(),
              "Sending isn't set up in this build. Please email it to us instead.");
}

TEST(Feedback, TheMailLinkGoesToSupportWithoutTheSendersAddress)
{
    const Report report{Kind::bug, QStringLiteral(" It broke & stayed broken? 100%\n"),
                        QStringLiteral("me@example.org")};
    const std::optional<QUrl> mail = Feedback::mailURL(report, macMeta, "help@example.org");
    ASSERT_TRUE(mail.has_value());
    EXPECT_EQ(mail->scheme(), "mailto");
    EXPECT_EQ(mail->path(), "help@example.org");
    const QUrlQuery query(*mail);
    EXPECT_EQ(query.queryItems(QUrl::FullyDecoded).size(), 2);
    EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded), "Tidewell feedback: Problem");
    EXPECT_EQ(query.queryItemValue("body", QUrl::FullyDecoded),
              "It broke & stayed broken? 100%\n\n--\n" + macMeta);
    EXPECT_FALSE(mail->toString().contains("me@example.org"));
    EXPECT_FALSE(Feedback::mailURL(report, macMeta, QString()).has_value());
}

TEST(Feedback, KindsMetaAndDevice)
{
    QStringList labels;
    for (Kind kind : Feedback::allKinds())
        labels.append(Feedback::rawValue(kind) + "=" + Feedback::label(kind));
    EXPECT_EQ(labels, (QStringList{"bug=Problem", "feature=Idea", "praise=Praise", "general=Other"}));

    EXPECT_EQ(Feedback::meta("1.2", "34", "macOS", "26.0.1"), macMeta);
    EXPECT_EQ(Feedback::meta("", "", "Linux", "6.1.0"), "Tidewell ? (?), Linux 6.1.0");
    // The running program names its own version and build, never "?".
    EXPECT_TRUE(Feedback::meta().startsWith(
        QStringLiteral("Tidewell %1 (%2), Linux ")
            .arg(QString::fromLatin1(AppVersion::version), QString::fromLatin1(AppVersion::build))));

    auto settings = Settings::inMemory();
    const QString first = Feedback::deviceID(*settings);
    EXPECT_EQ(first.size(), 36);
    EXPECT_EQ(first, first.toUpper());
    EXPECT_EQ(Feedback::deviceID(*settings), first);
    settings->setString(Feedback::deviceIDKey, "");
    EXPECT_EQ(Feedback::deviceID(*settings), "");
}

TEST(Feedback, SendingReachesOnlyAnHttpsServiceWithAToken)
{
    const Report report{Kind::bug, "It broke", ""};
    auto settings = Settings::inMemory();
    auto http = std::make_shared<ScriptedHttpClient>();
    http->script = [](const HttpRequest&) {
        return std::optional<HttpResult>(ScriptedHttpClient::response(201, R"({"ok": true, "id": 42})"));
    };
    EXPECT_TRUE(await(Feedback::send(report, settings, config(), http)) == Feedback::Outcome(qint64(42)));
    ASSERT_EQ(http->calls().size(), 1);
    EXPECT_TRUE(http->calls()[0].request.body.contains(Feedback::deviceID(*settings).toUtf8()));

    FeedbackConfig noToken = config();
    noToken.token.clear();
    FeedbackConfig plainHttp = config();
    plainHttp.baseAddress = "http://feedback.example.org";
    // A build without a service to send to says so: the connection is not to blame.
    for (const FeedbackConfig& refused : {noToken, plainHttp, FeedbackConfig()})
        EXPECT_TRUE(await(Feedback::send(report, settings, refused, http)) ==
                    Feedback::Outcome(SendError::notSetUp()));
    EXPECT_EQ(http->calls().size(), 1); // nothing was contacted

    // A real transport failure is the offline case.
    for (const HttpFailure failure :
         {HttpFailure::nameResolution, HttpFailure::timeout, HttpFailure::offline}) {
        http->script = [failure](const HttpRequest&) { return std::optional<HttpResult>(failure); };
        EXPECT_TRUE(await(Feedback::send(report, settings, config(), http)) ==
                    Feedback::Outcome(SendError::offline()));
    }
}

TEST(FeedbackConfig, ReadsItsFileAndAcceptsOnlyHttps)
{
    const FeedbackConfig empty = FeedbackConfig::fromJson("not json");
    EXPECT_TRUE(empty.baseAddress.isEmpty());
    EXPECT_TRUE(empty.token.isEmpty());
    EXPECT_FALSE(empty.supportAddress.isEmpty()); // the e-mail fallback remains
    EXPECT_FALSE(empty.canReachService());

    FeedbackConfig c = config();
    c.baseAddress = "https://feedback.example.org/";
    EXPECT_EQ(c.endpoint(), QUrl("https://feedback.example.org/rest/v1/rpc/send"));
    EXPECT_TRUE(c.canReachService());
    c.baseAddress = "ftp://feedback.example.org";
    EXPECT_TRUE(c.endpoint().isEmpty());
}
