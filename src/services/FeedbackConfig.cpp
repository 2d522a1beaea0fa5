/*
 * Reads the feedback settings from a JSON file and decides whether they are good enough to send
 * with. Loading does not report errors: whatever cannot be used keeps its default, and the verdict
 * comes later from endpoint() and canReachService().
 */
#include "services/FeedbackConfig.h"

#include "platform/core/FileSystem.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

// Each key is taken on its own, so a token of the wrong type does not discard a good base address.
// An empty "supportAddress" does replace the default.
FeedbackConfig FeedbackConfig::fromJson(const QByteArray& json)
{
    FeedbackConfig config;
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return config;
    const QJsonObject object = document.object();
    if (object.value(u"baseAddress").isString())
        config.baseAddress = object.value(u"baseAddress").toString();
    if (object.value(u"token").isString())
        config.token = object.value(u"token").toString();
    if (object.value(u"supportAddress").isString())
        config.supportAddress = object.value(u"supportAddress").toString();
    return config;
}

FeedbackConfig FeedbackConfig::application()
{
    QString path = qEnvironmentVariable("TIDEWELL_FEEDBACK_CONFIG");
    // The program's folder is known only once the application object exists; before that, an unset
    // variable means defaults. A path from the variable that cannot be read does not fall back to
    // this file.
    if (path.isEmpty() && QCoreApplication::instance())
        path = QCoreApplication::applicationDirPath() + QStringLiteral("/../share/tidewell/feedback.json");
    if (path.isEmpty())
        return {};
    const std::optional<QByteArray> bytes = FileSystem::readAll(path);
    return bytes ? fromJson(*bytes) : FeedbackConfig();
}

QUrl FeedbackConfig::endpoint() const
{
    QString base = baseAddress;
    // Drops all trailing slashes, so the joined path has exactly one.
    while (base.endsWith(u'/'))
        base.chop(1);
    const QUrl url(base + QStringLiteral("/rest/v1/rpc/send"), QUrl::StrictMode);
    // An empty base leaves a bare path, which parses as a relative URL and is refused here for
    // having no scheme.
    if (!url.isValid() || url.scheme() != u"https" || url.host().isEmpty())
        return {};
    return url;
}

bool FeedbackConfig::canReachService() const
{
    return !endpoint().isEmpty() && !token.isEmpty();
}
