#include "platform/core/NetworkHttpClient.h"

#include <QCoroSignal>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <algorithm>

std::shared_ptr<HttpClient> HttpClient::network(HttpSession session)
{
    return std::make_shared<NetworkHttpClient>(std::move(session));
}

namespace {

// Keeps no cookie and offers none.
class NoCookieJar final : public QNetworkCookieJar {
public:
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

// One request's state, and the one place it ends: `ended` fires once, when Qt finishes the reply or
// when send() stops the transfer before Qt would. A stopped reply is let go, never aborted: Qt takes
// an abort as a failure of the reply, and an error status it reports afterwards (already on its way
// from the network thread) as a second one, and warns that a reply failed twice. Deleting the reply,
// as send() does once the transfer ends, stops its download.
class Transfer : public QObject {
    Q_OBJECT
public:
    QUrl address; // of the hop under way: Qt has already moved the reply's own to the next one when it asks
    bool sent = false; // the request of the hop under way was written
    QByteArray body;
    bool stoppedAfterHead = false;
    bool truncated = false;
    bool cancelled = false;
    bool timedOut = false;
    bool refusedRedirect = false;
    bool over = false;

    void end()
    {
        if (over)
            return;
        over = true;
        emit ended();
    }

signals:
    void ended();
};

// Qt reports an HTTP error status as a content or server error; the answer is still whole.
bool isAnsweredStatus(QNetworkReply::NetworkError error)
{
    return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError) ||
           (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

bool isFollowedRedirect(const QNetworkReply* reply, int status)
{
    const bool redirect = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    return redirect && reply->hasRawHeader("Location");
}

HttpResponse responseOf(const QNetworkReply* reply, QByteArray body, bool truncated)
{
    HttpResponse response;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    response.status = status.isValid() ? status.toInt() : 0;
    response.finalUrl = reply->url();
    for (const auto& pair : reply->rawHeaderPairs())
        response.headers.append({pair.first, pair.second});
    response.body = std::move(body);
    response.truncated = truncated;
    return response;
}

} // namespace

NetworkHttpClient::NetworkHttpClient(HttpSession session)
    : m_session(std::move(session)), m_manager(std::make_unique<QNetworkAccessManager>())
{
    m_manager->setCookieJar(new NoCookieJar); // the manager owns it
    m_manager->setAutoDeleteReplies(false);
    // Every redirect is looked at before it is followed (send checks it with mayFollowRedirect).
    m_manager->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
}

NetworkHttpClient::~NetworkHttpClient() = default;

HttpFailure NetworkHttpClient::failureFor(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::HostNotFoundError:
        return HttpFailure::nameResolution;
    case QNetworkReply::RemoteHostClosedError: // a reset too
        return HttpFailure::closed;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError: // only Qt's own transfer time-out cancels unasked
        return HttpFailure::timeout;
    case QNetworkReply::SslHandshakeFailedError:
        return HttpFailure::tls;
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        return HttpFailure::offline;
    default:
        return HttpFailure::other;
    }
}

QCoro::Task<HttpResult> NetworkHttpClient::send(HttpRequest request, std::optional<TaskHandle> cancel)
{
    if (!isWebAddress(request.url))
        co_return HttpFailure::other;
    if (cancel && cancel->isCancelled())
        co_return HttpFailure::cancelled;

    const auto limit = std::min(request.timeout, m_session.resourceTimeout);
    QNetworkRequest networkRequest(request.url);
    networkRequest.setTransferTimeout(static_cast<int>(std::min(m_session.idleTimeout, limit).count()));
    networkRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    networkRequest.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    networkRequest.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    networkRequest.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    for (const auto& [name, value] : m_session.headers)
        networkRequest.setRawHeader(name, value);
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(name, value);

    // Qt says a request is written (requestSent) only when it has no device to upload from or has
    // uploaded from it, which an empty one never does: a GET or HEAD goes without one (and so
    // without a needless "Content-Length: 0").
    const bool bodiless = request.body.isEmpty() && (request.method == "GET" || request.method == "HEAD");
    QNetworkReply* reply = bodiless
                               ? m_manager->sendCustomRequest(networkRequest, request.method)
                               : m_manager->sendCustomRequest(networkRequest, request.method, request.body);
    auto transfer = std::make_shared<Transfer>();
    QObject::connect(reply, &QNetworkReply::finished, transfer.get(), &Transfer::end);
    QObject::connect(reply, &QNetworkReply::requestSent, transfer.get(),
                     [transfer = transfer.get()] { transfer->sent = true; });
    const bool stopAfterHead = request.stopAfterHead;
    const qint64 bodyLimit = request.bodyLimit;

    transfer->address = request.url;
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, transfer](const QUrl& target) {
        if (transfer->over)
            return;
        if (mayFollowRedirect(transfer->address, target)) {
            transfer->address = target;
            transfer->sent = false;
            emit reply->redirectAllowed();
        } else {
            transfer->refusedRedirect = true;
            transfer->end();
        }
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, transfer, stopAfterHead] {
        if (!stopAfterHead || transfer->stoppedAfterHead || transfer->over)
            return;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid() || isFollowedRedirect(reply, status.toInt()))
            return;
        transfer->stoppedAfterHead = true;
        transfer->end();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, transfer, bodyLimit, stopAfterHead] {
        if (stopAfterHead || transfer->truncated || transfer->over)
            return;
        if (bodyLimit < 0) {
            transfer->body += reply->readAll();
            return;
        }
        transfer->body += reply->read(bodyLimit - transfer->body.size());
        if (transfer->body.size() >= bodyLimit && reply->bytesAvailable() > 0) {
            transfer->truncated = true;
            transfer->end();
        }
    });
    auto* timer = new QTimer(reply);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, reply, [transfer] {
        transfer->timedOut = true;
        transfer->end();
    });
    timer->start(limit);
    std::optional<quint64> cancelKey;
    if (cancel)
        cancelKey = cancel->onCancel([transfer] {
            transfer->cancelled = true;
            transfer->end();
        });

    if (reply->isFinished())
        transfer->end();
    if (!transfer->over) {
        auto ended = qCoro(transfer.get(), &Transfer::ended);
        co_await ended;
    }
    if (cancel && cancelKey)
        cancel->removeOnCancel(*cancelKey);
    timer->stop();
    reply->deleteLater();

    if (transfer->refusedRedirect)
        co_return HttpFailure::other;
    if (transfer->stoppedAfterHead || transfer->truncated)
        co_return responseOf(reply, std::move(transfer->body), transfer->truncated);
    if (transfer->cancelled)
        co_return HttpFailure::cancelled;
    if (transfer->timedOut)
        co_return HttpFailure::timeout;
    const QNetworkReply::NetworkError error = reply->error();
    const bool http = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    if (error == QNetworkReply::NoError || (http && isAnsweredStatus(error))) {
        if (!stopAfterHead)
            transfer->body +=
                bodyLimit < 0 ? reply->readAll() : reply->read(bodyLimit - transfer->body.size());
        co_return responseOf(reply, std::move(transfer->body), false);
    }
    const HttpFailure failure = failureFor(error);
    co_return failure == HttpFailure::closed && !transfer->sent ? HttpFailure::unsent : failure;
}

#include "NetworkHttpClient.moc"
