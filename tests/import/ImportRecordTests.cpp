/*
 * Checks which addresses BookmarkFilter lets into the library and in what spelling, and that
 * RawBookmark values compare by their tags too. Tables of texts go through makeURL(), which trims,
 * escapes and then admits or refuses; its result is compared with a fixed spelling or a length
 * limit. isImportable() is tested apart from that, on URLs parsed by URL::fromString(), against a
 * plain rule built from scheme() and host().
 */
#include "import/BookmarkFilter.h"
#include "import/RawBookmark.h"
#include "models/LibrarySnapshot.h"

#include <QSet>
#include <gtest/gtest.h>

TEST(BookmarkFilter, MakeURLAdmitsWebLinksOnly)
{
    struct Case {
        QString text;
        // Without a value, the text has to be refused.
        std::optional<QString> admitted;
    };
    // A "%" counts as an escape only with two hexadecimal digits after it: "%2f" stays, even in
    // lower case, while "%zz", "%4" and the one in "100% sure" become "%25" plus what followed.
    // Other characters are escaped by their UTF-8 bytes, in the host as well, so U+1F600 gives
    // "%F0%9F%98%80"; a lone surrogate has no such bytes and the address is refused. Scheme and
    // host keep their letter case.
    const Case cases[] = {
        {QStringLiteral("  https://example.com/a b  "), QStringLiteral("https://example.com/a%20b")},
        {QStringLiteral("HTTPS://Example.com"), QStringLiteral("HTTPS://Example.com")},
        {QStringLiteral("http://example.com/%zz"), QStringLiteral("http://example.com/%25zz")},
        // Only what may not stand is escaped: escapes already written stay (never "%2520"), the
        // first "#" still starts the fragment, an IP literal keeps its brackets.
        {QStringLiteral("https://example.com/a#b#c"), QStringLiteral("https://example.com/a#b%23c")},
        {QStringLiteral("https://shop.example/search?filter[brand]=Acme%20Co"),
         QStringLiteral("https://shop.example/search?filter%5Bbrand%5D=Acme%20Co")},
        {QStringLiteral("https://example.com/caf%C3%A9/{id}"),
         QStringLiteral("https://example.com/caf%C3%A9/%7Bid%7D")},
        {QStringLiteral("https://example.com/a%2fb c"), QStringLiteral("https://example.com/a%2fb%20c")},
        {QStringLiteral("https://example.com/100% sure"),
         QStringLiteral("https://example.com/100%25%20sure")},
        {QStringLiteral("https://example.com/%4"), QStringLiteral("https://example.com/%254")},
        {QStringLiteral("https://example.com/a b#top"), QStringLiteral("https://example.com/a%20b#top")},
        {QStringLiteral("http://[::1]:8080/a b"), QStringLiteral("http://[::1]:8080/a%20b")},
        {QStringLiteral("https://example.com/x]y"), QStringLiteral("https://example.com/x%5Dy")},
        {QStringLiteral("https://example.com/\"smile\" \U0001F600"),
         QStringLiteral("https://example.com/%22smile%22%20%F0%9F%98%80")},
        {QStringLiteral("https://example.com/a\tb"), QStringLiteral("https://example.com/a%09b")},
        {QStringLiteral("https://例え.jp/パス"),
         QStringLiteral("https://%E4%BE%8B%E3%81%88.jp/%E3%83%91%E3%82%B9")},
        {QStringLiteral("https://example.com/a|b"), QStringLiteral("https://example.com/a%7Cb")},
        {QStringLiteral("ftp://example.com/file"), std::nullopt},
        {QStringLiteral("mailto:someone@example.com"), std::nullopt},
        {QStringLiteral("javascript:alert(1)"), std::nullopt},
        {QStringLiteral("file:///etc/passwd"), std::nullopt},
        {QStringLiteral("about:blank"), std::nullopt},
        {QStringLiteral("http:///path"), std::nullopt},
        {QStringLiteral("http://"), std::nullopt},
        {QStringLiteral("example.com"), std::nullopt},
        {QStringLiteral(" \n\t "), std::nullopt},
        {QString(), std::nullopt},
        {QStringLiteral("https://example.com/") + QChar(0xD800), std::nullopt}, // cannot be encoded
    };
    for (const Case& c : cases) {
        const std::optional<URL> url = BookmarkFilter::makeURL(c.text);
        if (c.admitted) {
            // Has to stop the test on failure, because the next line dereferences url.
            ASSERT_TRUE(url) << c.text.toStdString();
            EXPECT_EQ(url->absoluteString(), *c.admitted);
        } else {
            EXPECT_FALSE(url) << c.text.toStdString();
        }
    }
}

