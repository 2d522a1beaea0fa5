#include "platform/core/LinkDetector.h"

#include <gtest/gtest.h>

TEST(LinkDetector, FindsWebLinksInFreeText)
{
    struct Case {
        const char* text;
        QStringList links;
    };
    // Closing punctuation is dropped, but a bracket only when it has no partner inside the link:
    // "Foo_(bar))," loses the comma and the last bracket and keeps "(bar)". A comma in the middle
    // does not split a link. README.md, setup.py and main.rs are not links although their endings
    // are also country domains.
    const Case cases[] = {
        {"see https://example.com/a?b=1#c for more", {"https://example.com/a?b=1#c"}},
        {"HTTP://EXAMPLE.COM", {"HTTP://EXAMPLE.COM"}},
        {"www.example.org/page", {"http://www.example.org/page"}},
        {"example.com", {"http://example.com"}},
        {"docs.example.co.uk/path/x.html and news.ycombinator.com",
         {"http://docs.example.co.uk/path/x.html", "http://news.ycombinator.com"}},
        {"localhost:8080:", {}},
        {"Read https://example.com.", {"https://example.com"}},
        {"(see https://en.wikipedia.org/wiki/Foo_(bar)), then", {"https://en.wikipedia.org/wiki/Foo_(bar)"}},
        {"[https://a.example/x]", {"https://a.example/x"}},
        {"\"https://q.example/\" and <https://r.example/>", {"https://q.example/", "https://r.example/"}},
        {"https://a.example/,https://b.example/!", {"https://a.example/,https://b.example/"}},
        {"one https://a.example two https://b.example?", {"https://a.example", "https://b.example"}},
        {"mail me at jane.doe@example.com", {}},
        {"mailto:jane@example.com", {}},
        {"/usr/share/doc/readme.com and ~/notes.org and C:\\x\\y.net", {}},
        {"README.md setup.py main.rs", {}},
        {"file:///etc/hosts ftp://files.example.com/x", {"file:///etc/hosts", "ftp://files.example.com/x"}},
        {"https:// nothing", {}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LinkDetector::detect(QString::fromUtf8(c.text)), c.links) << c.text;
}

TEST(LinkDetector, HandlesLongTextsAndManyLinks)
{
    QString text;
    for (int i = 0; i < 10'000; ++i)
        text += QStringLiteral("https://site%1.example/page ").arg(i);
    EXPECT_EQ(LinkDetector::detect(text).size(), 10'000);
    // One unbroken word offers no place to stop. There is no time limit, so slow scanning shows
    // only as a long run.
    EXPECT_TRUE(LinkDetector::detect(QString(1'000'000, u'a')).isEmpty());
}
