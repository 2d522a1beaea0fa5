// The bookmark HTML reader finds tags and attributes by hand; these compare it with the patterns
// that say what it must find, on hostile texts and on a generated file.
#include "import/HTMLBookmarkParser.h"

#include "import/BookmarkFilter.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <gtest/gtest.h>

#include <random>

namespace {

constexpr QRegularExpression::PatternOptions options = QRegularExpression::CaseInsensitiveOption |
                                                       QRegularExpression::DotMatchesEverythingOption |
                                                       QRegularExpression::UseUnicodePropertiesOption;

std::optional<QString> attributeByPattern(const QString& name, const QString& attributes)
{
    const QRegularExpression pattern(
        QStringLiteral("(?<!\\S)%1\\s*=\\s*\"([^\"]*)\"|(?<!\\S)%1\\s*=\\s*'([^']*)'").arg(name), options);
    const QRegularExpressionMatch match = pattern.match(attributes);
    if (!match.hasMatch())
        return std::nullopt;
    return match.capturedStart(1) >= 0 ? match.captured(1) : match.captured(2);
}

// The texts tried: a name in every letter case and with look-alike letters (ſ folds to s, K to k),
// white space of several kinds, a name inside another, quotes missing, mixed or repeated.
const QStringList hostileAttributes{
    "HREF=\"https://a.example/\"",
    "href = 'https://b.example/' ADD_DATE=\"12\"",
    "data-href=\"x\" href=\"y\"",
    "xhref=\"x\"",
    "href=\"unclosed href='single'",
    "href='a\"b' href=\"c\"",
    "href\u00a0=\u2028\"nbsp\"",
    "\u0085href=\"next-line\"",
    "\u3000tags=\"ideographic\"",
    "TAGS=\"a,b\" ta\u017fgs=\"x\" ta\u017f=\"long-s\" tag\u017f=\"folded\"",
    "add_date=\"1\"add_date=\"2\"",
    "href=",
    "href=\"",
    "",
    "href=\"\"",
    "\thref\n=\n\"lines\"",
    "h\u0130ref=\"dotted\" HR\u0130EF=\"x\"",
    "\U0001F600href=\"after-emoji\" href=\"plain\"",
};

// 3000 pieces drawn at random, each with its number filled in.
QString soupOf(const QStringList& pieces, unsigned seed)
{
    std::mt19937 random(seed);
    QString soup;
    for (int i = 0; i < 3000; ++i)
        soup += pieces[static_cast<qsizetype>(random() % pieces.size())].arg(i);
    return soup;
}

} // namespace

TEST(HTMLScan, AttributesAreFoundWhereThePatternFindsThem)
{
    for (const QString& text : hostileAttributes)
        for (const QString& name :
             {QStringLiteral("href"), QStringLiteral("add_date"), QStringLiteral("tags")})
            EXPECT_EQ(HTMLBookmarkParser::attribute(name, text), attributeByPattern(name, text))
                << name.toStdString() << " in " << text.toStdString();
}

TEST(HTMLScan, TagStartsAreFoundWhereThePatternFindsThem)
{
    // Random soup of tag starts, letter cases and white space: every link the pattern-driven
    // reading would keep, in order, with its folder path.
    const QStringList pieces{"<DT><A HREF=\"https://a.example/%1\">A %1</A>",
                             "<a\u00a0href=\"https://b.example/%1\">b</a>",
                             "<a\u0085href=\"https://c.example/%1\">c</a>",
                             "<ahref=\"https://d.example/%1\">d</a>",
                             "<DL><p>",
                             "</DL><p>",
                             "</dl >",
                             "<dL>",
                             "<H3>Folder %1</H3>",
                             "<h3 x>F</h3>",
                             "<h4>",
                             "<A\tHREF='https://e.example/%1'>e</A>",
                             "<",
                             "</",
                             "</d",
                             "<a",
                             "text ",
                             "\n"};
    const QString soup = soupOf(pieces, 5);

    // The same reading, straightforwardly: tag starts by the pattern the scan stands for, the
    // rest of each tag by plain searches, what lies inside a heading or link skipped.
    const QRegularExpression start(QStringLiteral("<(?:h3|a\\s|dl|/dl>)"), options);
    QStringList expected;
    qsizetype position = 0;
    for (QRegularExpressionMatchIterator it = start.globalMatch(soup); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const qsizetype at = match.capturedStart();
        if (at < position)
            continue;
        const QChar second = soup[at + 1].toLower();
        if (second == u'/') {
            position = match.capturedEnd();
            continue;
        }
        const qsizetype close = soup.indexOf(u'>', at + 3);
        if (close < 0)
            continue;
        if (second == u'd') {
            position = close + 1;
            continue;
        }
        const QString endTag = second == u'h' ? QStringLiteral("</h3>") : QStringLiteral("</a>");
        const qsizetype end = soup.indexOf(endTag, close + 1, Qt::CaseInsensitive);
        if (end < 0)
            continue;
        position = end + endTag.size();
        if (second == u'a')
            if (const std::optional<QString> href =
                    attributeByPattern(QStringLiteral("href"), soup.mid(at + 3, close - at - 3)))
                if (const std::optional<URL> url = BookmarkFilter::makeURL(HTMLBookmarkParser::decode(*href)))
                    expected.append(url->absoluteString());
    }
    ASSERT_GT(expected.size(), 100);

    QStringList found;
    for (const RawBookmark& raw : HTMLBookmarkParser::parse(soup, BrowserKind::file))
        found.append(raw.url.absoluteString());
    EXPECT_EQ(found, expected);
}