TEST(BookmarkFilter, AnAddressLongerThanTheLibraryFileHoldsIsRefused)
{
    // Cut, an address would name another page: one the library file cannot hold (with its key,
    // which may be one character longer) does not enter, whatever escaping made of it.
    const QString base = QStringLiteral("https://example.com/");
    const qsizetype longest = LibrarySnapshot::longestText - 1;
    // What is left for the path after the 20 characters of base.
    const qsizetype room = longest - base.size();
    struct Case {
        // Names the case in a failure message in place of the text, which can be several times the
        // limit long.
        const char* what;
        QString text;
        bool admitted;
    };
    // A space grows to three characters, "%20", and U+00E9 to six, "%C3%A9". Were room 100, 33
    // spaces and one letter would fill it exactly, a second letter would make 101, and 17 of
    // U+00E9 would make 102 although they are far below the limit as typed. The case one too long
    // after escaping ends in at least one letter, so trimming can't take its spaces away.
    const Case cases[] = {
        {"the longest", base + QString(room, u'a'), true},
        {"the longest, in spaces", QStringLiteral("  ") + base + QString(room, u'a') + QStringLiteral(" \n"),
         true},
        {"one longer", base + QString(room + 1, u'a'), false},
        {"far longer", base + QString(3 * room, u'a'), false},
        {"the longest once escaped", base + QString(room / 3, u' ') + QString(room % 3, u'a'), true},
        {"one longer once escaped", base + QString(room / 3, u' ') + QString(room % 3 + 1, u'a'), false},
        {"longer only once escaped", base + QString(room / 6 + 1, QChar(0xE9)), false},
    };
    for (const Case& c : cases) {
        const std::optional<URL> url = BookmarkFilter::makeURL(c.text);
        EXPECT_EQ(url.has_value(), c.admitted) << c.what;
        if (url) {
            EXPECT_LE(url->absoluteString().size(), longest) << c.what;
        }
    }
}

// The admission reads scheme and host from one split of the address; it must say what the
// address's own scheme() and host() say, on hostile addresses and a generated set.
TEST(BookmarkFilter, ImportableAsTheSchemeAndHostSay)
{
    // The reference rule: the scheme is compared without regard to case, and a host must be
    // present.
    auto straightforward = [](const URL& url) {
        const QString scheme = url.scheme().toLower();
        return (scheme == u"http" || scheme == u"https") && url.host().has_value();
    };
    // Near misses in the scheme ("httpss", "htp"), missing slashes, and authorities with a user or
    // port but no host, where a hand-made split could easily differ from the URL's own parts.
    QStringList texts{
        "http://a",     "HTTPS://A",        "hTtP://x.example/", "https:",
        "https:/x",     "https://",         "https://[]/",       "https://[::1]/",
        "https://[]x/", "https://@/",       "https://user@/",    "https://user@h/",
        "https://:80/", "https://h:/",      "httpss://h/",       "http+s://h/",
        "htp://h/",     "ftp://h/",         "file:///etc",       "https//h/",
        "//h/",         "https:h",          "https://h?q#f",     "https://?q",
        "https://#f",   "HTTP://[v1.x]:1/",
    };
    const QStringList schemes{"http", "HTTP", "https", "HtTpS", "ftp", "h", "https1"};
    const QStringList authorities{"", "//", "//h", "//[::1]", "//[]", "//u@", "//u@h:1", "//:1", "///"};
    const QStringList rests{"", "/", "/p?q", "?q", "#f", "/a/b#c"};
    for (const QString& scheme : schemes)
        for (const QString& authority : authorities)
            for (const QString& rest : rests)
                texts.append(scheme + u':' + authority + rest);
    int admitted = 0;
    for (const QString& text : std::as_const(texts)) {
        // Texts that don't parse as a URL are passed over, since isImportable() takes a parsed
        // one.
        const std::optional<URL> url = URL::fromString(text);
        if (!url)
            continue;
        EXPECT_EQ(BookmarkFilter::isImportable(*url), straightforward(*url)) << text.toStdString();
        admitted += BookmarkFilter::isImportable(*url);
    }
    // Guards against an empty success: if parsing failed throughout, or both rules refused
    // everything, the comparisons above would still hold.
    EXPECT_GT(admitted, 20);
    EXPECT_FALSE(BookmarkFilter::isImportable(URL()));
}

TEST(RawBookmark, DiffersByTags)
{
    RawBookmark a{QStringLiteral("A"),
                  *URL::fromString(QStringLiteral("https://a.example")),
                  {},
                  std::nullopt,
                  BrowserKind::firefox,
                  {QStringLiteral("x")}};
    // A copy with nothing but the tags changed, so any difference found below comes from them.
    RawBookmark b = a;
    b.tags = {QStringLiteral("y")};
    EXPECT_NE(a, b);
    // The set relies on the hash and on equality together: the repeated a must collapse into one
    // entry while b stays separate. If equality left the tags out, a and b would be equal and the
    // size could not be relied on to be 2.
    EXPECT_EQ(QSet<RawBookmark>({a, b, a}).size(), 2);
}
