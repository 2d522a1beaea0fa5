/*
 * Checks that the platform hosts are spelled the way a bookmark's host is spelled, because
 * membership is a plain string comparison and an entry in another form would not match.
 */
#include "ai/PlatformHosts.h"
#include "models/Bookmark.h"

#include <gtest/gtest.h>

TEST(PlatformHosts, FortyFiveHostsWrittenAsBookmarkHosts)
{
    EXPECT_EQ(PlatformHosts::all().size(), PlatformHosts::count);
    for (const QString& host : PlatformHosts::all()) {
        const std::optional<URL> url =
            URL::fromString(QStringLiteral("https://") + host + QStringLiteral("/x"));
        ASSERT_TRUE(url) << host.toStdString();
        EXPECT_EQ(hostForDisplay(*url), host) << host.toStdString();
    }
}

TEST(PlatformHosts, MembershipIsAnExactComparison)
{
    for (const char* host :
         {"youtube.com", "youtu.be", "gist.github.com", "github.io", "localhost", "127.0.0.1"})
        EXPECT_TRUE(PlatformHosts::contains(host)) << host;
    // A subdomain needs its own entry: gist.github.com is listed, docs.github.com is not.
    for (const char* host :
         {"music.youtube.com", "docs.github.com", "www.youtube.com", "YouTube.com", "example.com", ""})
        EXPECT_FALSE(PlatformHosts::contains(host)) << host;
}
