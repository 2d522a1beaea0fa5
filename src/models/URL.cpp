/*
 * Validates, escapes and splits addresses, and reduces them to keys under which different
 * spellings of one address meet. URL::fromString() admits only what isStrictAddress() accepts,
 * while escaped() prepares looser text and leaves its result unchecked. URLParts::split() cuts a
 * text into views without judging it; the accessors and the key writer call it afresh each time,
 * as nothing is cached. dedupKey(), legacyDedupKey() and dedupKeyHash() all go through
 * writeCanonicalKey(), which relies on the address being strictly valid for its buffer size and
 * its ASCII lower-casing.
 */
#include "models/URL.h"

#include <array>

namespace {

// What each ASCII character is to RFC 3986, looked up once per character: admission and keys read
// every character of every address at every start.
enum CharacterClass : quint8 {
    // Each class is one bit, so a question about several classes is a single AND with their union.
    alpha = 1,
    digit = 2,
    hexLetter = 4,       // a-f, A-F
    otherUnreserved = 8, // - . _ ~
    subDelimiter = 16,   // ! $ & ' ( ) * + , ; =
    partDelimiter = 32,  // : / ? @
    outerDelimiter = 64, // # [ ]: a fragment's start, an IP literal's brackets
    generalDelimiter = partDelimiter | outerDelimiter
};

// Built at compile time with |= because a character may be in two classes: "a" ends as alpha |
// hexLetter, 5. Characters not listed, "%" and the space among them, stay 0 and belong to no
// class.
constexpr std::array<quint8, 128> characterClasses = [] {
    std::array<quint8, 128> table{};
    for (int c = 'a'; c <= 'z'; ++c)
        table[c] |= alpha;
    for (int c = 'A'; c <= 'Z'; ++c)
        table[c] |= alpha;
    for (int c = '0'; c <= '9'; ++c)
        table[c] |= digit;
    for (int c : {'a', 'b', 'c', 'd', 'e', 'f', 'A', 'B', 'C', 'D', 'E', 'F'})
        table[c] |= hexLetter;
    for (int c : {'-', '.', '_', '~'})
        table[c] |= otherUnreserved;
    for (int c : {'!', '$', '&', '\'', '(', ')', '*', '+', ',', ';', '='})
        table[c] |= subDelimiter;
    for (int c : {':', '/', '?', '@'})
        table[c] |= partDelimiter;
    for (int c : {'#', '[', ']'})
        table[c] |= outerDelimiter;
    return table;
}();

// The characters that end each part of an address, for URLParts::split().
enum PartEnd : quint8 { endsScheme = 1, endsAuthority = 2, endsPath = 4, endsQuery = 8 };

// Each entry holds every part the character ends. "/" also ends the search for a scheme, so the
// colon in "a/b:c" is not taken for a scheme's; "#" ends every part before the fragment.
constexpr std::array<quint8, 128> partEnds = [] {
    std::array<quint8, 128> table{};
    table[':'] = endsScheme;
    table['/'] = endsScheme | endsAuthority;
    table['?'] = endsScheme | endsAuthority | endsPath;
    table['#'] = endsScheme | endsAuthority | endsPath | endsQuery;
    return table;
}();

// The range test must come first: the table has 128 entries, and a larger unit would index past
// its end.
bool isOf(char16_t c, quint8 classes)
{
    return c < 128 && (characterClasses[c] & classes) != 0;
}

bool isAlpha(char16_t c)
{
    return isOf(c, alpha);
}

bool isDigit(char16_t c)
{
    return isOf(c, digit);
}

bool isHex(char16_t c)
{
    return isOf(c, digit | hexLetter);
}

// Callers must have checked isHex() first; any other character falls through to the last line and
// gives a meaningless number.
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
    return isOf(c, alpha | digit | otherUnreserved);
}

