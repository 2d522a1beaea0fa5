/*
 * Checks how addresses are admitted, split, reduced to comparison keys and shown as hosts. Tables
 * of literal cases pin the results, while two larger tests build thousands of addresses from
 * fragments and compare the fast code with a slower second reading written here. The admission
 * check relies on URLParts::split for its own reading, so the split test at the end, which uses a
 * regular expression instead, supports it. The bookmark tests build on the same URLs and add the
 * rules for what is displayed.
 */
#include "models/Bookmark.h"
#include "models/URL.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Throws on refused text, so a mistyped address fails its test with the text shown, instead of an
// empty optional being dereferenced.
URL url(const char* text)
{
    std::optional<URL> result = URL::fromString(QString::fromUtf8(text));
    if (!result)
        throw std::runtime_error(std::string("not a URL: ") + text);
    return *result;
}

} // namespace

TEST(URL, AcceptsOnlyStrictAbsoluteAddressesAndKeepsTheirText)
{
    for (const char* valid :
         {"https://example.com", "HTTP://Example.COM/a?b=c#d", "http://[::1]:8080/", "mailto:a@b.c",
          "file:///tmp/x", "https://ex.com/a%20b", "https://example.com:/"}) {
        // The assertion has to stop the test before the optional is dereferenced on the next line.
        std::optional<URL> parsed = URL::fromString(QString::fromUtf8(valid));
        ASSERT_TRUE(parsed) << valid;
        EXPECT_EQ(parsed->absoluteString(), QString::fromUtf8(valid));
    }
    // Relative references, characters that need escaping, broken or cut escapes, a second "#",
    // brackets outside the host and a second "@" are each enough for a refusal; nothing is
    // repaired.
    for (const char* invalid :
         {"", "example.com", "/relative/path", "https://exa mple.com", "https://example.com/a%zz",
          "https://example.com/a%2", "https://example.com:80a/", "1http://x", "https://example.com/#a#b",
          "https://example.com/ü", "https://ex.com/a[1]", "http://a@b@c/", "https://example.com/\"x\"",
          "https://example.com/a|b"}) {
        EXPECT_FALSE(URL::fromString(QString::fromUtf8(invalid))) << invalid;
    }
}

TEST(URL, HostIsThePercentEncodedHostAsWritten)
{
    // Case and escapes stay as written, while the brackets of an IPv6 address, the user part and
    // the port are left out.
    EXPECT_EQ(url("https://WWW.Example.com/x").host(), QStringLiteral("WWW.Example.com"));
    EXPECT_EQ(url("https://[::1]:8080/").host(), QStringLiteral("::1"));
    EXPECT_EQ(url("https://caf%C3%A9.fr/").host(), QStringLiteral("caf%C3%A9.fr"));
    EXPECT_EQ(url("https://user:pw@example.com:8443/").host(), QStringLiteral("example.com"));
    EXPECT_FALSE(url("file:///tmp/x").host());
    EXPECT_FALSE(url("mailto:a@b.c").host());
    EXPECT_FALSE(url("http:///path").host());
}

TEST(URL, TrackingParameters)
{
    // Names match without regard to their place in a query, and both whole names such as "si" and
    // families such as "utm_" are covered.
    for (const char* name : {"utm_campaign", "wt.mc_id", "_hsenc", "pk_source", "fbclid", "gclid", "spm",
                             "si", "mc_eid", "hsa_acc", "oly_enc_id", "vero_conv", "trk_contact", "srsltid"})
        EXPECT_TRUE(URL::isTrackingParameter(QString::fromUtf8(name))) << name;
    // Near misses that must survive: "sid" begins with the tracking name "si", "s" is only its
    // start, and "utm" lacks the underscore of its family. Matching too loosely would merge pages
    // that differ.
    for (const char* name : {"id", "page", "q", "refs", "utm", "sid", "s"})
        EXPECT_FALSE(URL::isTrackingParameter(QString::fromUtf8(name))) << name;
}

