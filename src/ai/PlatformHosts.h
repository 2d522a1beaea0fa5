#pragma once

#include <QSet>
#include <QString>
#include <QStringView>

// The hosts of shared platforms, on which unrelated pages live side by side (video and social
// sites, blogs, shorteners, file hosting, code hosting, shops, …): a site's name says nothing
// about a page's subject there, so the same-site move suggestion, learned sites and site grouping
// pass them by. This is the one list; the language-model organizer's `platformHosts` is this set.
struct PlatformHosts {
    static constexpr qsizetype count = 45;

    // Lower-case host names in the form of Bookmark::host() (no leading "www."); built once,
    // thread-safe, never changed.
    static const QSet<QString>& all();

    // An exact comparison: a sub-domain that is not listed itself is not a member.
    static bool contains(const QString& host) { return all().contains(host); }
};
