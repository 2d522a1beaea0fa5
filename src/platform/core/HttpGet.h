#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QUrl>

#include <chrono>
#include <optional>

// One GET request over the web, for small fetches such as page titles. Only http and https are
// fetched, and a redirect to any other scheme ends the fetch: Qt's network access would also
// serve file:, data: and qrc: addresses, which must never be reachable from an address found in
// a bookmark or on the clipboard. Each fetch has its own connection manager: nothing (cookies,
// cache, connections) is shared between fetches or kept afterwards.
// (The site-icon loader and the link checker have a client of their own; the two can become one.)
namespace HttpGet {

struct Request {
    QUrl url;
    std::chrono::milliseconds timeout{8000}; // without any data arriving
    QByteArray accept;                       // the "Accept" header; none when empty
    qint64 maxBytes = 0;                     // the body is read up to this many bytes, then the transfer stops
};

// Whether the address is one that may be fetched: scheme http or https (any case) and a host.
bool isFetchable(const QUrl& url);

// The first maxBytes of the body, whatever the status; none when the request fails (refused
// scheme, no connection, time-out) before the body is complete or the limit is reached.
// Runs on the calling thread's event loop.
QCoro::Task<std::optional<QByteArray>> fetch(Request request);

} // namespace HttpGet
