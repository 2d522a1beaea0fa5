#include "import/HTMLBookmarkParser.h"

#include "import/BookmarkFilter.h"
#include "import/NumberText.h"
#include "models/Dates.h"
#include "models/Tag.h"
#include "models/Text.h"

#include <QRegularExpression>

namespace {

constexpr QRegularExpression::PatternOptions htmlOptions = QRegularExpression::CaseInsensitiveOption |
                                                           QRegularExpression::DotMatchesEverythingOption |
                                                           QRegularExpression::UseUnicodePropertiesOption;

// The next occurrence of a fixed text at or after a position, remembered between calls. The scan
// asks with positions that mostly grow, so a text that is missing (an unclosed "<a" or "<h3", a
// file without ">") is searched for once, not once per tag: the scan stays linear.
class ForwardSearch {
public:
    // `needle` is ASCII and lower case; its first character is not a letter.
    ForwardSearch(QStringView text, QLatin1String needle) : m_text(text), m_needle(needle) {}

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
        const QChar first = QLatin1Char(m_needle[0]);
        const qsizetype length = m_needle.size();
        for (qsizetype at = m_text.indexOf(first, position); at >= 0; at = m_text.indexOf(first, at + 1)) {
            if (m_text.size() - at < length)
                return -1;
            qsizetype i = 1;
            while (i < length && m_text[at + i].toLower() == QLatin1Char(m_needle[i]))
                ++i;
            if (i == length)
                return at;
        }
        return -1;
    }

    QStringView m_text;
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

QString replaceNumericReferences(const QString& text)
{
    // Case-sensitive on purpose: "&#X41;" is not a reference.
    thread_local const QRegularExpression numeric(QStringLiteral("&#(x?)([0-9a-fA-F]+);"));
    QString result;
    qsizetype last = 0;
    QRegularExpressionMatchIterator it = numeric.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        result.append(QStringView(text).mid(last, match.capturedStart() - last));
        last = match.capturedEnd();
        bool ok = false;
        const uint value = match.capturedView(2).toUInt(&ok, match.capturedView(1).isEmpty() ? 10 : 16);
        if (ok && !(value >= 0xD800 && value <= 0xDFFF) && value < 0x110000) {
            const char32_t codePoint = value;
            result.append(QString::fromUcs4(&codePoint, 1));
        }
    }
    result.append(QStringView(text).mid(last));
    return result;
}

// White space as \\s in a pattern with Unicode properties: the separators, tab, line feed, vertical
// tab, form feed and carriage return, and U+0085 where the pattern library counts it (it changed).
bool isPatternSpace(QChar c)
{
    if (c.unicode() < 0x80)
        return c == u' ' || (c.unicode() >= 0x09 && c.unicode() <= 0x0D);
    static const bool nextLineIsSpace =
        QRegularExpression(QStringLiteral("\\s"), htmlOptions).match(QString(QChar(0x85))).hasMatch();
    if (c.unicode() == 0x85)
        return nextLineIsSpace;
    return c.isSpace();
}

// Where the next heading, link or list tag starts at or after `from`: "<h3", "<a" and white space,
// "<dl" or "</dl>" in any letter case; its start and the end of that text.
std::optional<std::pair<qsizetype, qsizetype>> nextStart(QStringView text, qsizetype from)
{
    auto is = [&text](qsizetype at, char16_t lower) {
        return at < text.size() && (text[at].unicode() | 0x20) == lower;
    };
    for (qsizetype at = text.indexOf(u'<', from); at >= 0; at = text.indexOf(u'<', at + 1)) {
        if (is(at + 1, u'h') && at + 2 < text.size() && text[at + 2] == u'3')
            return std::pair(at, at + 3);
        if (is(at + 1, u'a') && at + 2 < text.size() && isPatternSpace(text[at + 2]))
            return std::pair(at, at + 3);
        if (is(at + 1, u'd') && is(at + 2, u'l'))
            return std::pair(at, at + 3);
        if (at + 4 < text.size() && text[at + 1] == u'/' && is(at + 2, u'd') && is(at + 3, u'l') && text[at + 4] == u'>')
            return std::pair(at, at + 5);
    }
    return std::nullopt;
}

// How many links the text may hold: every "<a" or "<A" (a cheap upper bound for reserving).
qsizetype linkCount(QStringView text)
{
    qsizetype count = 0;
    for (qsizetype at = text.indexOf(u'<'); at >= 0 && at + 1 < text.size(); at = text.indexOf(u'<', at + 1))
        if ((text[at + 1].unicode() | 0x20) == u'a')
            ++count;
    return count;
}

