// Handing bookmarks to the user's browsers. Every view opens a bookmark through open(), so each
// visit is counted in one place. Opening is no undo step and shows no toast.

#include "platform/core/Clock.h"
#include "platform/core/Workspace.h"
#include "store/LibraryStore.h"

#include <algorithm>
#include <limits>

void LibraryStore::open(const Bookmark& bookmark, const std::optional<QUrl>& application)
{
    // The address of the value passed in; whether the browser starts is not observed.
    const QUrl url = bookmark.url.toQUrl();
    if (application)
        m_workspace->openURLs({url}, *application);
    else
        m_workspace->openURL(url);

    const auto found = std::find_if(m_bookmarks.cbegin(), m_bookmarks.cend(),
                                    [&](const Bookmark& b) { return b.id == bookmark.id; });
    if (found == m_bookmarks.cend())
        return; // not (or no longer) in the library: nothing to record
    const qsizetype index = found - m_bookmarks.cbegin();

    const QDateTime now = m_clockSource->now();
    updateBookmarks([&](QList<Bookmark>& bookmarks) { bookmarks[index].lastOpened = now; });
    updateBookmarks([&](QList<Bookmark>& bookmarks) {
        qint64& count = bookmarks[index].openCount;
        if (count < std::numeric_limits<qint64>::max()) // a hand-edited file may hold the limit
            ++count;
    });
    scheduleSave();
}

void LibraryStore::openAll(const QUuid& categoryID)
{
    // The opens change the live list, not this copy.
    const QList<Bookmark> bookmarks = m_bookmarks;
    for (const Bookmark& bookmark : bookmarks)
        if (bookmark.categoryID == categoryID)
            open(bookmark);
}

QList<std::pair<BrowserKind, QUrl>> LibraryStore::installedBrowsers(const Bookmark& bookmark) const
{
    QList<std::pair<BrowserKind, QUrl>> browsers;
    for (BrowserKind kind : BrowserKind::allCases()) {
        const std::optional<QString> identifier = kind.bundleIdentifier();
        if (!identifier)
            continue;
        if (std::optional<QUrl> application = m_workspace->applicationURL(*identifier))
            browsers.append({kind, *application});
    }
    std::stable_sort(browsers.begin(), browsers.end(), [&](const auto& a, const auto& b) {
        const bool aIsSource = bookmark.sources.contains(a.first);
        const bool bIsSource = bookmark.sources.contains(b.first);
        if (aIsSource != bIsSource)
            return aIsSource;
        return a.first.displayName() < b.first.displayName(); // code points, not the locale
    });
    return browsers;
}
