#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// Where feedback goes: the feedback service's base address and bearer token, and the support
// address of the e-mail fallback. They come from the application's configuration, never from the
// user's settings, and the repository holds no token: without one, sending fails as not set up and
// the user can e-mail instead. The token is never logged or shown.
struct FeedbackConfig {
    QString baseAddress; // an https origin
    QString token;
    QString supportAddress = QStringLiteral("support@larkspire.com");

    // Reads the JSON object {"baseAddress", "token", "supportAddress"} from the file the
    // environment variable TIDEWELL_FEEDBACK_CONFIG names, else from "feedback.json" in
    // share/tidewell beside the program's folder. Missing or unreadable: the defaults above.
    static FeedbackConfig application();
    static FeedbackConfig fromJson(const QByteArray& json);

    // The service's remote call; empty unless the base address is https with a host.
    QUrl endpoint() const;
    // A report may be sent: an https endpoint and a token.
    bool canReachService() const;
};
