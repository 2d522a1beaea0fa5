/*
 * Plays the part of a network client for tests. send() loops over redirects and leaves each hop to
 * sendOnce(), which records a call and then waits on its completion. That completion is fulfilled
 * at once for a bad address or an earlier cancellation, otherwise by a later cancellation, the
 * script or answer(). The recorded call and the waiting coroutine share it, which is how answer()
 * reaches the waiter through m_calls.
 */
#include "platform/testing/ScriptedHttpClient.h"

#include <QTimer>

#include <algorithm>

namespace {

// Qt's limit.
constexpr int maxRedirects = 50;

std::optional<QUrl> redirectTarget(const HttpResult& result, const QUrl& from)
{
    const HttpResponse* response = std::get_if<HttpResponse>(&result);
    if (!response)
        return std::nullopt;
    const int status = response->status;
    const QByteArray location = response->header("Location");
    if ((status != 301 && status != 302 && status != 303 && status != 307 && status != 308) ||
        location.isEmpty())
        return std::nullopt;
    return from.resolved(QUrl::fromEncoded(location));
}

} // namespace

QCoro::Task<HttpResult> ScriptedHttpClient::send(HttpRequest request, std::optional<TaskHandle> cancel)
{
    for (int hops = 0;; ++hops) {
        const QUrl from = request.url;
        QCoro::Task<HttpResult> sending = sendOnce(request, cancel);
        HttpResult outcome = co_await sending;
        const std::optional<QUrl> target = redirectTarget(outcome, from);
        if (!target)
            co_return outcome;
        // `hops` counts the redirects already followed, so 50 are followed and a redirect in the
        // 51st answer fails.
        if (hops == maxRedirects || !mayFollowRedirect(from, *target))
            co_return HttpFailure::other;
        request.url = *target;
    }
}

QCoro::Task<HttpResult> ScriptedHttpClient::sendOnce(HttpRequest request, std::optional<TaskHandle> cancel)
{
    Completion<HttpResult> result;
    m_calls.append(Call{request, result});
    // Measured after the append, so the peak includes this call.
    m_mostOpen = std::max(m_mostOpen, openCount());
    if (!isWebAddress(request.url))
        result.complete(HttpFailure::other); // as the real client: never sent
    else if (cancel && cancel->isCancelled())
        result.complete(HttpFailure::cancelled);
    std::optional<quint64> cancelKey;
    if (cancel && !result.isComplete())
        cancelKey = cancel->onCancel(
            [result] { QTimer::singleShot(0, [result] { result.complete(HttpFailure::cancelled); }); });
    if (script && !result.isComplete())
        if (std::optional<HttpResult> scripted = script(request))
            QTimer::singleShot(0, [result, answer = *scripted] { result.complete(answer); });

    auto answered = result.wait();
    HttpResult outcome = co_await answered;
    if (cancel && cancelKey)
        cancel->removeOnCancel(*cancelKey);
    if (std::holds_alternative<HttpResponse>(outcome)) {
        auto& response = std::get<HttpResponse>(outcome);
        if (response.finalUrl.isEmpty())
            response.finalUrl = request.url;
        if (request.stopAfterHead)
            response.body.clear();
        // A negative limit means no limit, and a body of exactly the limit stays whole. With a
        // limit of 10, a body of 12 bytes is cut to 10 and marked truncated.
        if (request.bodyLimit >= 0 && response.body.size() > request.bodyLimit) {
            response.body.truncate(request.bodyLimit);
            response.truncated = true;
        }
    }
    co_return outcome;
}

QList<QUrl> ScriptedHttpClient::requestedUrls() const
{
    QList<QUrl> urls;
    for (const Call& call : m_calls)
        urls.append(call.request.url);
    return urls;
}

qsizetype ScriptedHttpClient::openCount() const
{
    return std::count_if(m_calls.cbegin(), m_calls.cend(), [](const Call& call) { return call.isOpen(); });
}

std::optional<qsizetype> ScriptedHttpClient::openCall(const QUrl& url) const
{
    for (qsizetype i = 0; i < m_calls.size(); ++i)
        if (m_calls[i].isOpen() && m_calls[i].request.url == url)
            return i;
    return std::nullopt;
}

void ScriptedHttpClient::answer(qsizetype index, HttpResult result)
{
    // Works on a copy of the completion, since the resumed caller may send again and make m_calls
    // reallocate.
    const Completion<HttpResult> completion = m_calls.at(index).result;
    completion.complete(std::move(result));
}

HttpResponse ScriptedHttpClient::response(int status, QByteArray body, HttpHeaders headers)
{
    HttpResponse response;
    response.status = status;
    response.body = std::move(body);
    response.headers = std::move(headers);
    return response;
}
