#include "import/BookmarkFilter.h"
#include "import/ImportError.h"
#include "import/RawBookmark.h"

#include "models/Text.h"
#include "platform/core/PlatformWording.h"

size_t qHash(const RawBookmark& raw, size_t seed)
{
    seed = qHashMulti(seed, raw.title, raw.url, raw.path, raw.source, raw.tags);
    return raw.dateAdded ? qHashMulti(seed, true, *raw.dateAdded) : qHash(false, seed);
}

ImportError::ImportError(Kind kind, QString payload, BrowserKind browser)
    : m_kind(kind), m_payload(std::move(payload)), m_browser(browser), m_what(errorDescription().toStdString())
{
}

QString ImportError::errorDescription() const
{
    switch (m_kind) {
    case Kind::notFound:
        return QStringLiteral("Couldn't find ") + m_payload + u'.';
    case Kind::permissionDenied:
        return PlatformWording::permissionDenied(m_browser.displayName());
    case Kind::unreadable:
        return QStringLiteral("Couldn't read ") + m_payload + u'.';
    }
    return {};
}

bool BookmarkFilter::isImportable(const URL& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http" && scheme != u"https")
        return false;
    return url.host().has_value();
}

std::optional<URL> BookmarkFilter::makeURL(const QString& text)
{
    const QString trimmed = Text::trimmed(text);
    if (trimmed.isEmpty())
        return std::nullopt;
    if (auto url = URL::fromString(trimmed); url && isImportable(*url))
        return url;

    // Escape what may not stand in a URL (spaces, non-ASCII letters), as a browser's address bar does;
    // escapes already there are kept, so the address still names the same page.
    const std::optional<QString> encoded = URL::escaped(trimmed);
    if (!encoded)
        return std::nullopt;
    if (auto url = URL::fromString(*encoded); url && isImportable(*url))
        return url;
    return std::nullopt;
}