// Keys are stored in library files (deleted and sync-blocked keys): these cases pin them.
TEST(URL, DedupKeysArePinned)
{
    struct Case {
        const char* address;
        const char* key;
        // The two keys differ only in which parameters they drop: "dclid", "ref_url", "_ga" and
        // "WT.mc_id" are removed from the current key but kept in this one.
        const char* legacyKey;
    };
    const Case cases[] = {
        {"http://WWW.Example.COM/path/?utm_source=x&id=1#frag", "https://example.com/path?id=1",
         "https://example.com/path?id=1"},
        {"https://example.com/?utm_source=a&fbclid=b", "https://example.com", "https://example.com"},
        {"https://example.com/a?", "https://example.com/a", "https://example.com/a"},
        {"https://example.com//", "https://example.com", "https://example.com"},
        {"https://example.com/a//", "https://example.com/a", "https://example.com/a"},
        {"https://example.com/A/b/", "https://example.com/A/b", "https://example.com/A/b"},
        {"https://user:pw@www.example.com:8443/x", "https://user:pw@example.com:8443/x",
         "https://user:pw@example.com:8443/x"},
        {"HTTP://example.com/x", "https://example.com/x", "https://example.com/x"},
        {"https://example.com/x?dclid=1&q=2", "https://example.com/x?q=2",
         "https://example.com/x?dclid=1&q=2"},
        {"https://example.com/x?ref_url=a&_ga=b", "https://example.com/x",
         "https://example.com/x?ref_url=a&_ga=b"},
        {"https://example.com/x?mc_eid=1&mc_cid=2", "https://example.com/x", "https://example.com/x"},
        {"https://example.com/x?WT.mc_id=3", "https://example.com/x", "https://example.com/x?WT.mc_id=3"},
        {"https://example.com/x?a%26b=1", "https://example.com/x?a%26b=1", "https://example.com/x?a%26b=1"},
        {"https://example.com/x?utm%5Fsource=1&q", "https://example.com/x?q", "https://example.com/x?q"},
        {"https://example.com/path?Ref=x", "https://example.com/path", "https://example.com/path"},
        {"https://example.com/path?refs=1", "https://example.com/path?refs=1",
         "https://example.com/path?refs=1"},
        {"https://example.com/caf%c3%a9/", "https://example.com/caf%C3%A9", "https://example.com/caf%C3%A9"},
        {"https://example.com/%7Euser", "https://example.com/~user", "https://example.com/~user"},
        {"https://example.com/a;b=c", "https://example.com/a;b=c", "https://example.com/a;b=c"},
        {"https://[2001:DB8::1]:8080/a/", "https://[2001:db8::1]:8080/a", "https://[2001:db8::1]:8080/a"},
        {"https://www.www.example.com/", "https://www.example.com", "https://www.example.com"},
        {"https://example.com/a?&&b=1&&", "https://example.com/a?b=1", "https://example.com/a?b=1"},
        {"https://example.com/a?q=1#", "https://example.com/a?q=1", "https://example.com/a?q=1"},
        {"ftp://Files.Example.com/pub/", "ftp://files.example.com/pub", "ftp://files.example.com/pub"},
    };
    for (const Case& c : cases) {
        const URL address = url(c.address);
        // Escapes are brought to one spelling: "%c3%a9" gets capital digits and "%7E" becomes "~".
        // "%26" has to stay escaped, since a bare "&" would split the parameter in two. Parameter
        // names are compared after decoding, so "utm%5Fsource" is recognized as tracking.
        EXPECT_EQ(address.dedupKey(), QString::fromUtf8(c.key)) << c.address;
        EXPECT_EQ(address.legacyDedupKey(), QString::fromUtf8(c.legacyKey)) << c.address;
    }
}

