/*
 * Downloads the start of a page and cuts its title out by plain string search, without an HTML
 * parser. The fetch with a client of its own hands over to the one that takes a client, which
 * sends the request, decodes the body and passes the text to the parser. A failed request and a
 * page without a title both end as none, so a caller cannot tell them apart.
 */
#include "services/PageTitle.h"

#include "models/Text.h"

#include <QStringDecoder>
#include <QStringList>

QCoro::Task<std::optional<QString>> PageTitle::fetch(QUrl url)
{
    return fetchWith(HttpClient::network(session()), std::move(url));
}

QCoro::Task<std::optional<QString>> PageTitle::fetchWith(std::shared_ptr<HttpClient> client, QUrl url)
{
    HttpRequest request;
    request.url = std::move(url);
    request.headers.append(std::pair<QByteArray, QByteArray>("Accept", "text/html"));
    request.bodyLimit = maxBodyBytes; // a title past this point is not looked for
    QCoro::Task<HttpResult> sending = client->send(std::move(request));
    const HttpResult result = co_await sending;
    const HttpResponse* response = std::get_if<HttpResponse>(&result);
    if (!response)
        co_return std::nullopt;
    co_return parse(decode(response->body));
}

HttpSession PageTitle::session()
{
    HttpSession session;
    session.idleTimeout = std::chrono::milliseconds(timeoutMilliseconds);
    return session;
}

QString PageTitle::decode(const QByteArray& body)
{
    const QByteArray head = body.left(maxBodyBytes);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(head);
    // One invalid sequence anywhere switches the whole text to Latin-1, not just the bad bytes.
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(head); // every byte is a Latin-1 character: this never fails
}

std::optional<QString> PageTitle::parse(const QString& html)
{
    const qsizetype open = html.indexOf(QStringLiteral("<title"), 0, Qt::CaseInsensitive);
    if (open < 0)
        return std::nullopt;
    // Starts after the six characters of the tag name, so attributes are skipped. In <title
    // lang="en">Hi</title> the tag ends at 16 and the closing tag starts at 19, which leaves the
    // two characters from 17.
    const qsizetype tagEnd = html.indexOf(u'>', open + 6);
    if (tagEnd < 0)
        return std::nullopt;
    const qsizetype close = html.indexOf(QStringLiteral("</title>"), tagEnd + 1, Qt::CaseInsensitive);
    if (close < 0)
        return std::nullopt;
    const QStringView raw = QStringView(html).mid(tagEnd + 1, close - tagEnd - 1);

    // Collapse every run of white space (Unicode's, no-break space and line breaks included).
    QString title;
    title.reserve(raw.size());
    bool pendingSpace = false;
    for (qsizetype i = 0; i < raw.size();) {
        char32_t character = raw.at(i).unicode();
        qsizetype width = 1;
        // A surrogate pair is tested and copied as one character; a lone surrogate passes through
        // as a single unit.
        if (QChar::isHighSurrogate(character) && i + 1 < raw.size() && raw.at(i + 1).isLowSurrogate()) {
            character = QChar::surrogateToUcs4(raw.at(i), raw.at(i + 1));
            width = 2;
        }
        if (Text::isWhiteSpace(character)) {
            // The space is only owed here and written before the next visible character, so
            // leading and trailing white space vanishes.
            pendingSpace = !title.isEmpty();
        } else {
            if (pendingSpace)
                title.append(u' ');
            pendingSpace = false;
            title.append(raw.mid(i, width));
        }
        i += width;
    }

    // After collapsing, so "&nbsp;" alone gives one space; "&amp;" last, so each is decoded once.
    title.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    title.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    title.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    title.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    title.replace(QStringLiteral("&#x27;"), QStringLiteral("'"));
    title.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    // The text "&amp;lt;" thus ends as "&lt;"; done first, this step would let it become "<".
    title.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    if (title.isEmpty())
        return std::nullopt;
    // Cutting after decoding counts a reference as one character and never splits it.
    return Text::leftCharacters(title, maxTitleCharacters);
}
