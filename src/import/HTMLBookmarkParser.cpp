#include "import/HTMLBookmarkParser.h"

#include "import/BookmarkFilter.h"
#include "import/NumberText.h"
#include "models/Dates.h"
#include "models/Tag.h"
#include "models/Text.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <simdjson.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr QRegularExpression::PatternOptions htmlOptions = QRegularExpression::CaseInsensitiveOption |
                                                           QRegularExpression::DotMatchesEverythingOption |
                                                           QRegularExpression::UseUnicodePropertiesOption;

// The file's text as the scan reads it: UTF-16 (any decoded text) or valid UTF-8 bytes, read in
// place without decoding the whole file. Positions are units of the text (UTF-16 units or bytes);
// every position the scan stops at is an ASCII character, so the pieces between them are whole.
class UTF16Text {
public:
    explicit UTF16Text(QStringView text) : m_text(text) {}

    qsizetype size() const { return m_text.size(); }
    char32_t at(qsizetype i) const { return m_text[i].unicode(); }
    // Case-insensitive for ASCII letters, as tag names are.
    char32_t lowerAt(qsizetype i) const { return m_text[i].toLower().unicode(); }
    qsizetype indexOf(char c, qsizetype from) const { return m_text.indexOf(QLatin1Char(c), from); }
    // The length of the white space (as \s in the patterns) at a position, 0 when there is none.
    qsizetype spaceAt(qsizetype i) const;
    QString piece(qsizetype from, qsizetype to) const { return m_text.sliced(from, to - from).toString(); }
    QStringView view(qsizetype from, qsizetype to) { return m_text.sliced(from, to - from); }
    // Where the first `units` UTF-16 units from `from` end, before `to` and never inside a pair.
    qsizetype afterUnits(qsizetype from, qsizetype to, qsizetype units) const
    {
        if (to - from <= units)
            return to;
        qsizetype end = from + units;
        if (m_text[end - 1].isHighSurrogate() && m_text[end].isLowSurrogate())
            --end;
        return end;
    }

private:
    QStringView m_text;
};

class UTF8Text {
public:
    explicit UTF8Text(QByteArrayView bytes) : m_bytes(bytes) {}

