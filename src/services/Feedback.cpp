/*
 * Turns a person's report into one JSON POST and sorts the answer into a stored report's id or a
 * SendError with text for people. send() drives the rest: it checks the configuration, gathers the
 * meta line and device id, has request() wrap body(), waits for the client and hands status and
 * bytes to parse(). mailURL() is the separate way out by e-mail and needs neither network nor
 * token. The only state kept between reports is the device id in the settings.
 */
#include "services/Feedback.h"

#include "models/Text.h"
#include "platform/core/AppVersion.h"
#include "platform/core/Settings.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSysInfo>
#include <QUuid>

#include <cmath>

using namespace std::chrono_literals;

namespace Feedback {

namespace {

QString orUnknown(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("?") : text;
}

} // namespace

QList<Kind> allKinds()
{
    return {Kind::bug, Kind::feature, Kind::praise, Kind::general};
}

// These strings go out as "kind" in body(), so changing one changes what the service receives;
// label() can be reworded freely.
QString rawValue(Kind kind)
{
    switch (kind) {
    case Kind::bug:
        return QStringLiteral("bug");
    case Kind::feature:
        return QStringLiteral("feature");
    case Kind::praise:
        return QStringLiteral("praise");
    case Kind::general:
        return QStringLiteral("general");
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new kind is left out.
    return {};
}

QString label(Kind kind)
{
    switch (kind) {
    case Kind::bug:
        return QStringLiteral("Problem");
    case Kind::feature:
        return QStringLiteral("Idea");
    case Kind::praise:
        return QStringLiteral("Praise");
    case Kind::general:
        return QStringLiteral("Other");
    }
    return {};
}

// Neither side of the "@" may hold a space or a second "@", so untrimmed text with a space at
// either end fails. The ending after the last dot needs two letters: "co" passes, "c" does not.
bool looksLikeAddress(const QString& trimmedAddress)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^[^@\s]+@[^@\s]+\.[A-Za-z]{2,}$)"));
    return pattern.match(trimmedAddress).hasMatch();
}

// A message of nothing but white space counts as empty, and so does such an address, which then
// means no reply is wanted. send() does not repeat this check, so the caller makes it first.
bool Report::canSend() const
{
    if (Text::trimmed(message).isEmpty())
        return false;
    const QString address = Text::trimmed(email);
    return address.isEmpty() || looksLikeAddress(address);
}

QString SendError::description() const
{
    switch (which) {
    case Case::rejected:
        // The service's own wording, compared exactly; any other reason is shown as it came,
        // inside the parentheses below.
        if (reason == u"too many reports today")
            return QStringLiteral("You've sent a lot today. Please try again tomorrow, or email us.");
        return QStringLiteral("It wasn't saved (") + reason +
               QStringLiteral("). Please email it to us instead.");
    case Case::server:
        return QStringLiteral("Our server had a problem (") + QString::number(status) +
               QStringLiteral("). Please try again, or email us.");
    case Case::notSetUp:
        return QStringLiteral("Sending isn't set up in this build. Please email it to us instead.");
    // Leaves the switch for the shared return at the end, which also covers a value outside the
    // enum.
    case Case::offline:
        break;
    }
    return QStringLiteral("Couldn't reach our server. Check your connection, or send it by email instead.");
}

QString meta(const QString& version, const QString& build, const QString& system,
             const QString& systemVersion)
{
    return QStringLiteral("Tidewell ") + orUnknown(version) + QStringLiteral(" (") + orUnknown(build) +
           QStringLiteral("), ") + system + u' ' + orUnknown(systemVersion);
}

QString meta()
{
    // The kernel's version, as three numbers ("6.1.0-18-amd64" gives 6.1.0).
    static const QRegularExpression numbers(QStringLiteral(R"(^(\d+)(?:\.(\d+))?(?:\.(\d+))?)"));
    // The pattern is anchored only at the start, so a suffix such as "-18-amd64" is ignored.
    // Missing numbers become 0: "6.8" gives 6.8.0. Without a leading number systemVersion stays
    // empty and is written "?".
    const QRegularExpressionMatch match = numbers.match(QSysInfo::kernelVersion());
    QString systemVersion;
    if (match.hasMatch())
        systemVersion = match.captured(1) + u'.' +
                        (match.captured(2).isEmpty() ? QStringLiteral("0") : match.captured(2)) + u'.' +
                        (match.captured(3).isEmpty() ? QStringLiteral("0") : match.captured(3));
    return meta(QString::fromLatin1(AppVersion::version), QString::fromLatin1(AppVersion::build),
                QStringLiteral("Linux"), systemVersion);
}

QString deviceID(Settings& settings)
{
    if (std::optional<QString> stored = settings.string(deviceIDKey))
        return *stored;
    const QString made = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // Stored before it is returned, so later reports made with the same settings carry the same
    // id.
    settings.setString(deviceIDKey, made);
    return made;
}

