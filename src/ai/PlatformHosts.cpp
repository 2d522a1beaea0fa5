#include "ai/PlatformHosts.h"

#include <array>

namespace {

constexpr std::array<const char16_t*, PlatformHosts::count> hosts{
    // Video (one site under three names)
    u"youtube.com",
    u"m.youtube.com",
    u"youtu.be",
    u"vimeo.com",
    u"twitch.tv",
    // Social networks, forums and link aggregators
    u"twitter.com",
    u"x.com",
    u"facebook.com",
    u"instagram.com",
    u"linkedin.com",
    u"tiktok.com",
    u"pinterest.com",
    u"reddit.com",
    u"old.reddit.com",
    u"news.ycombinator.com",
    u"mastodon.social",
    // Blogging and newsletters
    u"medium.com",
    u"substack.com",
    u"wordpress.com",
    // App store
    u"apps.apple.com",
    // Link shorteners
    u"bit.ly",
    u"t.co",
    // Web archive
    u"archive.org",
    u"web.archive.org",
    // Files, documents and notes
    u"docs.google.com",
    u"drive.google.com",
    u"dropbox.com",
    u"notion.so",
    u"onedrive.live.com",
    // Search
    u"google.com",
    // Encyclopedia
    u"en.wikipedia.org",
    // Shopping (one shop, two countries)
    u"amazon.com",
    u"amazon.co.uk",
    // Code hosting, snippets, project pages and programming questions
    u"github.com",
    u"gist.github.com",
    u"github.io",
    u"gitlab.com",
    u"stackoverflow.com",
    // Code and theme marketplaces
    u"themeforest.net",
    u"codecanyon.net",
    // Design portfolios
    u"dribbble.com",
    u"behance.net",
    // Product launches
    u"producthunt.com",
    // This computer
    u"localhost",
    u"127.0.0.1",
};

} // namespace

const QSet<QString>& PlatformHosts::all()
{
    static const QSet<QString> set = [] {
        QSet<QString> built;
        built.reserve(count);
        for (const char16_t* host : hosts)
            built.insert(QString::fromUtf16(host));
        return built;
    }();
    return set;
}