    qsizetype size() const { return m_bytes.size(); }
    char32_t at(qsizetype i) const { return static_cast<unsigned char>(m_bytes[i]); }
    // Only ASCII bytes are lowered: no character outside ASCII lowers to one of the searched texts
    // (">", "</h3>", "</a>"), and the bytes of such a character are never ASCII.
    char32_t lowerAt(qsizetype i) const
    {
        const char32_t c = at(i);
        return c >= u'A' && c <= u'Z' ? c + 32 : c;
    }
    qsizetype indexOf(char c, qsizetype from) const
    {
        if (from >= m_bytes.size())
            return -1;
        const void* found = std::memchr(m_bytes.data() + from, c, static_cast<size_t>(m_bytes.size() - from));
        return found ? static_cast<const char*>(found) - m_bytes.data() : -1;
    }
    qsizetype spaceAt(qsizetype i) const;
    QString piece(qsizetype from, qsizetype to) const
    {
        QString text;
        decodeInto(text, from, to);
        return text;
    }
    // Decoded into one buffer that every call reuses: valid until the next call.
    QStringView view(qsizetype from, qsizetype to)
    {
        decodeInto(m_buffer, from, to);
        return m_buffer;
    }
    // Where the characters that decode to the first `units` UTF-16 units from `from` end, before
    // `to` (a character beyond U+FFFF, two units, is taken whole or not at all).
    qsizetype afterUnits(qsizetype from, qsizetype to, qsizetype units) const
    {
        if (to - from <= units)
            return to;
        qsizetype at = from;
        while (at < to) {
            const auto lead = static_cast<unsigned char>(m_bytes[at]);
            const qsizetype length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
            const qsizetype width = length == 4 ? 2 : 1;
            if (width > units)
                break;
            units -= width;
            at += length; // valid UTF-8: the character is whole
        }
        return std::min(at, to);
    }

private:
    // A byte order mark inside the file is a character of the text, as in the decoded file.
    void decodeInto(QString& text, qsizetype from, qsizetype to) const
    {
        const QByteArrayView bytes = m_bytes.sliced(from, to - from);
        text.resize(bytes.size()); // a UTF-8 text never has more UTF-16 units than bytes
        QStringDecoder utf8(QStringDecoder::Utf8,
                            QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        const QChar* end = utf8.appendToBuffer(text.data(), bytes);
        text.truncate(end - text.constData());
    }

    QByteArrayView m_bytes;
    QString m_buffer;
};

// The next occurrence of a fixed text at or after a position, remembered between calls. The scan
// asks with positions that mostly grow, so a text that is missing (an unclosed "<a" or "<h3", a
// file without ">") is searched for once, not once per tag: the scan stays linear.
template <typename Text> class ForwardSearch {
public:
    // `needle` is ASCII and lower case; its first character is not a letter.
    ForwardSearch(const Text& text, QLatin1String needle) : m_text(text), m_needle(needle) {}

    qsizetype from(qsizetype position)
    {
        if (m_known && position >= m_queried && (m_found < 0 || m_found >= position))
            return m_found;
        m_found = find(position);
        m_queried = position;
        m_known = true;
        return m_found;
    }

private:
    // Case-insensitive for ASCII letters, as the tag names are; a fast scan for the first character.
    qsizetype find(qsizetype position) const
    {
        const char first = m_needle.at(0).toLatin1();
        const qsizetype length = m_needle.size();
        for (qsizetype at = m_text.indexOf(first, position); at >= 0; at = m_text.indexOf(first, at + 1)) {
            if (m_text.size() - at < length)
                return -1;
            qsizetype i = 1;
            while (i < length &&
                   m_text.lowerAt(at + i) == static_cast<unsigned char>(m_needle.at(i).toLatin1()))
                ++i;
            if (i == length)
                return at;
        }
        return -1;
    }

    const Text& m_text;
    QLatin1String m_needle;
    qsizetype m_queried = 0;
    qsizetype m_found = -1;
    bool m_known = false;
};

// Removes every "<…>" (at least one character that is not ">" between the brackets).
QString removeMarkup(const QString& text)
{
    QString result;
    result.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf(u'<', i);
        if (open < 0 || open + 1 >= text.size()) {
            result.append(QStringView(text).mid(i));
            break;
        }
        if (text[open + 1] == u'>') { // "<>" is no markup
            result.append(QStringView(text).mid(i, open + 2 - i));
            i = open + 2;
            continue;
        }
        const qsizetype close = text.indexOf(u'>', open + 1);
        if (close < 0) {
            result.append(QStringView(text).mid(i));
            break;
        }
        result.append(QStringView(text).mid(i, open - i));
        i = close + 1;
    }
    return result;
}

// "&lt;", "&gt;", "&quot;", "&#39;", "&apos;", "&nbsp;" and "&amp;" in one pass from left to right.
// References cannot overlap (each starts with "&" and holds none), and only "&amp;" yields an "&",
// so this is what replacing each in turn gives with "&amp;" last: "&amp;lt;" stays "&lt;".
QString replaceNamedReferences(const QString& text)
{
    static constexpr std::pair<QLatin1StringView, char16_t> named[] = {
        {QLatin1StringView("&lt;"), u'<'},    {QLatin1StringView("&gt;"), u'>'},
        {QLatin1StringView("&quot;"), u'"'},  {QLatin1StringView("&#39;"), u'\''},
        {QLatin1StringView("&apos;"), u'\''}, {QLatin1StringView("&nbsp;"), u' '},
        {QLatin1StringView("&amp;"), u'&'},
    };
    QString result;
    qsizetype last = 0;
    for (qsizetype at = text.indexOf(u'&'); at >= 0; at = text.indexOf(u'&', at + 1)) {
        const QStringView rest = QStringView(text).sliced(at);
        for (const auto& [reference, character] : named) {
            if (rest.startsWith(reference)) {
                if (result.isEmpty())
                    result.reserve(text.size());
                result.append(QStringView(text).sliced(last, at - last));
                result.append(QChar(character));
                last = at + reference.size();
                at = last - 1;
                break;
            }
        }
    }
    if (last == 0)
        return text;
    result.append(QStringView(text).sliced(last));
    return result;
}

