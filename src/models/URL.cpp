#include "models/URL.h"

#include <array>

namespace {

bool isAlpha(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool isHex(char16_t c)
{
    return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

int hexValue(char16_t c)
{
    if (isDigit(c))
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return c - u'A' + 10;
}

bool isUnreserved(char16_t c)
{
    return isAlpha(c) || isDigit(c) || c == u'-' || c == u'.' || c == u'_' || c == u'~';
}

bool isSubDelimiter(char16_t c)
{
    switch (c) {
    case u'!': case u'$': case u'&': case u'\'': case u'(': case u')':
    case u'*': case u'+': case u',': case u';': case u'=':
        return true;
    default:
        return false;
    }
}

bool isGeneralDelimiter(char16_t c)
{
    switch (c) {
    case u':': case u'/': case u'?': case u'#': case u'[': case u']': case u'@':
        return true;
    default:
        return false;
    }
}

// What one look at every character of an address finds: whether each outside an escape is one an
// RFC 3986 URI may hold, and whether brackets or more than one "#" occur, which most addresses
// lack and which the finer checks then need not look for.
struct CharacterScan {
    bool onlyURICharacters = true;
    bool brackets = false;
    bool severalHashes = false;
};

CharacterScan scanCharacters(QStringView text)
{
    CharacterScan scan;
    int hashes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'%') {
            if (i + 2 >= text.size() || !isHex(text[i + 1].unicode()) || !isHex(text[i + 2].unicode()))
                return {false, false, false};
            i += 2;
            continue;
        }
        if (!isUnreserved(c) && !isSubDelimiter(c) && !isGeneralDelimiter(c))
            return {false, false, false};
        scan.brackets = scan.brackets || c == u'[' || c == u']';
        hashes += c == u'#';
    }
    scan.severalHashes = hashes > 1;
    return scan;
}

bool isValidScheme(QStringView scheme)
{
    if (scheme.isEmpty() || !isAlpha(scheme[0].unicode()))
        return false;
    for (QChar ch : scheme) {
        const char16_t c = ch.unicode();
        if (!isAlpha(c) && !isDigit(c) && c != u'+' && c != u'-' && c != u'.')
            return false;
    }
    return true;
}

bool isValidHost(QStringView host)
{
    if (host.startsWith(u'[')) {
        if (host.size() < 3 || !host.endsWith(u']'))
            return false;
        for (QChar ch : host.mid(1, host.size() - 2)) {
            const char16_t c = ch.unicode();
            if (!isUnreserved(c) && !isSubDelimiter(c) && c != u':')
                return false;
        }
        return true;
    }
    for (QChar ch : host) {
        const char16_t c = ch.unicode();
        if (c == u'[' || c == u']' || c == u'@' || c == u':')
            return false;
    }
    return true;
}

bool isValidPort(QStringView port)
{
    for (QChar c : port)
        if (!isDigit(c.unicode()))
            return false;
    return true;
}

bool hasNoBrackets(QStringView text)
{
    return !text.contains(u'[') && !text.contains(u']');
}

// Decodes escapes into bytes; everything else is taken as its (ASCII) character.
QByteArray percentDecoded(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'%' && i + 2 < text.size() && isHex(text[i + 1].unicode()) && isHex(text[i + 2].unicode())) {
            bytes.append(static_cast<char>(hexValue(text[i + 1].unicode()) * 16 + hexValue(text[i + 2].unicode())));
            i += 2;
        } else {
            bytes.append(static_cast<char>(c < 0x80 ? c : '?'));
        }
    }
    return bytes;
}

bool isPathCharacter(unsigned char c)
{
    return c < 0x80 && (isUnreserved(c) || isSubDelimiter(c) || c == ':' || c == '@' || c == '/');
}

void appendPathEncoded(QString& out, const QByteArray& bytes)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    for (char byte : bytes) {
        const auto c = static_cast<unsigned char>(byte);
        if (isPathCharacter(c)) {
            out.append(QChar(c));
        } else {
            out.append(u'%');
            out.append(QChar(hex[c >> 4]));
            out.append(QChar(hex[c & 0xF]));
        }
    }
}

// The lower-cased, percent-decoded name of a query item.
QString itemName(QStringView item)
{
    const qsizetype equals = item.indexOf(u'=');
    const QStringView name = equals < 0 ? item : item.left(equals);
    if (!name.contains(u'%'))
        return name.toString().toLower();
    return QString::fromUtf8(percentDecoded(name)).toLower();
}

constexpr std::array<QStringView, 22> trackingNames = {
    u"fbclid", u"gclid", u"dclid",   u"gbraid", u"wbraid", u"msclkid", u"yclid", u"twclid",
    u"ttclid", u"li_fat_id", u"ref", u"ref_src", u"ref_url", u"igshid", u"si",  u"mkt_tok",
    u"srsltid", u"_ga", u"_gl",      u"s_cid",  u"cmpid",  u"spm",
};

constexpr std::array<QStringView, 9> trackingPrefixes = {
    u"utm_", u"wt.", u"mc_", u"_hs", u"hsa_", u"oly_", u"vero_", u"pk_", u"trk_",
};

