#pragma once

#include "platform/core/TaskHandle.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

struct HttpRequest {
    QUrl url;
    QByteArray method = "GET";
    HttpHeaders headers;
    QByteArray body;
    std::chrono::milliseconds timeout{60000}; // the whole request; the session's limits apply too
    bool stopAfterHead = false;               // end the transfer once the status is known; no body is read
    qint64 bodyLimit = -1;                    // keep at most this many body bytes and stop there; -1: no limit
};

struct HttpResponse {
    int status = 0;  // 0: the answer was not HTTP
    QUrl finalUrl;   // after redirects
    HttpHeaders headers;
    QByteArray body;
    bool truncated = false; // the body went over the request's limit and was cut there

    // The value of the first header of that name (case-insensitive); empty when absent.
    QByteArray header(const QByteArray& name) const;
};

// Why a request got no answer. Only these cases are told apart by the services.
enum class HttpFailure {
    nameResolution, // the host name does not exist, or the name lookup failed
    timeout,
    cancelled,
    tls,
    offline,
    other,
};

using HttpResult = std::variant<HttpResponse, HttpFailure>;

// What every request of one client shares.
struct HttpSession {
    std::chrono::milliseconds idleTimeout{60000};     // no data for this long ends a request
    std::chrono::milliseconds resourceTimeout{60000}; // no request lasts longer
    HttpHeaders headers;                              // added to every request
};

// An HTTP client without cookies or disk cache. TLS certificates are always verified. Only web
// addresses are sent: Qt's network access would also serve file:, data: and qrc: addresses, which
// must never be reachable from an address found in a bookmark, a page or the clipboard. Every
// redirect is checked before it is followed (see mayFollowRedirect). Main thread only.
class HttpClient {
public:
    virtual ~HttpClient() = default;

    // Never throws: every failure comes back as an HttpFailure. An address that is not a web
    // address, or a refused redirect, fails as `other`. A transfer that breaks off after the
    // status arrived fails too (a time-out as `timeout`): a partial body is never an answer, except
    // when the request's own body limit or stopAfterHead ended it. Cancelling the handle aborts
    // the transfer, which then ends as `cancelled`.
    virtual QCoro::Task<HttpResult> send(HttpRequest request, std::optional<TaskHandle> cancel = std::nullopt) = 0;

    // True only when the system says the machine is online; false when offline or unknown.
    virtual bool reportsOnline() const = 0;

    // Over QNetworkAccessManager, one per client.
    static std::shared_ptr<HttpClient> network(HttpSession session);

    // Scheme http or https (any case) and a host.
    static bool isWebAddress(const QUrl& url);
    // A redirect goes to a web address and never from https down to http.
    static bool mayFollowRedirect(const QUrl& from, const QUrl& to);
};