// "&#" and decimal digits, or "&#x" and hexadecimal ones, then ";" (the pattern
// "&#(x?)([0-9a-fA-F]+);", matched from left to right): the character of that number, or nothing
// where the number is none (a letter among decimal digits, a surrogate, beyond U+10FFFF). Scanned
// by hand: a pattern's cost for each of millions of references in a hostile file adds up to seconds.
QString replaceNumericReferences(const QString& text)
{
    auto hexValue = [](char16_t c) -> int {
        if (c >= u'0' && c <= u'9')
            return c - u'0';
        if (c >= u'a' && c <= u'f')
            return c - u'a' + 10;
        if (c >= u'A' && c <= u'F')
            return c - u'A' + 10;
        return -1;
    };
    const QStringView view(text);
    const qsizetype size = view.size();
    QString result;
    qsizetype last = 0;
    for (qsizetype at = view.indexOf(u'&'); at >= 0; at = view.indexOf(u'&', at + 1)) {
        if (at + 1 >= size || view[at + 1] != u'#')
            continue;
        qsizetype digits = at + 2;
        const bool hex = digits < size && view[digits] == u'x'; // case-sensitive: "&#X41;" is not one
        if (hex)
            ++digits;
        qsizetype end = digits;
        while (end < size && hexValue(view[end].unicode()) >= 0)
            ++end;
        if (end == digits || end >= size || view[end] != u';')
            continue; // (with "x" and no digit after it, "x" is no digit either)
        // The number, as an unsigned 32-bit reading of the digits would give it (none beyond that).
        quint64 value = 0;
        bool ok = true;
        for (qsizetype i = digits; i < end && ok; ++i) {
            const int digit = hexValue(view[i].unicode());
            ok = hex || digit < 10;
            value = value * (hex ? 16 : 10) + static_cast<quint64>(digit);
            ok = ok && value <= 0xFFFFFFFFu;
        }
        if (result.isEmpty())
            result.reserve(size);
        result.append(view.sliced(last, at - last));
        if (ok && !(value >= 0xD800 && value <= 0xDFFF) && value < 0x110000) {
            const char32_t codePoint = static_cast<char32_t>(value);
            result.append(QString::fromUcs4(&codePoint, 1));
        }
        last = end + 1;
        at = end;
    }
    if (last == 0)
        return text;
    result.append(view.sliced(last));
    return result;
}

// White space as \\s in a pattern with Unicode properties: the separators, tab, line feed, vertical
// tab, form feed and carriage return, and U+0085 where the pattern library counts it (it changed).
bool isPatternSpaceBeyondASCII(QChar c);

inline bool isPatternSpace(QChar c)
{
    if (c.unicode() < 0x80)
        return c == u' ' || (c.unicode() >= 0x09 && c.unicode() <= 0x0D);
    return isPatternSpaceBeyondASCII(c);
}

bool isPatternSpaceBeyondASCII(QChar c)
{
    static const bool nextLineIsSpace =
        QRegularExpression(QStringLiteral("\\s"), htmlOptions).match(QString(QChar(0x85))).hasMatch();
    if (c.unicode() == 0x85)
        return nextLineIsSpace;
    return c.isSpace();
}

qsizetype UTF16Text::spaceAt(qsizetype i) const
{
    return isPatternSpace(m_text[i]) ? 1 : 0;
}

qsizetype UTF8Text::spaceAt(qsizetype i) const
{
    // The text is valid UTF-8, so a lead byte has all its continuation bytes.
    const auto lead = static_cast<unsigned char>(m_bytes[i]);
    if (lead < 0x80)
        return isPatternSpace(QChar(lead)) ? 1 : 0;
    const qsizetype length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (length == 4)
        return 0; // beyond U+FFFF: a surrogate pair in UTF-16, never white space
    char32_t c = lead & (length == 3 ? 0x0F : 0x1F);
    for (qsizetype k = 1; k < length; ++k)
        c = (c << 6) | (static_cast<unsigned char>(m_bytes[i + k]) & 0x3F);
    return isPatternSpace(QChar(c)) ? length : 0;
}