constexpr std::array<QStringView, 8> legacyTrackingNames = {
    u"fbclid", u"gclid", u"ref", u"ref_src", u"mc_cid", u"mc_eid", u"igshid", u"si",
};

} // namespace

URLParts URLParts::split(QStringView text)
{
    URLParts parts;
    qsizetype at = 0;

    const qsizetype schemeEnd = [&] {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            if (c == u':')
                return i;
            if (c == u'/' || c == u'?' || c == u'#')
                return qsizetype(-1);
        }
        return qsizetype(-1);
    }();
    if (schemeEnd > 0) {
        parts.hasScheme = true;
        parts.scheme = text.left(schemeEnd);
        at = schemeEnd + 1;
    }

    if (text.mid(at).startsWith(u"//")) {
        at += 2;
        qsizetype end = at;
        while (end < text.size() && text[end] != u'/' && text[end] != u'?' && text[end] != u'#')
            ++end;
        parts.hasAuthority = true;
        QStringView authority = text.mid(at, end - at);
        at = end;

        const qsizetype atSign = authority.lastIndexOf(u'@');
        if (atSign >= 0) {
            parts.hasUserInfo = true;
            parts.userInfo = authority.left(atSign);
            authority = authority.mid(atSign + 1);
        }
        qsizetype hostEnd;
        if (authority.startsWith(u'[')) {
            const qsizetype close = authority.indexOf(u']');
            hostEnd = close < 0 ? authority.size() : close + 1;
        } else {
            hostEnd = authority.indexOf(u':');
            if (hostEnd < 0)
                hostEnd = authority.size();
        }
        parts.host = authority.left(hostEnd);
        QStringView rest = authority.mid(hostEnd);
        if (rest.startsWith(u':')) {
            parts.hasPort = true;
            parts.port = rest.mid(1);
        } else if (!rest.isEmpty()) {
            // Text after an IP literal that is not a port: keep it with the host so nothing is lost.
            parts.host = authority;
        }
    }

    qsizetype pathEnd = at;
    while (pathEnd < text.size() && text[pathEnd] != u'?' && text[pathEnd] != u'#')
        ++pathEnd;
    parts.path = text.mid(at, pathEnd - at);
    at = pathEnd;

    if (at < text.size() && text[at] == u'?') {
        qsizetype queryEnd = at + 1;
        while (queryEnd < text.size() && text[queryEnd] != u'#')
            ++queryEnd;
        parts.hasQuery = true;
        parts.query = text.mid(at + 1, queryEnd - at - 1);
        at = queryEnd;
    }
    if (at < text.size() && text[at] == u'#') {
        parts.hasFragment = true;
        parts.fragment = text.mid(at + 1);
    }
    return parts;
}

std::optional<URL> URL::fromString(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    const CharacterScan scan = scanCharacters(text);
    if (!scan.onlyURICharacters)
        return std::nullopt;
    const URLParts parts = URLParts::split(text);
    if (!parts.hasScheme || !isValidScheme(parts.scheme))
        return std::nullopt;
    if (scan.severalHashes && parts.hasFragment && parts.fragment.contains(u'#'))
        return std::nullopt;
    if (scan.brackets && (!hasNoBrackets(parts.path) || !hasNoBrackets(parts.query) || !hasNoBrackets(parts.fragment)))
        return std::nullopt;
    if (parts.hasAuthority) {
        if (parts.hasUserInfo && ((scan.brackets && !hasNoBrackets(parts.userInfo)) || parts.userInfo.contains(u'@')))
            return std::nullopt;
        if (!isValidHost(parts.host) || (parts.hasPort && !isValidPort(parts.port)))
            return std::nullopt;
    } else if (scan.brackets) {
        return std::nullopt;
    }
    return URL(text);
}

std::optional<QString> URL::escaped(QStringView text)
{
    if (!text.isValidUtf16())
        return std::nullopt;
    static constexpr char hex[] = "0123456789ABCDEF";
    const URLParts parts = URLParts::split(text);
    // The brackets of an IP literal may stand in the host, and the first "#" starts the fragment.
    qsizetype literalBegin = -1, literalEnd = -1;
    if (parts.hasAuthority && parts.host.startsWith(u'[')) {
        literalBegin = parts.host.data() - text.data();
        literalEnd = literalBegin + parts.host.size();
    }
    const qsizetype fragmentMark = parts.hasFragment ? text.indexOf(u'#') : -1;

    QString out;
    out.reserve(text.size() + text.size() / 4);
    auto escape = [&out](QStringView piece) {
        for (char byte : piece.toUtf8()) {
            const auto c = static_cast<unsigned char>(byte);
            out.append(u'%');
            out.append(QChar(hex[c >> 4]));
            out.append(QChar(hex[c & 0xF]));
        }
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'%' && i + 2 < text.size() && isHex(text[i + 1].unicode()) && isHex(text[i + 2].unicode())) {
            out.append(text.mid(i, 3));
            i += 2;
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < text.size()) {
            escape(text.mid(i, 2));
            ++i;
            continue;
        }
        const bool stands = isUnreserved(c) || isSubDelimiter(c) || c == u':' || c == u'@' || c == u'/' || c == u'?'
            || (c == u'#' && i == fragmentMark) || ((c == u'[' || c == u']') && i >= literalBegin && i < literalEnd);
        if (stands)
            out.append(QChar(c));
        else
            escape(text.mid(i, 1));
    }
    return out;
}