bool isSubDelimiter(char16_t c)
{
    return isOf(c, subDelimiter);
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

bool isURICharacter(char16_t c)
{
    return isOf(c, alpha | digit | otherUnreserved | subDelimiter | generalDelimiter);
}

// Whether `at` starts an escape: "%" and two hexadecimal digits before `end`.
bool startsEscape(const char16_t* at, const char16_t* end)
{
    // The length test stands before the two reads, which would otherwise run past the end: for a
    // closing "%4" only 2 units are left, so it is no escape.
    return *at == u'%' && end - at > 2 && isHex(at[1]) && isHex(at[2]);
}

// An authority (what stands between "//" and the path): URI characters and escapes only, a user
// part without brackets or "@", a host that is an IP literal in brackets or holds none, a numeric port.
bool isValidAuthority(QStringView authority)
{
    const char16_t* const end = authority.utf16() + authority.size();
    for (const char16_t* at = authority.utf16(); at < end; ++at) {
        if (isURICharacter(*at))
            continue;
        if (!startsEscape(at, end))
            return false;
        // Skips the two digits; the loop's own step skips the "%".
        at += 2;
    }
    // Splitting at the last "@" leaves any earlier one in the user part, where the next test
    // refuses it: "a@b@c" fails.
    const qsizetype atSign = authority.lastIndexOf(u'@');
    if (atSign >= 0) {
        const QStringView userInfo = authority.left(atSign);
        if (userInfo.contains(u'@') || userInfo.contains(u'[') || userInfo.contains(u']'))
            return false;
        authority = authority.mid(atSign + 1);
    }
    // The host ends as URLParts::split ends it.
    qsizetype hostEnd;
    if (authority.startsWith(u'[')) {
        const qsizetype close = authority.indexOf(u']');
        hostEnd = close < 0 ? authority.size() : close + 1;
    } else {
        hostEnd = authority.indexOf(u':');
        if (hostEnd < 0)
            hostEnd = authority.size();
    }
    QStringView host = authority.left(hostEnd);
    const QStringView rest = authority.mid(hostEnd);
    if (rest.startsWith(u':'))
        return isValidHost(host) && isValidPort(rest.mid(1));
    // Only a literal followed by something other than a port gets here. Judged as a whole,
    // "[::1]x" no longer ends with its bracket and is refused.
    if (!rest.isEmpty())
        host = authority;
    return isValidHost(host);
}

// A strictly valid absolute address, read in one pass: a scheme, then the authority if "//" follows,
// then path, query and fragment, which hold URI characters and escapes, no brackets and at most one
// "#" (the first "#" starts the fragment, so a second would stand in it).
bool isStrictAddress(QStringView text)
{
    const char16_t* at = text.utf16();
    const char16_t* const end = at + text.size();
    if (at == end || !isAlpha(*at))
        return false;
    ++at;
    while (at < end && (isOf(*at, alpha | digit) || *at == u'+' || *at == u'-' || *at == u'.'))
        ++at;
    if (at == end || *at != u':')
        return false;
    ++at;
    // Without "//" there is no authority to check, and the rest is read as path: "mailto:a@b" goes
    // straight to the loop below.
    if (end - at >= 2 && at[0] == u'/' && at[1] == u'/') {
        at += 2;
        const char16_t* authorityEnd = at;
        while (authorityEnd < end && *authorityEnd != u'/' && *authorityEnd != u'?' && *authorityEnd != u'#')
            ++authorityEnd;
        if (!isValidAuthority(QStringView(at, authorityEnd - at)))
            return false;
        at = authorityEnd;
    }
    bool fragment = false;
    for (; at < end; ++at) {
        const char16_t c = *at;
        if (isOf(c, alpha | digit | otherUnreserved | subDelimiter | partDelimiter))
            continue;
        if (startsEscape(at, end))
            at += 2;
        else if (c == u'#' && !fragment)
            fragment = true;
        else
            return false;
    }
    return true;
}

// Decodes escapes into bytes; everything else is taken as its (ASCII) character.
QByteArray percentDecoded(QStringView text)
{
    QByteArray bytes;
    // Decoding never lengthens: an escape of three characters becomes one byte, and anything else
    // one byte for one unit.
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'%' && i + 2 < text.size() && isHex(text[i + 1].unicode()) &&
            isHex(text[i + 2].unicode())) {
            bytes.append(
                static_cast<char>(hexValue(text[i + 1].unicode()) * 16 + hexValue(text[i + 2].unicode())));
            i += 2;
        } else {
            // Text that passed isStrictAddress() is all ASCII, so the "?" stands in only for
            // characters of unchecked text.
            bytes.append(static_cast<char>(c < 0x80 ? c : '?'));
        }
    }
    return bytes;
}