// Where the next heading, link or list tag starts at or after `from`: "<h3", "<a" and white space,
// "<dl" or "</dl>" in any letter case; its start and the end of that text.
template <typename Text>
std::optional<std::pair<qsizetype, qsizetype>> nextStart(const Text& text, qsizetype from)
{
    auto is = [&text](qsizetype at, char16_t lower) {
        return at < text.size() && (text.at(at) | 0x20) == lower;
    };
    for (qsizetype at = text.indexOf('<', from); at >= 0; at = text.indexOf('<', at + 1)) {
        if (is(at + 1, u'h') && at + 2 < text.size() && text.at(at + 2) == u'3')
            return std::pair(at, at + 3);
        if (is(at + 1, u'a') && at + 2 < text.size())
            if (const qsizetype space = text.spaceAt(at + 2))
                return std::pair(at, at + 2 + space);
        if (is(at + 1, u'd') && is(at + 2, u'l'))
            return std::pair(at, at + 3);
        if (at + 4 < text.size() && text.at(at + 1) == u'/' && is(at + 2, u'd') && is(at + 3, u'l') &&
            text.at(at + 4) == u'>')
            return std::pair(at, at + 5);
    }
    return std::nullopt;
}

// How many links the text may hold: every "<a" or "<A" (a cheap upper bound for reserving).
template <typename Text> qsizetype linkCount(const Text& text)
{
    qsizetype count = 0;
    for (qsizetype at = text.indexOf('<', 0); at >= 0 && at + 1 < text.size(); at = text.indexOf('<', at + 1))
        if ((text.at(at + 1) | 0x20) == u'a')
            ++count;
    return count;
}

// Case folding, without a call for ASCII.
inline QChar caseFolded(QChar c)
{
    if (c.unicode() < 0x80)
        return c.unicode() >= u'A' && c.unicode() <= u'Z' ? QChar(c.unicode() + 32) : c;
    return c.toCaseFolded();
}

std::optional<QStringView> attributeView(QStringView name, QStringView attributes)
{
    // The name must begin the attribute text or follow white space, so DATA-HREF is not HREF.
    // A double-quoted value is preferred to a single-quoted one at the same place.
    const qsizetype length = attributes.size();
    for (qsizetype at = 0; at + name.size() <= length; ++at) {
        if (at > 0 && !isPatternSpace(attributes[at - 1]))
            continue;
        qsizetype i = 0;
        while (i < name.size() && caseFolded(attributes[at + i]) == name[i])
            ++i;
        if (i < name.size())
            continue;
        qsizetype next = at + i;
        while (next < length && isPatternSpace(attributes[next]))
            ++next;
        if (next >= length || attributes[next] != u'=')
            continue;
        ++next;
        while (next < length && isPatternSpace(attributes[next]))
            ++next;
        if (next >= length || (attributes[next] != u'"' && attributes[next] != u'\''))
            continue;
        const qsizetype close = attributes.indexOf(attributes[next], next + 1);
        if (close >= 0)
            return attributes.sliced(next + 1, close - next - 1);
    }
    return std::nullopt;
}

// ADD_DATE: seconds since 1970, or microseconds when the number is above 1e10.
std::optional<QDateTime> addDate(std::optional<QStringView> value)
{
    if (!value)
        return std::nullopt;
    const std::optional<double> number = NumberText::toDouble(*value);
    if (!number || !(*number > 0))
        return std::nullopt;
    double seconds = *number;
    if (seconds > 10000000000.0)
        seconds /= 1000000.0;
    return Dates::fromUnixSeconds(seconds); // refuses what is not finite or outside 1970..9999
}

QStringList tagsOf(std::optional<QStringView> value)
{
    if (!value)
        return {};
    QStringList tags;
    const QString decoded = HTMLBookmarkParser::decode(value->toString());
    for (const QString& piece : decoded.split(u',', Qt::SkipEmptyParts))
        if (std::optional<QString> tag = Tag::normalize(piece))
            tags.append(*tag);
    return Tag::unique(tags);
}

// A heading's or link's name, from at most its first longestNameSource units.
template <typename Text> QString decodedName(const Text& text, qsizetype from, qsizetype to)
{
    return HTMLBookmarkParser::decode(
        text.piece(from, text.afterUnits(from, to, HTMLBookmarkParser::longestNameSource)));
}

