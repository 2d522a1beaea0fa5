#pragma once

#include "platform/core/HttpClient.h"
#include "services/FeedbackConfig.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>
#include <variant>

class Settings;

// The client side of the feedback service: a report travels as one JSON call over HTTPS; a failed
// send ends in one of three errors with a fixed text, and an e-mail link carries the same report.
namespace Feedback {

enum class Kind { bug, feature, praise, general };
QList<Kind> allKinds();
QString rawValue(Kind kind);
QString label(Kind kind); // for people

// Characters of a message that are sent (and that the feedback window lets a person write).
inline constexpr qsizetype messageLimit = 4000;

// The address pattern, on text already trimmed: something, "@", something, ".", two letters or more.
bool looksLikeAddress(const QString& trimmedAddress);

struct Report {
    Kind kind = Kind::general;
    QString message;
    QString email; // empty: no reply wanted

    // A message, and either no address or one that looks like an address.
    bool canSend() const;
    friend bool operator==(const Report&, const Report&) = default;
};

struct SendError {
    enum class Case { rejected, server, offline, notSetUp };
    Case which = Case::offline;
    QString reason; // rejected
    int status = 0; // server

    static SendError rejected(QString reason) { return {Case::rejected, std::move(reason), 0}; }
    static SendError server(int status) { return {Case::server, QString(), status}; }
    static SendError offline() { return {Case::offline, QString(), 0}; }
    // This build knows no service to send to (no https address or no token): the network is not
    // the reason, and only e-mail is left.
    static SendError notSetUp() { return {Case::notSetUp, QString(), 0}; }
    // The text the feedback window shows.
    QString description() const;
    friend bool operator==(const SendError&, const SendError&) = default;
};

using Outcome = std::variant<qint64, SendError>; // the id the service gave the report, or why not

inline const QString deviceIDKey = QStringLiteral("feedbackDeviceID");
inline const QString page = QStringLiteral("mac-app"); // the service's name for the desktop application

// "Tidewell <version> (<build>), <system> <major.minor.patch>"; a missing part is written "?".
QString meta(const QString& version, const QString& build, const QString& system,
             const QString& systemVersion);
// The meta line of this program on this machine.
QString meta();
// Made and stored on first use; any stored text is returned unchanged.
QString deviceID(Settings& settings);

// The request body: compact JSON with the keys in sorted order.
QByteArray body(const Report& report, const QString& meta, const QString& device);
HttpRequest request(const Report& report, const QString& meta, const QString& device,
                    const FeedbackConfig& config);
Outcome parse(int status, const QByteArray& data);
// The e-mail fallback: a mailto link to the support address carrying the whole report.
std::optional<QUrl> mailURL(const Report& report, const QString& meta, const QString& supportAddress);

// 20 s; a new client for every send.
HttpSession session();
// Sends only to an https service with a token; otherwise fails as not set up without contacting
// anything. `client` none: a new network client.
QCoro::Task<Outcome> send(Report report, std::shared_ptr<Settings> settings, FeedbackConfig config,
                          std::shared_ptr<HttpClient> client = nullptr);

} // namespace Feedback
