// The bookmark HTML reader finds tags and attributes by hand; these compare it with the patterns
// that say what it must find, on hostile texts and on a generated file.
#include "import/HTMLBookmarkParser.h"

#include "import/BookmarkFilter.h"

#include <QRegularExpression>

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
    std::mt19937 random(5);
    QString soup;
    for (int i = 0; i < 3000; ++i)
        soup += pieces[static_cast<qsizetype>(random() % pieces.size())].arg(i);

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