template <typename Text>
QList<RawBookmark> parseText(Text& text, BrowserKind source, BookmarkFilter::Refused* refused)
{
    // Headings, links and list tags are found by their start ("<h3", "<a" and white space, "<dl",
    // "</dl>"); the rest of each tag with the remembered searches below rather than with lazy
    // patterns, which rescan the rest of the file for every unclosed tag.
    ForwardSearch<Text> tagEnd(text, QLatin1String(">"));
    ForwardSearch<Text> headingEnd(text, QLatin1String("</h3>"));
    ForwardSearch<Text> linkEnd(text, QLatin1String("</a>"));

    std::optional<QString> pendingFolder;
    QList<bool> lists;
    QStringList path;
    QList<RawBookmark> result;
    result.reserve(linkCount(text)); // one list, never grown

    qsizetype position = 0;
    qsizetype searched = 0;
    while (true) {
        // Starts inside a heading or link already read are passed over, not looked at one by one.
        const std::optional<std::pair<qsizetype, qsizetype>> found =
            nextStart(text, std::max(searched, position));
        if (!found)
            break;
        const auto [at, startEnd] = *found;
        searched = startEnd;
        if (at < position)
            continue; // inside a heading or link already read
        const char32_t second = text.at(at + 1);

        if (second == u'/') { // </dl>
            position = startEnd;
            if (!lists.isEmpty() && lists.takeLast() && !path.isEmpty())
                path.removeLast();
            continue;
        }

        const qsizetype close = tagEnd.from(startEnd);
        if (close < 0)
            continue;
        const char32_t lowered = second | 0x20; // an ASCII letter

        if (lowered == u'd') { // <dl …>
            position = close + 1;
            if (pendingFolder) {
                path.append(*pendingFolder);
                lists.append(true);
            } else {
                lists.append(false);
            }
            pendingFolder.reset();
        } else if (lowered == u'h') { // <h3 …>name</h3>
            const qsizetype end = headingEnd.from(close + 1);
            if (end < 0)
                continue;
            position = end + 5;
            pendingFolder = decodedName(text, close + 1, end);
        } else { // <a …>title</a>
            const qsizetype end = linkEnd.from(close + 1);
            if (end < 0)
                continue;
            position = end + 4;
            const QStringView attributes = text.view(startEnd, close);
            const std::optional<QStringView> href = attributeView(u"href", attributes);
            if (!href)
                continue;
            std::optional<URL> url =
                BookmarkFilter::makeURL(HTMLBookmarkParser::decode(href->toString()), refused);
            if (!url)
                continue;
            RawBookmark raw;
            raw.title = decodedName(text, close + 1, end);
            raw.url = std::move(*url);
            raw.path = path;
            raw.dateAdded = addDate(attributeView(u"add_date", attributes));
            raw.source = source;
            raw.tags = tagsOf(attributeView(u"tags", attributes));
            result.append(std::move(raw));
        }
    }
    return result;
}

} // namespace

QList<RawBookmark> HTMLBookmarkParser::parse(const QString& text, BrowserKind source,
                                             BookmarkFilter::Refused* refused)
{
    UTF16Text utf16(text);
    return parseText(utf16, source, refused);
}

std::optional<QList<RawBookmark>> HTMLBookmarkParser::parseUTF8(QByteArrayView bytes, BrowserKind source,
                                                                BookmarkFilter::Refused* refused)
{
    if (!simdjson::validate_utf8(bytes.data(), static_cast<size_t>(bytes.size())))
        return std::nullopt;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3); // a byte order mark, which decoding drops
    UTF8Text utf8(bytes);
    return parseText(utf8, source, refused);
}

std::optional<QString> HTMLBookmarkParser::attribute(QStringView name, QStringView attributes)
{
    const std::optional<QStringView> value = attributeView(name, attributes);
    return value ? std::optional<QString>(value->toString()) : std::nullopt;
}

QString HTMLBookmarkParser::decode(const QString& fragment)
{
    QString text = fragment.contains(u'<') ? removeMarkup(fragment) : fragment;
    if (text.contains(u'&')) {
        text = replaceNamedReferences(text);
        if (text.contains(QLatin1String("&#")))
            text = replaceNumericReferences(text);
    }
    return Text::trimmed(text);
}
