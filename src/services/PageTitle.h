#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <optional>

// The title of a web page, for a link the user adds. Touches no library state; fetches may run
// side by side in any number.
struct PageTitle {
    static constexpr int timeoutMilliseconds = 8000;
    static constexpr qint64 maxBodyBytes = 200'000;
    static constexpr qsizetype maxTitleCharacters = 200;

    // One GET request with "Accept: text/html"; the status is not looked at, so an error page's
    // title counts too. None for every failure, and for any scheme but http and https.
    static QCoro::Task<std::optional<QString>> fetch(QUrl url);

    // The first 200,000 bytes of a body as text: UTF-8, else ISO Latin-1.
    static QString decode(const QByteArray& body);

    // The text of the first title element, white space collapsed, seven character references
    // decoded, cut to 200 characters; none when there is no closed title element or it is empty.
    static std::optional<QString> parse(const QString& html);
};