TEST(URL, KeyHashIsTheHashOfTheKey)
{
    const QString longPath = QStringLiteral("/seg").repeated(400); // beyond what is hashed without the key
    // The addresses cover a key that needs many changes, one with escapes to rewrite, one without
    // an authority, and one whose path alone is 1600 characters.
    for (const QString& address :
         {QStringLiteral("http://WWW.Example.COM/path/?utm_source=x&id=1#frag"),
          QStringLiteral("https://example.com/caf%c3%a9/"), QStringLiteral("mailto:a@b.c"),
          QStringLiteral("https://example.com") + longPath + QStringLiteral("/?q=1")}) {
        const URL parsed = *URL::fromString(address);
        // With two seeds, a hash that ignored its seed could not pass.
        for (const size_t seed : {size_t(0), size_t(42)})
            EXPECT_EQ(parsed.dedupKeyHash(seed), qHash(parsed.dedupKey(), seed)) << address.toStdString();
    }
}

TEST(URL, AddressesThatDifferOnlyInTheIgnoredWaysShareAKey)
{
    // The plain address serves as the reference; each variant changes something the key leaves
    // out, some of them several things at once.
    const QString key = url("https://example.com/docs").dedupKey();
    for (const char* variant :
         {"http://example.com/docs", "https://www.example.com/docs/", "HTTPS://EXAMPLE.com/docs#top",
          "https://example.com/docs?utm_medium=email", "https://example.com/docs?"})
        EXPECT_EQ(url(variant).dedupKey(), key) << variant;
    // The case of the path and an explicit port are part of the key, so these must not be taken
    // for duplicates.
    EXPECT_NE(url("https://example.com/Docs").dedupKey(), key);
    EXPECT_NE(url("https://example.com:8443/docs").dedupKey(), key);
}

TEST(Bookmark, HostAndDisplayTitle)
{
    Bookmark b;
    b.url = url("https://WWW.Example.COM/a");
    EXPECT_EQ(b.host(), QStringLiteral("example.com"));
    b.url = url("https://www.www.example.com/");
    EXPECT_EQ(b.host(), QStringLiteral("www.example.com"));
    b.url = url("file:///Users/Me/Page.HTML");
    EXPECT_EQ(b.host(), QStringLiteral("file:///Users/Me/Page.HTML"));

    b.url = url("https://www.example.com/");
    // A title of nothing but whitespace counts as missing, and the host takes its place.
    b.title = QStringLiteral(" \n\t ");
    EXPECT_EQ(b.displayTitle(), QStringLiteral("example.com"));
    // Only the ends are trimmed; the double space inside the title stays.
    b.title = QStringLiteral("  Read  this\n");
    EXPECT_EQ(b.displayTitle(), QStringLiteral("Read  this"));
    // Trimming also covers the no-break space and the em space, not just ASCII whitespace.
    b.title = QString(QChar(0x00A0)) + QStringLiteral("Spaced") + QChar(0x2003);
    EXPECT_EQ(b.displayTitle(), QStringLiteral("Spaced"));
}