// ADD_DATE: seconds since 1970, or microseconds when the number is above 1e10.
std::optional<QDateTime> addDate(const std::optional<QString>& value)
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

QStringList tagsOf(const std::optional<QString>& value)
{
    if (!value)
        return {};
    QStringList tags;
    const QString decoded = HTMLBookmarkParser::decode(*value);
    for (const QString& piece : decoded.split(u',', Qt::SkipEmptyParts))
        if (std::optional<QString> tag = Tag::normalize(piece))
            tags.append(*tag);
    return Tag::unique(tags);
}

} // namespace

QList<RawBookmark> HTMLBookmarkParser::parse(const QString& text, BrowserKind source)
{
    // Headings, links and list tags are found by their start ("<h3", "<a" and white space, "<dl",
    // "</dl>"); the rest of each tag with the remembered searches below rather than with lazy
    // patterns, which rescan the rest of the file for every unclosed tag.
    ForwardSearch tagEnd(text, QLatin1String(">"));
    ForwardSearch headingEnd(text, QLatin1String("</h3>"));
    ForwardSearch linkEnd(text, QLatin1String("</a>"));

    std::optional<QString> pendingFolder;
    QList<bool> lists;
    QStringList path;
    QList<RawBookmark> result;
    result.reserve(linkCount(text)); // one list, never grown

    qsizetype position = 0;
    qsizetype searched = 0;
    while (true) {
        const std::optional<std::pair<qsizetype, qsizetype>> found = nextStart(text, searched);
        if (!found)
            break;
        const auto [at, startEnd] = *found;
        searched = startEnd;
        if (at < position)
            continue; // inside a heading or link already read
        const QChar second = text[at + 1];

        if (second == u'/') { // </dl>
            position = startEnd;
            if (!lists.isEmpty() && lists.takeLast() && !path.isEmpty())
                path.removeLast();
            continue;
        }

        const qsizetype close = tagEnd.from(at + 3);
        if (close < 0)
            continue;
        const QChar lowered = second.toLower();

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
            pendingFolder = decode(text.mid(close + 1, end - close - 1));
        } else { // <a …>title</a>
            const qsizetype end = linkEnd.from(close + 1);
            if (end < 0)
                continue;
            position = end + 4;
            const QStringView attributes = QStringView(text).sliced(at + 3, close - at - 3);
            const std::optional<QString> href = attribute(u"href", attributes);
            if (!href)
                continue;
            std::optional<URL> url = BookmarkFilter::makeURL(decode(*href));
            if (!url)
                continue;
            RawBookmark raw;
            raw.title = decode(text.mid(close + 1, end - close - 1));
            raw.url = std::move(*url);
            raw.path = path;
            raw.dateAdded = addDate(attribute(u"add_date", attributes));
            raw.source = source;
            raw.tags = tagsOf(attribute(u"tags", attributes));
            result.append(std::move(raw));
        }
    }
    return result;
}

std::optional<QString> HTMLBookmarkParser::attribute(QStringView name, QStringView attributes)
{
    // The name must begin the attribute text or follow white space, so DATA-HREF is not HREF.
    // A double-quoted value is preferred to a single-quoted one at the same place.
    const qsizetype length = attributes.size();
    for (qsizetype at = 0; at + name.size() <= length; ++at) {
        if (at > 0 && !isPatternSpace(attributes[at - 1]))
            continue;
        qsizetype i = 0;
        while (i < name.size() && attributes[at + i].toCaseFolded() == name[i])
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
            return attributes.sliced(next + 1, close - next - 1).toString();
    }
    return std::nullopt;
}

QString HTMLBookmarkParser::decode(const QString& fragment)
{
    QString text = fragment.contains(u'<') ? removeMarkup(fragment) : fragment;
    if (text.contains(u'&')) {
        text.replace(QLatin1String("&lt;"), QLatin1String("<"));
        text.replace(QLatin1String("&gt;"), QLatin1String(">"));
        text.replace(QLatin1String("&quot;"), QLatin1String("\""));
        text.replace(QLatin1String("&#39;"), QLatin1String("'"));
        text.replace(QLatin1String("&apos;"), QLatin1String("'"));
        text.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
        text.replace(QLatin1String("&amp;"), QLatin1String("&")); // last, so "&amp;lt;" stays "&lt;"
        if (text.contains(QLatin1String("&#")))
            text = replaceNumericReferences(text);
    }
    return Text::trimmed(text);
}
