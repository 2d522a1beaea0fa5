#pragma once

#include "platform/core/HttpClient.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

// The title of a web page, for a link the user adds. Touches no library state; fetches may run
// side by side in any number.
struct PageTitle {
    static constexpr int timeoutMilliseconds = 8000;
    static constexpr qint64 maxBodyBytes = 200'000;
    static constexpr qsizetype maxTitleCharacters = 200;

    // One GET request with "Accept: text/html" over a client of its own (session()), so nothing
    // (cookies, cache, connections) is shared between fetches or kept afterwards. The status is not
    // looked at, so an error page's title counts too. None for every failure, for any scheme but
    // http and https, and for a redirect the client refuses (to another scheme, or from the
    // internet into the local network or to this machine).
    static QCoro::Task<std::optional<QString>> fetch(QUrl url);
    // The same over the given client.
    static QCoro::Task<std::optional<QString>> fetchWith(std::shared_ptr<HttpClient> client, QUrl url);

    // 8 s without any data ends a fetch.
    static HttpSession session();

    // The first 200,000 bytes of a body as text: UTF-8, else ISO Latin-1.
    static QString decode(const QByteArray& body);

    // The text of the first title element, white space collapsed, seven character references
    // decoded, cut to 200 characters; none when there is no closed title element or it is empty.
    static std::optional<QString> parse(const QString& html);
};