// International names are shown in Unicode where Qt's rules for host names allow it (the top-level
// domains of QUrl::idnWhitelist()); the host that keys and groups a site stays as it is written.
TEST(Bookmark, ReadableHosts)
{
    // A name that may not be shown in Unicode falls back to its encoded form, even when it was
    // written with escapes: "b%C3%BCcher.example" becomes "xn--bcher-kva.example". Scripts are
    // judged label by label, so a Greek label beside a Latin one is fine, but mixing them within a
    // label is not. Text that cannot be decoded is shown as it stands.
    const std::pair<const char*, const char*> cases[] = {
        {"https://www.Example.com/a", "example.com"},
        {"https://xn--bcher-kva.de/", "bücher.de"},
        {"https://www.XN--MNCHEN-3YA.DE/a", "münchen.de"},
        {"https://shop.xn--bcher-kva.ch:8443/", "shop.bücher.ch"},
        {"https://xn--d1acpjx3f.xn--p1ai/", "яндекс.рф"},            // a whole name in Cyrillic
        {"https://b%C3%BCcher.de/", "bücher.de"},                    // escaped as a pasted address is
        {"https://xn--bcher-kva.example/", "xn--bcher-kva.example"}, // a domain Qt keeps encoded
        {"https://b%C3%BCcher.example/", "xn--bcher-kva.example"},
        {"https://xn--pypal-4ve.com/", "xn--pypal-4ve.com"}, // a Cyrillic "а" among Latin letters
        {"https://xn--pen-8yc.de/", "xn--pen-8yc.de"},       // a Greek "ο" among Latin letters
        {"https://xn--kxaeba8an.xn--bcher-kva.de/", "βιβλία.bücher.de"}, // each label in one script
        {"https://xn--zz.de/", "xn--zz.de"},                             // no valid encoding
        {"https://%ff.de/", "%ff.de"},                                   // no valid escape of UTF-8
        {"https://[::1]:8080/", "::1"},
        {"https://192.168.0.1/", "192.168.0.1"},
        {"file:///Users/Me/Caf%C3%A9.html", "file:///Users/Me/Caf%C3%A9.html"},
    };
    for (const auto& [address, readable] : cases) {
        Bookmark b;
        b.url = url(address);
        EXPECT_EQ(b.readableHost(), QString::fromUtf8(readable)) << address;
        EXPECT_EQ(readableHost(b.host()), QString::fromUtf8(readable)) << address;
    }
    Bookmark b;
    b.url = url("https://xn--bcher-kva.de/");
    // Showing a name in Unicode must not leak into the host or the key, or the same site would be
    // grouped and stored under two names.
    EXPECT_EQ(b.host(), QStringLiteral("xn--bcher-kva.de"));
    EXPECT_EQ(b.url.dedupKey(), QStringLiteral("https://xn--bcher-kva.de"));
}

namespace {

// The strict reading, part by part as the rules say it: URI characters only, a scheme, at most one
// "#", brackets only around an IP-literal host, no "@" in the user part, a numeric port.
bool strictlyValid(const QString& text)
{
    // A "%" passes only with two hexadecimal digits after it, so "%zz" and a cut "%2" fail here.
    // At least one character is required, which also refuses empty text.
    static const QRegularExpression uriCharacters(
        QStringLiteral("^(?:[A-Za-z0-9\\-._~!$&'()*+,;=:/?#\\[\\]@]|%[0-9A-Fa-f]{2})+$"));
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.\\-]*$"));
    // Needs at least one character between the brackets, so "[]" is refused, but does not check
    // that the content is a real address: "[v1.x]" passes.
    static const QRegularExpression literal(QStringLiteral("^\\[[A-Za-z0-9\\-._~!$&'()*+,;=:]+\\]$"));
    auto bracketFree = [](QStringView part) { return !part.contains(u'[') && !part.contains(u']'); };
    if (!uriCharacters.match(text).hasMatch())
        return false;
    // The parts are views into the text, which has to outlive them. Splitting ends the query at
    // the first "#", so a "#" inside the fragment is a second one: "#a#b" gives the fragment
    // "a#b".
    const URLParts parts = URLParts::split(text);
    if (!parts.hasScheme || !scheme.match(parts.scheme).hasMatch() || parts.fragment.contains(u'#'))
        return false;
    if (!bracketFree(parts.path) || !bracketFree(parts.query) || !bracketFree(parts.fragment))
        return false;
    // Brackets are allowed only around a host, so without an authority none may occur anywhere.
    if (!parts.hasAuthority)
        return bracketFree(text);
    // The user part ends at the last "@", so "a@b@h" gives the user part "a@b", whose own "@" is
    // refused.
    if (parts.hasUserInfo && (!bracketFree(parts.userInfo) || parts.userInfo.contains(u'@')))
        return false;
    // A host that opens with a bracket must be a complete literal. Text after the closing bracket
    // stays part of the host, so "[::1]x" fails the match, as does the unclosed "[::1".
    const bool hostValid =
        parts.host.startsWith(u'[')
            ? literal.match(parts.host).hasMatch()
            : bracketFree(parts.host) && !parts.host.contains(u'@') && !parts.host.contains(u':');
    // The port may be empty but not contain anything other than digits: "h:" passes and "h:8a"
    // does not.
    return hostValid &&
           (!parts.hasPort || QRegularExpression(QStringLiteral("^[0-9]*$")).match(parts.port).hasMatch());
}

} // namespace