// "?", "#" and "%" are left out, so when an escape such as "%3F" has been decoded it is escaped
// again and cannot start a query inside a key.
bool isPathCharacter(unsigned char c)
{
    return c < 0x80 && (isUnreserved(c) || isSubDelimiter(c) || c == ':' || c == '@' || c == '/');
}

void appendPathEncoded(QString& out, const QByteArray& bytes)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    for (char byte : bytes) {
        // char may be signed; without the cast, byte 0xE9 could be negative and c >> 4 would index
        // outside the digits. As unsigned it gives 14 and 9, "%E9".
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
    // An item without "=" is all name. Lower-casing comes after decoding, so that "%55TM_source"
    // also becomes "utm_source".
    const qsizetype equals = item.indexOf(u'=');
    const QStringView name = equals < 0 ? item : item.left(equals);
    if (!name.contains(u'%'))
        return name.toString().toLower();
    return QString::fromUtf8(percentDecoded(name)).toLower();
}

// Entries must be lower case, since names are lower-cased before the comparison. The count must
// match too: a spare slot would be an empty view, equal to the empty name of an item such as "=x".
constexpr std::array<QStringView, 22> trackingNames = {
    u"fbclid",  u"gclid",     u"dclid", u"gbraid",  u"wbraid",  u"msclkid", u"yclid", u"twclid",
    u"ttclid",  u"li_fat_id", u"ref",   u"ref_src", u"ref_url", u"igshid",  u"si",    u"mkt_tok",
    u"srsltid", u"_ga",       u"_gl",   u"s_cid",   u"cmpid",   u"spm",
};

// A spare slot here would be worse than in the list above: every name starts with an empty prefix,
// so every query item would count as tracking.
constexpr std::array<QStringView, 9> trackingPrefixes = {
    u"utm_", u"wt.", u"mc_", u"_hs", u"hsa_", u"oly_", u"vero_", u"pk_", u"trk_",
};

// isTrackingParameter() matches each of these as well, "mc_cid" and "mc_eid" through the prefix
// "mc_", so dedupKey() drops at least the items legacyDedupKey() drops.
constexpr std::array<QStringView, 8> legacyTrackingNames = {
    u"fbclid", u"gclid", u"ref", u"ref_src", u"mc_cid", u"mc_eid", u"igshid", u"si",
};

} // namespace

