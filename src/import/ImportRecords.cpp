#include "import/BookmarkFilter.h"
#include "import/RawBookmark.h"

#include "models/Text.h"

size_t qHash(const RawBookmark& raw, size_t seed)
{
    seed = qHashMulti(seed, raw.title, raw.url, raw.path, raw.source, raw.tags);
    return raw.dateAdded ? qHashMulti(seed, true, *raw.dateAdded) : qHash(false, seed);
}

namespace {

// Whether the text lowered is the lower-case ASCII text; only ASCII letters lower to ASCII ones.
bool lowersTo(QStringView text, QStringView lowerASCII)
{
    if (text.size() != lowerASCII.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if ((c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c) != lowerASCII[i].unicode())
            return false;
    }
    return true;
}

// An http or https address with a host, read from one split of the text without copying it.
bool isWebLink(QStringView text)
{
    const URLParts parts = URLParts::split(text);
    if (!parts.hasScheme || (!lowersTo(parts.scheme, u"http") && !lowersTo(parts.scheme, u"https")))
        return false;
    if (!parts.hasAuthority)
        return false;
    QStringView host = parts.host;
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    return !host.isEmpty();
}

// Counts a text refused for its length when it names a web page (what a person would look for).
void refusedAsTooLong(QStringView text, BookmarkFilter::Refused* refused)
{
    if (refused && isWebLink(text))
        ++refused->tooLong;
}

} // namespace

bool BookmarkFilter::isImportable(const URL& url)
{
    return isWebLink(url.absoluteString());
}

std::optional<URL> BookmarkFilter::makeURL(const QString& text, Refused* refused)
{
    const QString trimmed = Text::trimmed(text);
    if (trimmed.isEmpty())
        return std::nullopt;
    // Escaping never shortens a text: one too long already is never admitted.
    if (trimmed.size() > longestAddress) {
        refusedAsTooLong(trimmed, refused);
        return std::nullopt;
    }
    if (auto url = URL::fromString(trimmed); url && isImportable(*url))
        return url;

    // Escape what may not stand in a URL (spaces, non-ASCII letters), as a browser's address bar does;
    // escapes already there are kept, so the address still names the same page.
    const std::optional<QString> encoded = URL::escaped(trimmed);
    if (!encoded)
        return std::nullopt;
    if (encoded->size() > longestAddress) {
        refusedAsTooLong(*encoded, refused);
        return std::nullopt;
    }
    if (auto url = URL::fromString(*encoded); url && isImportable(*url))
        return url;
    return std::nullopt;
}
