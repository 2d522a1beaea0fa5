#pragma once

#include "platform/core/Completion.h"
#include "platform/core/HttpClient.h"

#include <QList>

#include <functional>
#include <optional>

// An HTTP client that answers from a script and never touches the network. Every request is
// recorded. The script answers a request on the next turn of the event loop when it gives a
// result; otherwise the request stays open until the test answers it, or cancels it. An address
// that is not a web address fails at once as `other`, as with the real client. A redirect (301,
// 302, 303, 307 or 308 with a Location) is followed as the real client follows it: each hop is a
// call of its own, and a hop that mayFollowRedirect refuses ends the request as `other`.
class ScriptedHttpClient final : public HttpClient {
public:
    using Script = std::function<std::optional<HttpResult>(const HttpRequest&)>;

    struct Call {
        HttpRequest request;
        Completion<HttpResult> result;
        bool isOpen() const { return !result.isComplete(); }
    };

    Script script;

    QCoro::Task<HttpResult> send(HttpRequest request, std::optional<TaskHandle> cancel) override;

    const QList<Call>& calls() const { return m_calls; }
    QList<QUrl> requestedUrls() const;
    qsizetype openCount() const;
    qsizetype mostOpen() const { return m_mostOpen; }
    // The open call for that address, oldest first; none when no such call is open.
    std::optional<qsizetype> openCall(const QUrl& url) const;
    // Answers an open call; the caller resumes before this returns.
    void answer(qsizetype index, HttpResult result);

    static HttpResponse response(int status, QByteArray body = {}, HttpHeaders headers = {});

private:
    QCoro::Task<HttpResult> sendOnce(HttpRequest request, std::optional<TaskHandle> cancel);

    QList<Call> m_calls;
    qsizetype m_mostOpen = 0;
};