URLParts URLParts::split(QStringView text)
{
    // Walked with plain pointers, the authority in one pass: every address is split for its key.
    URLParts parts;
    const char16_t* const begin = text.utf16();
    const char16_t* const end = begin + text.size();
    auto view = [](const char16_t* from, const char16_t* to) { return QStringView(from, to - from); };
    // Returns `end` when nothing stops it, so callers must compare with `end` before reading the
    // character found.
    auto find = [end](const char16_t* from, quint8 stop) {
        while (from < end && !(*from < 128 && (partEnds[*from] & stop)))
            ++from;
        return from;
    };
    const char16_t* at = begin;

    const char16_t* const schemeEnd = find(begin, endsScheme);
    // A scheme needs a colon with something before it. Otherwise `at` stays at the beginning, and
    // ":a" is all path.
    if (schemeEnd < end && *schemeEnd == u':' && schemeEnd > begin) {
        parts.hasScheme = true;
        parts.scheme = view(begin, schemeEnd);
        at = schemeEnd + 1;
    }

    if (end - at >= 2 && at[0] == u'/' && at[1] == u'/') {
        at += 2;
        parts.hasAuthority = true;
        // The last "@" ends the user part; the host ends at the first ":" after it, or after the
        // first "]" when it starts with "[".
        const char16_t* lastAt = nullptr;
        const char16_t* colon = nullptr;
        const char16_t* close = nullptr;
        const char16_t* authorityEnd = at;
        for (; authorityEnd < end; ++authorityEnd) {
            const char16_t c = *authorityEnd;
            if (c < 128 && (partEnds[c] & endsAuthority))
                break;
            if (c == u'@') {
                lastAt = authorityEnd;
                colon = close = nullptr;
            } else if (c == u':' && !colon) {
                colon = authorityEnd;
            } else if (c == u']' && !close) {
                close = authorityEnd;
            }
        }
        const char16_t* host = at;
        if (lastAt) {
            parts.hasUserInfo = true;
            parts.userInfo = view(at, lastAt);
            host = lastAt + 1;
        }
        at = authorityEnd;
        const char16_t* hostEnd;
        // In "[::1]:80" the first colon lies inside the literal, so the closing bracket decides.
        // Without one, the whole rest of the authority is the host.
        if (host < authorityEnd && *host == u'[')
            hostEnd = close ? close + 1 : authorityEnd;
        else
            hostEnd = colon ? colon : authorityEnd;
        parts.host = view(host, hostEnd);
        if (hostEnd < authorityEnd && *hostEnd == u':') {
            parts.hasPort = true;
            parts.port = view(hostEnd + 1, authorityEnd);
        } else if (hostEnd < authorityEnd) {
            // Text after an IP literal that is not a port: keep it with the host so nothing is lost.
            parts.host = view(host, authorityEnd);
        }
    }

    const char16_t* const pathEnd = find(at, endsPath);
    parts.path = view(at, pathEnd);
    at = pathEnd;

    // Only "#" ends the query, so a second "?" stays in it; the fragment then runs to the end of
    // the text, whatever it holds.
    if (at < end && *at == u'?') {
        const char16_t* const queryEnd = find(at + 1, endsQuery);
        parts.hasQuery = true;
        parts.query = view(at + 1, queryEnd);
        at = queryEnd;
    }
    if (at < end && *at == u'#') {
        parts.hasFragment = true;
        parts.fragment = view(at + 1, end);
    }
    return parts;
}

std::optional<URL> URL::fromString(const QString& text)
{
    // Empty text fails here too, as a scheme must begin with a letter. Accepted text is passed on
    // unchanged; spellings are evened out only in the keys.
    if (!isStrictAddress(text))
        return std::nullopt;
    return URL(text);
}

std::optional<QString> URL::escaped(QStringView text)
{
    // A lone surrogate has no UTF-8 form to escape. The loop below also relies on this test when
    // it takes a high surrogate and the unit after it as a pair.
    if (!text.isValidUtf16())
        return std::nullopt;
    static constexpr char hex[] = "0123456789ABCDEF";
    const URLParts parts = URLParts::split(text);
    // The brackets of an IP literal may stand in the host, and the first "#" starts the fragment.
    qsizetype literalBegin = -1, literalEnd = -1;
    if (parts.hasAuthority && parts.host.startsWith(u'[')) {
        // The host is a view into `text`, so the difference of the pointers is its index there.
        // With no literal both bounds stay −1 and no bracket passes the test in the loop.
        literalBegin = parts.host.data() - text.data();
        literalEnd = literalBegin + parts.host.size();
    }
    // "#" ends every earlier part in split(), so the first one in the text is the one that starts
    // the fragment.
    const qsizetype fragmentMark = parts.hasFragment ? text.indexOf(u'#') : -1;

    QString out;
    out.reserve(text.size() + text.size() / 4);
    auto escape = [&out](QStringView piece) {
        // Each UTF-8 byte gets its own escape: "é" becomes "%C3%A9".
        for (char byte : piece.toUtf8()) {
            const auto c = static_cast<unsigned char>(byte);
            out.append(u'%');
            out.append(QChar(hex[c >> 4]));
            out.append(QChar(hex[c & 0xF]));
        }
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // An existing escape is copied whole, or its "%" would turn into "%25" and change the
        // meaning. A "%" without two digits after it falls through and does become "%25".
        if (c == u'%' && i + 2 < text.size() && isHex(text[i + 1].unicode()) &&
            isHex(text[i + 2].unicode())) {
            out.append(text.mid(i, 3));
            i += 2;
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < text.size()) {
            // Both halves are converted together, because neither has a UTF-8 form alone.
            escape(text.mid(i, 2));
            ++i;
            continue;
        }
        // A second "#" and brackets outside an IP literal fail this test and are escaped, as
        // isStrictAddress() would refuse them.
        const bool stands = isUnreserved(c) || isSubDelimiter(c) || c == u':' || c == u'@' || c == u'/' ||
                            c == u'?' || (c == u'#' && i == fragmentMark) ||
                            ((c == u'[' || c == u']') && i >= literalBegin && i < literalEnd);
        if (stands)
            out.append(QChar(c));
        else
            escape(text.mid(i, 1));
    }
    return out;
}