QByteArray body(const Report& report, const QString& meta, const QString& device)
{
    QJsonObject object; // keeps its keys sorted
    object.insert(u"app", QStringLiteral("tidewell"));
    object.insert(u"kind", rawValue(report.kind));
    // Trimmed before it is cut, so white space at the start does not use up the 4000 characters.
    object.insert(u"message", Text::leftCharacters(Text::trimmed(report.message), messageLimit));
    object.insert(u"page", page);
    object.insert(u"meta", meta);
    object.insert(u"device", device);
    const QString email = Text::trimmed(report.email);
    // Without an address the key is left out altogether rather than sent as empty text.
    if (!email.isEmpty())
        object.insert(u"email", email);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Expects a configuration whose canReachService() is true; otherwise the URL is empty or the token
// headers carry nothing. The same token goes out twice, bare as "apikey" and as the bearer
// credential.
HttpRequest request(const Report& report, const QString& meta, const QString& device,
                    const FeedbackConfig& config)
{
    HttpRequest request;
    request.url = config.endpoint();
    request.method = "POST";
    request.timeout = 20s;
    const QByteArray token = config.token.toUtf8();
    request.headers = {
        {"Content-Type", "application/json"},
        {"apikey", token},
        {"Authorization", "Bearer " + token},
        {"Content-Profile", "feedback"},
    };
    request.body = body(report, meta, device);
    return request;
}

// Success needs a 2xx status, "ok" true and an "id" together. With status 200, {"ok":true,"id":42}
// gives 42, while {"ok":true} alone is rejected as "no answer". Outside 2xx the body is not looked
// at.
Outcome parse(int status, const QByteArray& data)
{
    if (status < 200 || status > 299)
        return SendError::server(status);

    // The answer: optional "ok" (Boolean), "id" (integer), "error" (text); any other type makes it
    // unreadable.
    std::optional<bool> ok;
    std::optional<qint64> id;
    std::optional<QString> error;
    bool readable = false;
    const QJsonDocument document = QJsonDocument::fromJson(data);
    if (document.isObject()) {
        const QJsonObject object = document.object();
        // From here on the flag can only fall, so one field of the wrong type spoils the whole
        // answer. A null counts as absent.
        readable = true;
        if (const QJsonValue v = object.value(u"ok"); !v.isUndefined() && !v.isNull())
            v.isBool() ? void(ok = v.toBool()) : void(readable = false);
        if (const QJsonValue v = object.value(u"id"); !v.isUndefined() && !v.isNull()) {
            const double number = v.toDouble();
            // JSON numbers arrive as doubles, so 42.0 passes and 42.5 does not. The bound is 2^53,
            // up to which a double holds every whole number exactly; it also keeps the conversion
            // to qint64 in range.
            if (v.isDouble() && number == std::floor(number) && std::abs(number) <= 9007199254740992.0)
                id = qint64(number);
            else
                readable = false;
        }
        if (const QJsonValue v = object.value(u"error"); !v.isUndefined() && !v.isNull())
            v.isString() ? void(error = v.toString()) : void(readable = false);
    }
    if (!readable)
        return SendError::rejected(QStringLiteral("no answer"));
    if (ok.value_or(false) && id)
        return *id;
    // Covers "ok" false or absent as well as a missing id; the service's "error" text is passed on
    // when there is one.
    return SendError::rejected(error.value_or(QStringLiteral("no answer")));
}

std::optional<QUrl> mailURL(const Report& report, const QString& meta, const QString& supportAddress)
{
    const QString subject = QStringLiteral("Tidewell feedback: ") + label(report.kind);
    const QString text = Text::trimmed(report.message) + QStringLiteral("\n\n--\n") + meta;
    // Each part is percent-encoded before joining, so a "&", "#" or line break in the message
    // cannot end the body or start another field: "a&b" becomes "a%26b". The "@" of the support
    // address stays readable.
    const QByteArray link = "mailto:" + QUrl::toPercentEncoding(supportAddress, "@") +
                            "?subject=" + QUrl::toPercentEncoding(subject) +
                            "&body=" + QUrl::toPercentEncoding(text);
    const QUrl url = QUrl::fromEncoded(link, QUrl::StrictMode);
    // An empty support address gives no link, since the mail would have no recipient.
    if (!url.isValid() || url.scheme() != u"mailto" || supportAddress.isEmpty())
        return std::nullopt;
    return url;
}

HttpSession session()
{
    HttpSession session;
    session.idleTimeout = 20s;
    session.resourceTimeout = 20s;
    return session;
}

// The parameters are taken by value because the coroutine still needs them after it suspends.
// `settings` must not be null.
QCoro::Task<Outcome> send(Report report, std::shared_ptr<Settings> settings, FeedbackConfig config,
                          std::shared_ptr<HttpClient> client)
{
    // The token goes only to an https service; without one there is nothing to reach, and saying
    // "check your connection" would send the person looking for a fault that is not there.
    if (!config.canReachService())
        co_return SendError::notSetUp();
    const QString line = meta();
    // Comes after the configuration check, so a build that cannot send does not store a device id.
    const QString device = deviceID(*settings);
    HttpRequest outgoing = request(report, line, device, config);
    if (!client)
        client = HttpClient::network(session());
    QCoro::Task<HttpResult> sending = client->send(std::move(outgoing));
    const HttpResult result = co_await sending;
    const HttpResponse* response = std::get_if<HttpResponse>(&result);
    if (!response)
        co_return SendError::offline(); // what went wrong on the way is not the user's concern
    // Any HTTP answer, error statuses included, is judged by parse(); only a failure without a
    // response counts as offline.
    co_return parse(response->status, response->body);
}

} // namespace Feedback