namespace {

// The general reading of a file: its bytes decoded as UTF-8 as a whole, then scanned.
std::optional<QList<RawBookmark>> decodedReading(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return std::nullopt;
    return HTMLBookmarkParser::parse(text, BrowserKind::file);
}

void expectSameReading(const QByteArray& bytes)
{
    const std::optional<QList<RawBookmark>> expected = decodedReading(bytes);
    const std::optional<QList<RawBookmark>> found = HTMLBookmarkParser::parseUTF8(bytes, BrowserKind::file);
    ASSERT_EQ(found.has_value(), expected.has_value()) << bytes.toHex(' ').toStdString();
    if (!expected)
        return;
    ASSERT_EQ(found->size(), expected->size()) << bytes.toStdString();
    for (qsizetype i = 0; i < expected->size(); ++i)
        EXPECT_EQ(found->at(i), expected->at(i)) << "link " << i << " of " << bytes.toStdString();
}

} // namespace

TEST(HTMLScan, BytesReadInPlaceGiveWhatTheDecodedTextGives)
{
    // White space of every width after "<a" (one to three bytes), characters beyond U+FFFF next to
    // tags, look-alike letters in attribute names and end tags (K, ſ, İ), references, a byte order
    // mark, nested folders with non-ASCII names, and unclosed tags.
    const QStringList documents{
        "\uFEFF<DL><p><DT><A HREF=\"https://bom.example/\">after a byte order mark</A></DL>",
        "<a\u00a0href=\"https://nbsp.example/\">two bytes</a><a\u2003href=\"https://em.example/\">three</a>",
        "<a\u3000href=\"https://ideographic.example/\">x</a><a\u0085href=\"https://nel.example/\">y</a>",
        "<a\u2028href=\"https://line-separator.example/\">z</a><a\U0001F600href=\"https://emoji.example/"
        "\">no</a>",
        "<a href=\"https://kelvin.example/\">title</\u212A><a href=\"https://next.example/\">n</a></a>",
        "<A HREF=\"https://tags.example/\" ta\u017fgs=\"x\" TAG\u017f=\"long,s\">t</A>",
        "<A H\u0130REF=\"https://dotted.example/\" HREF=\"https://plain.example/\">\u00e9t\u00e9</A>",
        "<DL><H3>Caf\u00e9 \U0001F375</H3><DL><p><DT><A "
        "HREF=\"https://caf\u00e9.example/men\u00fc?q=\u6771\u4eac\">"
        "\u6771\u4eac &amp; caf\u00e9 &#x1F600; &#233;</A></DL><H3>\u05e2\u05d1\u05e8\u05d9\u05ea</H3><DL>"
        "<A HREF=\"https://rtl.example/\" ADD_DATE=\"1700000000\" TAGS=\"\u05d0,\u00c9t\u00e9, "
        "#Caf\u00e9\">r</A></DL></DL>",
        "<a href=\"https://unclosed.example/\">no end<h3>also none",
        "<a href=\"https://x.example/\u00a0\">\u00a0 spaced \u2003</a><a href=' https://y.example/ '>y</a>",
        "<A HREF=\"https://a.example/\"><b>bold</b> \U0001F468\u200D\U0001F469 family</A>",
        "",
        "\u00e9",
        "<",
        "<a\u00a0",
    };
    for (const QString& document : documents)
        expectSameReading(document.toUtf8());
}

TEST(HTMLScan, BytesThatAreNotUTF8AreRefusedAsDecodingRefusesThem)
{
    const QByteArray link("<A HREF=\"https://a.example/\">");
    const QList<QByteArray> pieces{
        "\xC0\xAF",         // overlong
        "\xE0\x80\xAF",     // overlong, three bytes
        "\xED\xA0\x80",     // a surrogate
        "\xF4\x90\x80\x80", // beyond U+10FFFF
        "\xE2\x82",         // cut short
        "\x80",             // a lone continuation byte
        "\xFF",
        "\xEF\xBF\xBE",     // a noncharacter, which is valid
        "\xF4\x8F\xBF\xBF", // the last code point
        "\xF0\x9F\x98\x80", // an emoji
        QByteArray("\0", 1),
        "\xEF\xBB\xBF", // a byte order mark inside the text
    };
    for (const QByteArray& piece : pieces) {
        expectSameReading(link + piece + "</A>");
        expectSameReading(piece + link + "t</A>");
        expectSameReading(link + "t</A>" + piece);
        expectSameReading("<a" + piece + "href=\"https://b.example/\">b</a>");
    }
}

TEST(HTMLScan, GeneratedFilesReadInPlaceGiveWhatTheDecodedTextGives)
{
    const QStringList pieces{
        "<DT><A HREF=\"https://a.example/%1\" ADD_DATE=\"17000%1\">A %1 \u00e9</A>",
        "<a\u00a0href=\"https://b.example/\u00fc/%1\" tags=\"\u00c9,x%1\">b \U0001F600</a>",
        "<a\u2003href=\"https://c.example/%1\">c</\u212A>",
        "<A\tHREF='https://\u6771\u4eac.example/%1'>&#x41;&amp;%1</A>",
        "<DL><p>",
        "</DL><p>",
        "<H3>Folder \u00e9 %1</H3>",
        "<h3>\U0001F375</h3>",
        "<",
        "<a",
        "\u00a0",
        "text ",
        "\n"};
    const QByteArray bytes = soupOf(pieces, 7).toUtf8();
    ASSERT_GT(HTMLBookmarkParser::parseUTF8(bytes, BrowserKind::file)->size(), 300);
    expectSameReading(bytes);
}