// The scheme comes back as spelled, upper case included, which is why isFileURL() compares without
// regard to case.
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

// QUrl parses again by its own strict rules, which are not those of isStrictAddress(), so a caller
// should test isValid() on the result.
QUrl URL::toQUrl() const
{
    return QUrl(m_text, QUrl::StrictMode);
}

// Expects the name decoded and in lower case, as isTrackingItem() hands it over; "UTM_source"
// given directly would not match.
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

// LibrarySnapshot::deletedKeys keeps dedup keys in the library file. A change to the tracking
// lists or to writeCanonicalKey() can therefore leave stored keys unequal to newly made ones.
QString URL::dedupKey() const
{
    return canonicalKey(&URL::isTrackingParameter);
}

QString URL::legacyDedupKey() const
{
    return canonicalKey(&URL::isLegacyTrackingParameter);
}

namespace {

// The second text must already be lower case, as only the first is folded. Letters outside A-Z are
// compared as they are.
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
    // A name of lower-case ASCII without escapes is already in the form the lists use, so the
    // common case needs no allocation.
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
    // The key is never longer than the address plus the "s" of "https", so it is written into one
    // buffer of that size; keys are made for every bookmark at every start.
    QString key(m_text.size() + 1, Qt::Uninitialized);
    // The size suffices because only "http" to "https" adds a unit. Encoding the path again cannot
    // lengthen it: three units of an escape become one byte, which takes three units at most.
    key.truncate(writeCanonicalKey(reinterpret_cast<char16_t*>(key.data()), isTracking));
    return key;
}

size_t URL::dedupKeyHash(size_t seed) const
{
    // Written on the stack, not allocated: the fold hashes the key of every bookmark at every start.
    constexpr qsizetype onStack = 1024;
    // A shorter text has at most 1023 units, so its key, one longer at most, fits the 1024 of the
    // buffer. Qt hashes a QString and a QStringView of the same units alike, so both ways agree.
    if (m_text.size() >= onStack)
        return qHash(dedupKey(), seed);
    char16_t buffer[onStack];
    return qHash(QStringView(buffer, writeCanonicalKey(buffer, &URL::isTrackingParameter)), seed);
}

qsizetype URL::writeCanonicalKey(char16_t* const begin, bool (*isTracking)(QStringView)) const
{
    const URLParts parts = URLParts::split(m_text);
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
        // Both schemes are written as "https", so the two forms of an address share a key.
        if (equalsIgnoringCase(parts.scheme, u"http"))
            put(u"https");
        else
            putLowered(parts.scheme);
        *out++ = u':';
    }

    if (parts.hasAuthority) {
        put(u"//");
        if (parts.hasUserInfo) {
            // Copied without lower-casing, as case can matter in a user name or password.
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
        // Decoding and encoding again leaves one spelling for each character: "/%7ea" and "/~a"
        // both come out as "/~a".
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
        // Must trim exactly as the branch above does, or one path would get different keys with
        // and without an escape in it.
        while (path.size() > 1 && path.endsWith(u'/'))
            path.chop(1);
        if (path != u"/")
            put(path);
    }

    if (parts.hasQuery) {
        bool first = true;
        // Empty items vanish, so "a&&b" equals "a&b". Kept items stay in their order and spelling:
        // "?a&b" and "?b&a" remain different keys.
        for (QStringView item : parts.query.tokenize(u'&', Qt::SkipEmptyParts)) {
            if (isTrackingItem(item, isTracking))
                continue;
            *out++ = first ? u'?' : u'&';
            put(item);
            // Cleared only once an item is written, so the first one kept gets the "?" even after
            // skipped ones, and a query of nothing but tracking leaves no "?" behind.
            first = false;
        }
    }
    // The fragment is never written, so addresses that differ only after "#" share a key.
    return out - begin;
}
