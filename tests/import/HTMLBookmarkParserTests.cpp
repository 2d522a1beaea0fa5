/*
 * Feeds small hand-written and generated bookmark pages to HTMLBookmarkParser and compares titles,
 * addresses, folder paths, tags and dates with values worked out by hand or by a plainer second
 * reading. Tests that need links go through read(), which fixes the source as BrowserKind::file;
 * those about names alone call decode() directly. The last two tests also send the same page
 * through parseUTF8() as bytes, so both entry points have to agree. The tests share no state and
 * can run in any order.
 */
#include "import/HTMLBookmarkParser.h"
#include "models/LibrarySnapshot.h"
#include "models/Text.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <random>

namespace {

QList<RawBookmark> read(const QString& html)
{
    return HTMLBookmarkParser::parse(html, BrowserKind::file);
}

// Built in UTC because ADD_DATE counts from the epoch: 1700000000 has to be 2023-11-14 22:13:20
// whatever time zone the test machine is set to.
QDateTime utc(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

} // namespace

TEST(HTMLBookmarkParser, DecodesNamesAndTitles)
{
    // The pairs fix the order of the steps: "&amp;#38;" turns into "&#38;" and then into "&",
    // while "&amp;lt;" stops at "&lt;". A numeric reference that names no character is dropped
    // whole, as in "&#1F;", where the missing x means base 10 and F is no decimal digit.
    // 18446744073709551681 is 2^64 + 65, so a reader that wrapped around would give "A". "&#X41;"
    // stays as written, since only a lower-case x marks hexadecimal.
    const std::pair<QString, QString> cases[] = {
        {"Tom &amp; Jerry", "Tom & Jerry"},
        {"&amp;lt;b&amp;gt;", "&lt;b&gt;"},
        {"&amp;#38;", "&"},
        {"&#x41;&#66;", "AB"},
        {"&#X41;", "&#X41;"},
        {"a&#xD800;b", "ab"},
        {"a&#x110000;b", "ab"},
        {"a&#99999999999;b", "ab"},
        {"a&#x10000000000000041;b", "ab"}, // beyond 64 bits too: never read as what is left of it
        {"a&#18446744073709551681;b", "ab"},
        {"&#0000000000000000000065;", "A"},
        {"a&#1F;b", "ab"},
        {"&#x1F600;", QString::fromUtf8("\U0001F600")},
        {"<b>Bold</b> title", "Bold title"},
        {"a <> b", "a <> b"},
        {"&lt;&gt;&quot;&#39;&apos;", "<>\"''"},
        {"x&nbsp;y", "x y"},
        {"   ", ""},
        {QString::fromUtf8("\u00A0 padded\n"), "padded"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(HTMLBookmarkParser::decode(in), out) << in.toStdString();
}

// Named references are replaced in one pass; it must give what replacing each in turn gives
// ("&amp;" last), then numeric references, on generated runs of references and their pieces.
TEST(HTMLBookmarkParser, ReferencesDecodeAsReplacingEachInTurn)
{
    auto inTurn = [](QString text) {
        text.replace(QLatin1String("&lt;"), QLatin1String("<"));
        text.replace(QLatin1String("&gt;"), QLatin1String(">"));
        text.replace(QLatin1String("&quot;"), QLatin1String("\""));
        text.replace(QLatin1String("&#39;"), QLatin1String("'"));
        text.replace(QLatin1String("&apos;"), QLatin1String("'"));
        text.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
        // Replaced earlier, "&amp;lt;" would become "&lt;" and then go on to "<"; in this place it
        // ends as "&lt;".
        text.replace(QLatin1String("&amp;"), QLatin1String("&"));
        // Hexadecimal letters match even without the x, so "&#1F;" is found, fails to convert in
        // base 10 below and is removed instead of staying in the text.
        const QRegularExpression numeric(QStringLiteral("&#(x?)([0-9a-fA-F]+);"));
        QString result;
        qsizetype last = 0;
        for (QRegularExpressionMatchIterator it = numeric.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            result += QStringView(text).mid(last, match.capturedStart() - last);
            last = match.capturedEnd();
            bool ok = false;
            // A number too big for uint, such as 4294967296, clears ok; 4294967295 still converts
            // and is turned away by the limit on the next line. Zero passes both, so "&#0;"
            // becomes U+0000.
            const uint value = match.capturedView(2).toUInt(&ok, match.capturedView(1).isEmpty() ? 10 : 16);
            if (ok && !(value >= 0xD800 && value <= 0xDFFF) && value < 0x110000) {
                const char32_t codePoint = value;
                result += QString::fromUcs4(&codePoint, 1);
            }
        }
        result += QStringView(text).mid(last);
        return result.trimmed();
    };
    // Besides whole references the list holds fragments, so that neighbours can join into one:
    // "&#" and "39;" give "&#39;", and "&amp;" before "#38;" gives a reference that appears only
    // once "&amp;" is replaced.
    const QStringList pieces{"&amp;", "&lt;", "&gt;", "&quot;", "&#39;", "&apos;", "&nbsp;", "&",
                             "amp;",  "lt;",  "#",    "#38;",   "#x41;", "&#",     "&#x",    "39;",
                             ";",     "x",    " ",    "\u00e9", ">",     "&AMP;"};
    // Numbers beyond what a character or an unsigned reading holds, in either base, and upper-case X.
    const QStringList numbers =
        QStringLiteral(
            "&#X41; 1F 0 00000000000 FFFF D800 &#x110000; 4294967295 4294967296 &#xFFFFFFFF; &#0; X g")
            .split(u' ');
    const QStringList all = pieces + numbers;
    // The fixed seed draws the same texts on each run, so a failure can be repeated. Each text has
    // 1 to 12 pieces, because the inner loop counts down through 0.
    std::mt19937 random(3);
    for (int i = 0; i < 5000; ++i) {
        QString text;
        for (int n = static_cast<int>(random() % 12); n >= 0; --n)
            text += all[static_cast<qsizetype>(random() % all.size())];
        ASSERT_EQ(HTMLBookmarkParser::decode(text), inTurn(text)) << text.toStdString();
    }
}

TEST(HTMLBookmarkParser, HeadingsNameTheNextListAndListsNest)
{
    // TITLE and H1 must not name a folder, so "Top" has an empty path. "Work & Play" waits for the
    // next list: the link in between stays outside, and the list uses the name up, which leaves
    // the later list anonymous. The two surplus end tags must not disturb what follows. An empty
    // H3 still counts as a name, so the last path holds one empty string rather than nothing.
    const QString html = R"(<!DOCTYPE NETSCAPE-Bookmark-file-1>
<TITLE>Bookmarks</TITLE><H1>Bookmarks</H1>
<DL><p>
  <DT><A HREF="https://top.example">Top</A>
  <DT><H3 ADD_DATE="1">Work &amp; Play</H3>
  <DT><a href="https://before.example">Before the list</a>
  <DL><p>
    <DT><A HREF="https://work.example">Work</A>
    <dt><h3>Inner</h3>
    <dl>
      <DT><A HREF="https://inner.example">In</A>
    </dl>
    <DT><A HREF="https://after.example">After inner</A>
  </DL><p>
  <DL><p>
    <DT><A HREF="https://anon.example">Anonymous list</A>
  </DL><p>
</DL><p>
</DL></DL>
<DT><H3></H3><DL><DT><A HREF="https://emptyname.example">Empty name</A>
)";
    const QList<RawBookmark> raws = read(html);
    const std::pair<QString, QStringList> expected[] = {
        {"Top", {}},
        {"Before the list", {}},
        {"Work", {"Work & Play"}},
        {"In", {"Work & Play", "Inner"}},
        {"After inner", {"Work & Play"}},
        {"Anonymous list", {}},
        {"Empty name", {""}},
    };
    // A wrong count has to end the test here, since the loop indexes raws up to the length of
    // expected.
    ASSERT_EQ(raws.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(raws[i].title, expected[i].first);
        EXPECT_EQ(raws[i].path, expected[i].second) << i;
        EXPECT_EQ(raws[i].source, BrowserKind::file);
    }
}

TEST(HTMLBookmarkParser, ReadsAttributesAtTheirBoundaryOnly)
{
    // Ten links go in and six come out. Dropped are the one with just data-href, the one with an
    // unquoted address, and the javascript and ftp ones. A no-break space separates attributes
    // like any other white space, and spaces around "=" are allowed.
    const QString html = QStringLiteral(
        "<A DATA-HREF=\"https://decoy.example\" HREF=\"https://real.example\">anchored</A>"
        "<a data-href=\"https://decoy.example\">no own href</a>"
        "<a href='https://single.example'>single</a>"
        "<A HREF=https://unquoted.example>unquoted</A>"
        "<A\u00A0HREF=\"https://nbsp.example\">no-break space</A>"
        "<A HREF = \"https://q.example/?a=1&amp;b=2\" >spaced</A>"
        "<A HREF=\"javascript:alert(1)\">script</A>"
        "<A HREF=\"ftp://example.com\">ftp</A>"
        "<A HREF=\"https://x.example\" TAGS=\",Work,,work, Home \" ADD_DATE=\"1700000000\">tagged</A>"
        "<A HREF=\"https://y.example\" DATA-TAGS=\"decoy\" data-add_date=\"5\">no tags</A>");
    const QList<RawBookmark> raws = read(html);
    ASSERT_EQ(raws.size(), 6);
    EXPECT_EQ(raws[0].url.absoluteString(), "https://real.example");
    EXPECT_EQ(raws[1].url.absoluteString(), "https://single.example");
    EXPECT_EQ(raws[2].url.absoluteString(), "https://nbsp.example");
    EXPECT_EQ(raws[3].url.absoluteString(), "https://q.example/?a=1&b=2");
    EXPECT_EQ(raws[4].title, "tagged");
    // From ",Work,,work, Home " the empty parts fall away, the rest is trimmed and lower-cased,
    // and the second "work" goes as a duplicate.
    EXPECT_EQ(raws[4].tags, (QStringList{"work", "home"}));
    EXPECT_EQ(raws[4].dateAdded, utc(2023, 11, 14, 22, 13, 20));
    EXPECT_TRUE(raws[5].tags.isEmpty());
    EXPECT_FALSE(raws[5].dateAdded);
}

TEST(HTMLBookmarkParser, AddDateIsSecondsOrMicrosecondsWithinTheStorableRange)
{
    // The unit is told from the size of the number: 10000000000 is still seconds, in 2286, while
    // 1700000000000000 is microseconds and gives the same moment as 1700000000. Values such as
    // "1e300", "inf" and "nan", which a floating-point conversion would accept, must give no date.
    const std::pair<QString, std::optional<QDateTime>> cases[] = {
        {"1700000000", utc(2023, 11, 14, 22, 13, 20)},
        {"1700000000000000", utc(2023, 11, 14, 22, 13, 20)},
        {"10000000000", utc(2286, 11, 20, 17, 46, 40)},
        {"0", std::nullopt},
        {"-5", std::nullopt},
        {"yesterday", std::nullopt},
        {"1e300", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"300000000000000000", std::nullopt}, // year 11476
    };
    for (const auto& [value, expected] : cases) {
        const QList<RawBookmark> raws =
            read(QStringLiteral("<A HREF=\"https://x.example\" ADD_DATE=\"%1\">x</A>").arg(value));
        ASSERT_EQ(raws.size(), 1);
        EXPECT_EQ(raws[0].dateAdded, expected) << value.toStdString();
    }
}

TEST(HTMLBookmarkParser, UnclosedTagsDoNotHideWhatFollows)
{
    // An unclosed heading or link early on: the rest of the file is still read.
    QString html =
        QStringLiteral("<DL><p><DT><H3>never closed\n<DT><A HREF=\"https://lost.example\" no end\n<a x");
    // The ">" that ends the unclosed link's tag is the one of the first "<DT>" added here. Its
    // content therefore takes in the whole start tag of link 0, which is stripped from the title
    // and leaves "t0".
    for (int i = 0; i < 2000; ++i)
        html += QStringLiteral("<DT><A HREF=\"https://e%1.example\">t%1</A>\n").arg(i);
    html += QStringLiteral("<h3");
    const QList<RawBookmark> raws = read(html);
    // Link 0 is swallowed by the unclosed one, so the count is that one plus links 1 to 1999.
    ASSERT_EQ(raws.size(), 2000);
    // The unclosed link's tag runs to the next ">", and its content to the next link end.
    EXPECT_EQ(raws[0].url.absoluteString(), "https://lost.example");
    EXPECT_EQ(raws[0].title, "t0");
    EXPECT_EQ(raws.last().title, "t1999");
    EXPECT_TRUE(read(QString()).isEmpty());
    EXPECT_TRUE(read(QStringLiteral("<a <a <h3 <dl </dl")).isEmpty());
}

TEST(HTMLBookmarkParser, ALinkWhoseAddressTheLibraryCannotHoldIsLeftOut)
{
    const QString overlong =
        QStringLiteral("https://example.com/") + QString(LibrarySnapshot::longestText, u'a');
    const QString html =
        QStringLiteral("<DL><DT><A HREF=\"%1\">Long</A><DT><A HREF=\"https://short.example/\">Short</A></DL>")
            .arg(overlong);
    const std::optional<QList<RawBookmark>> utf8 =
        HTMLBookmarkParser::parseUTF8(html.toUtf8(), BrowserKind::file);
    ASSERT_TRUE(utf8);
    // The decoded text and the raw bytes are read separately, and each reading must drop the long
    // link without losing its neighbour.
    for (const QList<RawBookmark>& raws : {read(html), *utf8}) {
        ASSERT_EQ(raws.size(), 1);
        EXPECT_EQ(raws[0].title, "Short");
    }
}

TEST(HTMLBookmarkParser, AHugeNameIsReadOnlyAsFarAsItsCutNeeds)
{
    // Read in place or decoded first, a name is decoded from the same first units of the file, a
    // character beyond U+FFFF never split; what the merge keeps of it is what it keeps of the whole.
    const qsizetype source = HTMLBookmarkParser::longestNameSource;
    const QString grin = QStringLiteral("\U0001F600");
    const QStringList names{QString(8 * source, u'x'),
                            QString(source - 1, u'a') + grin + QStringLiteral("tail"),
                            QString(source - 2, u'a') + grin + QStringLiteral("tail"),
                            QStringLiteral("&amp;").repeated(source),
                            QStringLiteral("\u00e9").repeated(2 * source),
                            QStringLiteral("<b>bold</b>").repeated(source / 4)};
    for (const QString& name : names) {
        const QString html =
            "<DL><DT><H3>" + name + "</H3><DL><DT><A HREF=\"https://a.example/\">" + name + "</A></DL></DL>";
        const std::optional<QList<RawBookmark>> utf8 =
            HTMLBookmarkParser::parseUTF8(html.toUtf8(), BrowserKind::file);
        ASSERT_TRUE(utf8);
        const QList<RawBookmark> decoded = read(html);
        ASSERT_EQ(decoded.size(), 1);
        // Comparing inside EXPECT_TRUE, with the first 20 units as a label, keeps a failure from
        // printing the huge names.
        EXPECT_TRUE(utf8->at(0) == decoded[0]) << name.left(20).toStdString();
        const RawBookmark& raw = decoded[0];
        EXPECT_LE(raw.title.size(), source);
        EXPECT_TRUE(raw.title.isValidUtf16());
        const QString whole = Text::cutToLongestName(HTMLBookmarkParser::decode(name));
        EXPECT_TRUE(Text::cutToLongestName(raw.title) == whole) << name.left(20).toStdString();
        ASSERT_EQ(raw.path.size(), 1);
        EXPECT_TRUE(Text::cutToLongestName(raw.path[0]) == whole);
    }
}
