#include "platform/core/HttpClient.h"

QByteArray HttpResponse::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

bool HttpClient::isWebAddress(const QUrl& url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    return (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

bool HttpClient::mayFollowRedirect(const QUrl& from, const QUrl& to)
{
    if (!isWebAddress(to))
        return false;
    const bool fromSecure = from.scheme().compare(u"https", Qt::CaseInsensitive) == 0;
    const bool toSecure = to.scheme().compare(u"https", Qt::CaseInsensitive) == 0;
    return toSecure || !fromSecure;
}
