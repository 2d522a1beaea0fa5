#include "platform/core/HttpGet.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <memory>

namespace HttpGet {

bool isFetchable(const QUrl& url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    return (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

QCoro::Task<std::optional<QByteArray>> fetch(Request request)
{
    if (!isFetchable(request.url))
        co_return std::nullopt;

    // This fetch's own manager: no shared cookies, cache or connections. Deleted later, with its
    // reply, since the fetch may end inside one of the reply's signals.
    std::unique_ptr<QNetworkAccessManager, void (*)(QNetworkAccessManager*)> manager(
        new QNetworkAccessManager, [](QNetworkAccessManager* m) { m->deleteLater(); });
    QNetworkRequest networkRequest(request.url);
    networkRequest.setTransferTimeout(static_cast<int>(request.timeout.count()));
    if (!request.accept.isEmpty())
        networkRequest.setRawHeader("Accept", request.accept);
    // Every redirect is looked at before it is followed.
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);

    QNetworkReply* raw = manager->get(networkRequest);
    auto body = std::make_shared<QByteArray>();
    auto reachedLimit = std::make_shared<bool>(false);
    auto refused = std::make_shared<bool>(false);

    QObject::connect(raw, &QNetworkReply::redirected, raw, [raw, refused](const QUrl& target) {
        if (isFetchable(target)) {
            emit raw->redirectAllowed();
        } else {
            *refused = true;
            raw->abort();
        }
    });
    const qint64 limit = request.maxBytes;
    QObject::connect(raw, &QIODevice::readyRead, raw, [raw, body, reachedLimit, limit] {
        if (*reachedLimit)
            return;
        body->append(raw->read(limit - body->size()));
        if (body->size() >= limit) {
            *reachedLimit = true;
            raw->abort(); // the rest of the body is never needed
        }
    });

    co_await raw;

    if (*refused)
        co_return std::nullopt;
    if (*reachedLimit)
        co_return *body;
    if (raw->error() != QNetworkReply::NoError) {
        // An error status still carries a page; only a failed transfer gives nothing.
        const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status == 0)
            co_return std::nullopt;
        const QNetworkReply::NetworkError error = raw->error();
        const bool transferFailed = error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError
            || error == QNetworkReply::RemoteHostClosedError || error == QNetworkReply::ProtocolFailure;
        if (transferFailed)
            co_return std::nullopt;
    }
    body->append(raw->read(limit - body->size()));
    co_return *body;
}

} // namespace HttpGet
