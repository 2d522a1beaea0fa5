/*
 * Checks the exact Markdown text for no bookmarks, a heading alone and links, where square
 * brackets in a title become round ones and a blank title gives way to the host name.
 */
#include "export/LinkFormatter.h"

#include <gtest/gtest.h>

TEST(LinkFormatter, WritesOneMarkdownLinkPerBookmark)
{
    Bookmark beta;
    beta.title = "[beta] notes";
    beta.url = *URL::fromString("https://example.com/a(b)");
    Bookmark blank;
    blank.title = "  ";
    blank.url = *URL::fromString("https://www.Example.org/x");

    EXPECT_EQ(LinkFormatter::markdown({}, std::nullopt), "");
    EXPECT_EQ(LinkFormatter::markdown({}, QString("Links")), "## Links\n");
    // An empty heading is still a heading; nullopt is what leaves it out.
    EXPECT_EQ(LinkFormatter::markdown({}, QString("")), "## \n");
    EXPECT_EQ(LinkFormatter::markdown({beta, blank}, std::nullopt),
              "- [(beta) notes](https://example.com/a(b))\n- [example.org](https://www.Example.org/x)");
    EXPECT_EQ(LinkFormatter::markdown({beta}, QString("Reading")),
              "## Reading\n\n- [(beta) notes](https://example.com/a(b))");
}