// The admission looks at every character once and checks brackets and "#" only where they occur;
// it must accept exactly what the part-by-part reading accepts.
TEST(URL, AdmissionAgreesWithThePartByPartReading)
{
    const QStringList schemes{"https", "h", "1x", ""};
    // Valid and broken authorities are mixed, because a fault must be found whatever surrounds it.
    // "//h#" already opens the fragment, so what follows is read as fragment text and another "#"
    // makes the address invalid. "?x=#" does the same from within the query.
    const QStringList authorities{"",       "//h",      "//[::1]",  "//[v1.x]:80", "//[]",
                                  "//[::1", "//h]",     "//u[1]@h", "//a@b@h",     "//u@[::1]:8",
                                  "//h:8a", "//[::1]x", "//h#",     "//%41:1"};
    const QStringList paths{"", "/", "/a[1]", "/a]", "/%zz", "/%2F", "/a b", "/\u00fc", "/a|b"};
    const QStringList queries{"", "?q", "?a[b]=1", "?x=#", "?%41"};
    const QStringList fragments{"", "#f", "#a#b", "#[x]", "##", "#/?"};
    int accepted = 0;
    int tried = 0;
    QStringList texts;
    // All combinations are built: 4 × 14 × 9 × 5 × 6 = 15,120 texts. An empty scheme is added
    // without its colon, which gives relative references.
    for (const QString& scheme : schemes)
        for (const QString& authority : authorities)
            for (const QString& path : paths)
                for (const QString& query : queries)
                    for (const QString& fragment : fragments)
                        texts.append((scheme.isEmpty() ? QString() : scheme + u':') + authority + path +
                                     query + fragment);
    for (const QString& text : std::as_const(texts)) {
        const bool expected = !text.isEmpty() && strictlyValid(text);
        const std::optional<URL> admitted = URL::fromString(text);
        // Stops at the first disagreement, since one error would repeat across hundreds of
        // combinations.
        ASSERT_EQ(admitted.has_value(), expected) << text.toStdString();
        if (admitted) {
            EXPECT_EQ(admitted->absoluteString(), text);
        }
        accepted += expected;
        ++tried;
    }
    // Two readings that refused everything would agree as well. The bounds make sure that both
    // outcomes occur in number.
    EXPECT_GT(accepted, 300); // of some 15,000
    EXPECT_LT(accepted, tried / 2);
}

