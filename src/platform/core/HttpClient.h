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
    qint64 bodyLimit = -1; // keep at most this many body bytes and stop there; -1: no limit
};

struct HttpResponse {
    int status = 0; // 0: the answer was not HTTP
    QUrl finalUrl;  // after redirects
    HttpHeaders headers;
    QByteArray body;
    bool truncated = false; // the body went over the request's limit and was cut there

    // The value of the first header of that name (case-insensitive); empty when absent.
    QByteArray header(const QByteArray& name) const;
};

// Why a request got no answer. Only these cases are told apart by the services.
enum class HttpFailure {
    nameResolution, // the host name does not exist, or the name lookup failed
    closed,         // the connection was closed or reset before an answer came
    unsent,         // the same, before the request was written: Qt fails every request it holds back for a
                    // host (it opens six connections to one) when a connection to the host closes
    timeout,
    cancelled,
    tls,
    offline,
    other,
};

using HttpResult = std::variant<HttpResponse, HttpFailure>;

// Where an address leads, judged from its host as written: no name is looked up.
enum class HostScope {
    internet,     // every other host: a public address, or a name for the system to look up
    localNetwork, // private (10/8, 172.16/12, 192.168/16, fc00::/7), shared (100.64/10), link-local
                  // (169.254/16, fe80::/10)
    thisMachine,  // loopback (127/8, ::1), unspecified (0.0.0.0/8, ::), the names localhost and *.localhost
};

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
    virtual QCoro::Task<HttpResult> send(HttpRequest request,
                                         std::optional<TaskHandle> cancel = std::nullopt) = 0;

    // Over QNetworkAccessManager, one per client.
    static std::shared_ptr<HttpClient> network(HttpSession session);

    // Scheme http or https (any case) and a host.
    static bool isWebAddress(const QUrl& url);
    // A redirect goes to a web address, never from https down to http, and only where mayReach allows.
    static bool mayFollowRedirect(const QUrl& from, const QUrl& to);

    // Where the host of an address leads; an IPv4 address written as IPv6 counts as itself.
    static HostScope scopeOf(const QUrl& url);
    // Whether a request the application makes by itself on behalf of `origin` (a redirect from it,
    // an icon its page declares) may go to `target`. The internet may be reached from anywhere; the
    // local network only from the local network or this machine; this machine only from itself. So a
    // bookmark on a LAN host may lead elsewhere in the LAN, but no page from outside steers a request
    // into the user's network or to a service on the user's own machine.
    static bool mayReach(const QUrl& origin, const QUrl& target);
};