QString URL::scheme() const
{
    const URLParts parts = URLParts::split(m_text);
    return parts.hasScheme ? parts.scheme.toString() : QString();
}

std::optional<QString> URL::host() const
{
    const URLParts parts = URLParts::split(m_text);
    if (!parts.hasAuthority)
        return std::nullopt;
    QStringView host = parts.host;
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    if (host.isEmpty())
        return std::nullopt;
    return host.toString();
}

bool URL::isFileURL() const
{
    return scheme().compare(u"file", Qt::CaseInsensitive) == 0;
}

QUrl URL::toQUrl() const
{
    return QUrl(m_text, QUrl::StrictMode);
}

bool URL::isTrackingParameter(QStringView name)
{
    for (QStringView exact : trackingNames)
        if (name == exact)
            return true;
    for (QStringView prefix : trackingPrefixes)
        if (name.startsWith(prefix))
            return true;
    return false;
}

bool URL::isLegacyTrackingParameter(QStringView name)
{
    if (name.startsWith(u"utm_"))
        return true;
    for (QStringView exact : legacyTrackingNames)
        if (name == exact)
            return true;
    return false;
}

QString URL::dedupKey() const
{
    return canonicalKey(&URL::isTrackingParameter);
}

QString URL::legacyDedupKey() const
{
    return canonicalKey(&URL::isLegacyTrackingParameter);
}

namespace {

bool equalsIgnoringCase(QStringView text, QStringView lowerAscii)
{
    if (text.size() != lowerAscii.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t u = text[i].unicode();
        if (u >= u'A' && u <= u'Z')
            u += 32;
        if (u != lowerAscii[i].unicode())
            return false;
    }
    return true;
}

bool startsWithWww(QStringView host)
{
    return host.size() >= 4 && equalsIgnoringCase(host.left(4), u"www.");
}

// Whether a query item is tracking, decoding and lower-casing its name only when it must.
bool isTrackingItem(QStringView item, bool (*isTracking)(QStringView))
{
    const qsizetype equals = item.indexOf(u'=');
    const QStringView name = equals < 0 ? item : item.left(equals);
    bool plain = true;
    for (QChar c : name) {
        const char16_t u = c.unicode();
        if (u == u'%' || (u >= u'A' && u <= u'Z') || u >= 0x80) {
            plain = false;
            break;
        }
    }
    return plain ? isTracking(name) : isTracking(itemName(item));
}

} // namespace

QString URL::canonicalKey(bool (*isTracking)(QStringView)) const
{
    const URLParts parts = URLParts::split(m_text);
    // The key is never longer than the address plus the "s" of "https", so it is written into one
    // buffer of that size; keys are made for every bookmark at every start.
    QString key(m_text.size() + 1, Qt::Uninitialized);
    char16_t* const begin = reinterpret_cast<char16_t*>(key.data());
    char16_t* out = begin;
    auto put = [&](QStringView text) {
        std::copy(text.utf16(), text.utf16() + text.size(), out);
        out += text.size();
    };
    auto putLowered = [&](QStringView text) {
        for (QChar c : text) {
            const char16_t u = c.unicode();
            *out++ = u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u; // a valid URL's scheme and host are ASCII
        }
    };

    if (parts.hasScheme) {
        if (equalsIgnoringCase(parts.scheme, u"http"))
            put(u"https");
        else
            putLowered(parts.scheme);
        *out++ = u':';
    }

    if (parts.hasAuthority) {
        put(u"//");
        if (parts.hasUserInfo) {
            put(parts.userInfo);
            *out++ = u'@';
        }
        putLowered(startsWithWww(parts.host) ? parts.host.mid(4) : parts.host);
        if (parts.hasPort) {
            *out++ = u':';
            put(parts.port);
        }
    }

    if (parts.path.contains(u'%')) {
        QByteArray path = percentDecoded(parts.path);
        while (path.size() > 1 && path.endsWith('/'))
            path.chop(1);
        if (path == "/")
            path.clear();
        QString encoded;
        appendPathEncoded(encoded, path);
        put(encoded);
    } else {
        // Without escapes every character of a valid path is one a path may hold as it is.
        QStringView path = parts.path;
        while (path.size() > 1 && path.endsWith(u'/'))
            path.chop(1);
        if (path != u"/")
            put(path);
    }

    if (parts.hasQuery) {
        bool first = true;
        for (QStringView item : parts.query.tokenize(u'&', Qt::SkipEmptyParts)) {
            if (isTrackingItem(item, isTracking))
                continue;
            *out++ = first ? u'?' : u'&';
            put(item);
            first = false;
        }
    }
    key.truncate(out - begin);
    return key;
}