namespace {

// URLParts as RFC 3986 appendix B reads a reference, and the authority taken apart at its last "@"
// and its host's end, written with a regular expression and plain string operations.
URLParts partsByExpression(const QString& text)
{
    // The outer groups 1, 3, 6 and 8 include the delimiter and tell whether a part is present; 2,
    // 4, 7 and 9 hold its text. That keeps "?" with an empty query apart from no query at all.
    // Group 5 is the path, which is always present but may be empty.
    static const QRegularExpression reference(
        QStringLiteral("^(([^:/?#]+):)?(//([^/?#]*))?([^?#]*)(\\?([^#]*))?(#(.*))?$"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = reference.match(text);
    URLParts parts;
    // Cuts the view out of the original text instead of asking the match for a copy, because the
    // test also compares where each part lies. A group that did not take part gives an empty view.
    auto part = [&](int group) {
        return QStringView(text).mid(m.capturedStart(group), m.capturedLength(group));
    };
    parts.hasScheme = m.hasCaptured(1);
    parts.scheme = part(2);
    parts.hasAuthority = m.hasCaptured(3);
    if (parts.hasAuthority) {
        QStringView authority = part(4);
        // The user part has to come off before a colon is looked for. In "a:b@c:d" it is "a:b",
        // leaving the host "c" and the port "d"; searching first would have found the colon in
        // "a:b".
        const qsizetype atSign = authority.lastIndexOf(u'@');
        parts.hasUserInfo = atSign >= 0;
        if (parts.hasUserInfo) {
            parts.userInfo = authority.left(atSign);
            authority = authority.mid(atSign + 1);
        }
        // Within brackets colons belong to the address, so the host runs through the "]". If that
        // is missing, the whole rest is the host.
        const qsizetype close = authority.indexOf(u']');
        qsizetype hostEnd =
            authority.startsWith(u'[') ? (close < 0 ? authority.size() : close + 1) : authority.indexOf(u':');
        if (hostEnd < 0)
            hostEnd = authority.size();
        parts.host = authority.left(hostEnd);
        // Only a colon directly at the host's end starts a port, which may be empty as in "h:".
        // For "[v1]x" the end falls after the bracket and "x" follows, so there is no port and the
        // host becomes the full "[v1]x".
        parts.hasPort = authority.mid(hostEnd).startsWith(u':');
        if (parts.hasPort)
            parts.port = authority.mid(hostEnd + 1);
        else if (hostEnd < authority.size())
            parts.host = authority;
    }
    parts.path = part(5);
    parts.hasQuery = m.hasCaptured(6);
    parts.query = part(7);
    parts.hasFragment = m.hasCaptured(8);
    parts.fragment = part(9);
    return parts;
}

} // namespace

TEST(URL, SplitAgreesWithTheReferenceExpression)
{
    // ":" and "a/b:" look like schemes but are none: one has no name before the colon, the other
    // has a slash there. They have to end up in the path.
    const QStringList schemes{"https:", "h:", "", ":", "a/b:"};
    const QStringList authorities{"",       "//",      "//h",       "//u@h:8", "//a@b@h", "//[::1]:80",
                                  "//[::1", "//[v1]x", "//u@[::1]", "//h:",    "//:8",    "//a:b@c:d"};
    // Joined to other pieces these change their meaning: without a scheme and an authority, "a:b"
    // has the scheme "a" and "//y" is an authority. An "@" after the first slash is plain path
    // text.
    const QStringList paths{"", "/", "/a/b", "a:b", "/@x", "//y"};
    const QStringList rests{"", "?", "?q=1&r", "#", "#f", "?a#b#c", "?x?y"};
    int compared = 0;
    for (const QString& scheme : schemes)
        for (const QString& authority : authorities)
            for (const QString& path : paths)
                for (const QString& rest : rests) {
                    const QString text = scheme + authority + path + rest;
                    // Both readings get the same string, which is what makes their pointers
                    // comparable.
                    const URLParts got = URLParts::split(text), expected = partsByExpression(text);
                    const std::string shown = text.toStdString();
                    ASSERT_EQ(got.hasScheme, expected.hasScheme) << shown;
                    ASSERT_EQ(got.hasAuthority, expected.hasAuthority) << shown;
                    ASSERT_EQ(got.hasUserInfo, expected.hasUserInfo) << shown;
                    ASSERT_EQ(got.hasPort, expected.hasPort) << shown;
                    ASSERT_EQ(got.hasQuery, expected.hasQuery) << shown;
                    ASSERT_EQ(got.hasFragment, expected.hasFragment) << shown;
                    for (auto member :
                         {&URLParts::scheme, &URLParts::userInfo, &URLParts::host, &URLParts::port,
                          &URLParts::path, &URLParts::query, &URLParts::fragment}) {
                        // Views into the text: the same characters at the same place.
                        ASSERT_EQ(got.*member, expected.*member) << shown;
                        // Empty parts are compared only as text, since an empty view may be null
                        // or point anywhere.
                        if (!(got.*member).isEmpty()) {
                            ASSERT_EQ((got.*member).data(), (expected.*member).data()) << shown;
                        }
                    }
                    ++compared;
                }
    // Shows that no combination was skipped. The factors are the sizes of the four lists and have
    // to change with them.
    EXPECT_EQ(compared, 5 * 12 * 6 * 7);
}
