// Adding single links and bookmark files: drops on the main window, the clipboard and the file
// import command. New links get their page titles, fetched side by side.

#include "import/BookmarkFilter.h"
#include "import/HTMLBookmarkParser.h"
#include "platform/core/BackgroundPool.h"
#include "platform/core/Clock.h"
#include "platform/core/FileSystem.h"
#include "platform/core/LinkDetector.h"
#include "platform/core/Pasteboard.h"
#include "store/LibraryStore.h"

#include <QCoroFuture>
#include <QFileInfo>
#include <QLocale>
#include <QtConcurrent/QtConcurrentRun>

namespace {

using TitleFetch = std::function<QCoro::Task<std::optional<QString>>(QUrl)>;

// One child of the fetch group: the raw bookmark joins the list when its fetch ends.
QCoro::Task<> fetchRaw(TitleFetch fetch, URL link, std::shared_ptr<Clock> clock,
                       std::shared_ptr<QList<RawBookmark>> collected)
{
    QCoro::Task<std::optional<QString>> fetching = fetch(link.toQUrl());
    const std::optional<QString> title = co_await fetching;
    RawBookmark raw;
    // A fetch that ends without a title still yields a bookmark, with an empty title, so a page
    // that doesn't answer doesn't lose the link.
    raw.title = title.value_or(QString());
    raw.url = std::move(link);
    raw.dateAdded = clock->now();
    raw.source = BrowserKind::file;
    // Bookmarks are appended as their fetches end, so the list's order can differ from the order
    // of the links.
    collected->append(std::move(raw));
}

// What the background read hands back to importHTML. `readable` starts as false, so the default
// value returned for a failed read differs from a file that was read but holds no bookmarks.
struct HTMLFile {
    QList<RawBookmark> bookmarks;
    BookmarkFilter::Refused refused;
    bool readable = false;
};

// Runs on a pool thread, so it works from the path alone and touches no store state.
HTMLFile readHTMLFile(const QString& path)
{
    const std::optional<QByteArray> bytes = FileSystem::readAll(path);
    if (!bytes)
        return {};
    HTMLFile file;
    file.readable = true;
    // UTF-8 is tried first because it can fail and so tells the encodings apart. Latin-1 maps
    // every byte to a character, so as the fallback it can't fail to decode.
    if (std::optional<QList<RawBookmark>> read =
            HTMLBookmarkParser::parseUTF8(*bytes, BrowserKind::file, &file.refused))
        file.bookmarks = std::move(*read);
    else // not UTF-8
        file.bookmarks =
            HTMLBookmarkParser::parse(QString::fromLatin1(*bytes), BrowserKind::file, &file.refused);
    return file;
}

// Files new bookmarks at once: into the categories there are, or by a first organize run.
void fileNewBookmarks(LibraryStore& store)
{
    if (store.categories().isEmpty())
        store.organize();
    else
        store.sortUnsorted();
}

// Takes its lists by value, since the caller's own are gone once the first await suspends. Filing
// waits for the combined total: files adding 30 and 0 bookmarks plus 2 added links give 32 and one
// filing run, not three.
QCoro::Task<> runDrop(QPointer<LibraryStore> store, QStringList files, QList<URL> links)
{
    qsizetype total = 0;
    for (const QString& file : std::as_const(files)) { // one after the other, never together
        if (!store)
            co_return;
        // Each task is named before it is awaited: GCC 12 destroys the argument temporaries of a
        // call inside a co_await expression twice.
        QCoro::Task<qsizetype> importing = store->importHTML(file);
        total += co_await importing;
    }
    // The store may have gone during the last import, and addLinks is a member call on it.
    if (!store)
        co_return;
    QCoro::Task<qsizetype> adding = store->addLinks(links);
    total += co_await adding;
    if (store && total > 0)
        fileNewBookmarks(*store);
}

QCoro::Task<> runPaste(QPointer<LibraryStore> store, QList<URL> links)
{
    QCoro::Task<qsizetype> adding = store->addLinks(std::move(links));
    const qsizetype added = co_await adding;
    if (!store)
        co_return;
    // Unlike a drop, a paste that adds nothing says so; otherwise the command would seem to have
    // done nothing.
    if (added > 0)
        fileNewBookmarks(*store);
    else
        store->showToast(QStringLiteral("checkmark.circle"), QStringLiteral("Already in your library"));
}

} // namespace

std::optional<URL> LibraryStore::webLink(const QUrl& url)
{
    if (!url.isValid() || url.isLocalFile())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if ((scheme != u"http" && scheme != u"https") || url.host().isEmpty())
        return std::nullopt;
    return BookmarkFilter::makeURL(url.toString(QUrl::FullyEncoded));
}

QList<URL> LibraryStore::links(const QString& text)
{
    QList<URL> found;
    // Looser than webLink: file addresses are dropped here, and what else counts as a link is left
    // to the detector and makeURL.
    for (const QString& link : LinkDetector::detect(text))
        if (std::optional<URL> url = BookmarkFilter::makeURL(link); url && !url->isFileURL())
            found.append(std::move(*url));
    return found;
}

QList<URL> LibraryStore::linksOnClipboard(const Pasteboard& pasteboard)
{
    if (const std::optional<QList<QUrl>> urls = pasteboard.urls(); urls && !urls->isEmpty()) {
        // An address list ends the search, also when it holds no web link (a copied file).
        QList<URL> found;
        for (const QUrl& url : *urls)
            if (std::optional<URL> link = webLink(url))
                found.append(std::move(*link));
        return found;
    }
    const std::optional<QString> text = pasteboard.string();
    return text ? links(*text) : QList<URL>();
}

bool LibraryStore::handleDrop(const QList<QUrl>& urls)
{
    // The load replaces the whole bookmark list when it applies the snapshot, so anything added
    // before then would be lost.
    if (!m_hasLoaded)
        return false;
    QStringList files;
    QList<URL> links;
    for (const QUrl& url : urls) {
        if (url.isLocalFile()) {
            const QString path = url.toLocalFile();
            // The suffix is the part after the last dot, in any letter case: "Export.HTML" is
            // taken, "page.html.txt" is passed over without refusing the rest of the drop.
            const QString suffix = QFileInfo(path).suffix().toLower();
            if (suffix == u"html" || suffix == u"htm")
                files.append(path);
        } else if (std::optional<URL> link = webLink(url)) {
            links.append(std::move(*link));
        }
    }
    if (files.isEmpty() && links.isEmpty())
        return false;
    // A QCoro task starts at the call and runs on when its handle is dropped. The true returned
    // below therefore means the drop was accepted, not that anything was added.
    runDrop(QPointer<LibraryStore>(this), files, links);
    return true;
}

void LibraryStore::addLinksFromClipboard()
{
    if (!m_hasLoaded)
        return;
    QList<URL> found = linksOnClipboard(*m_pasteboard);
    if (found.isEmpty()) {
        showToast(QStringLiteral("doc.on.clipboard"), QStringLiteral("No link on the clipboard"));
        return;
    }
    runPaste(QPointer<LibraryStore>(this), std::move(found));
}

QCoro::Task<qsizetype> LibraryStore::addLinks(QList<URL> links)
{
    const QSet<QString> known = libraryKeys();
    QList<URL> fresh;
    for (const URL& link : std::as_const(links)) {
        // A match under either form of the key counts as already in the library.
        if (known.contains(link.dedupKey()) || known.contains(link.legacyDedupKey()))
            continue;
        fresh.append(link);
        // The limit counts new links, not links looked at: ten known links at the front take no
        // places from those behind them.
        if (fresh.size() == maxLinksPerAdd)
            break; // the rest are left out
    }
    if (fresh.isEmpty())
        co_return 0;

    // Checked after the fetches, because `this` may be destroyed while they run. They get their
    // title function, clock and list as arguments and don't need the store.
    QPointer<LibraryStore> self(this);
    auto collected = std::make_shared<QList<RawBookmark>>();
    std::vector<QCoro::Task<>> fetches;
    fetches.reserve(fresh.size());
    for (const URL& link : std::as_const(fresh)) // all started at once
        fetches.push_back(fetchRaw(m_pageTitle, link, m_clockSource, collected));
    // The fetches are already under way, so waiting for them in turn takes about as long as the
    // slowest one, and `collected` is complete afterwards.
    for (QCoro::Task<>& fetch : fetches)
        co_await fetch;
    if (!self)
        co_return 0;

    // merge returns just a count, so a single new bookmark is found by its id being absent from
    // this set. It is filled after the fetches, as the library may have changed during them.
    QSet<QUuid> before;
    before.reserve(m_bookmarks.size());
    for (const Bookmark& bookmark : std::as_const(m_bookmarks))
        before.insert(bookmark.id);
    // Named after the links fetched, not those merged. No await lies between here and
    // finishPendingUndo, so no other coroutine's change on this thread gets into the step.
    beginUndo(collected->size() == 1 ? QStringLiteral("Add Link") : QStringLiteral("Add Links"));
    const qsizetype added = merge(*collected, false);
    if (added == 1) {
        QString name = QStringLiteral("a bookmark");
        for (const Bookmark& bookmark : std::as_const(m_bookmarks)) {
            if (!before.contains(bookmark.id)) {
                name = bookmark.displayTitle();
                break;
            }
        }
        showToast(QStringLiteral("plus.circle"), QStringLiteral("Added ") + name);
    } else if (added > 1) {
        showToast(QStringLiteral("plus.circle"),
                  QStringLiteral("Added ") + QString::number(added) + QStringLiteral(" bookmarks"));
    }
    // Reached also when merge added nothing, so the step begun above is never left open.
    finishPendingUndo();
    co_return added;
}

QCoro::Task<qsizetype> LibraryStore::importHTML(QString path)
{
    QPointer<LibraryStore> self(this);
    setImporting(true);
    // A named future: GCC 12 destroys lambda temporaries of a co_await expression twice.
    QFuture<HTMLFile> reading =
        QtConcurrent::run(BackgroundPool::instance(), [path] { return readHTMLFile(path); });
    HTMLFile file = co_await reading;
    if (!self)
        co_return 0;
    // takeResult empties the future, so `reading` must not be read again after this.
    file = reading.takeResult(); // the future's own list, so that merging moves its bookmarks

    beginUndo(QStringLiteral("Import"));
    const QString name = QFileInfo(path).fileName();
    qsizetype added = 0;
    if (file.readable) {
        // The count is what merge added, not what the file held, and runDrop sums it to decide
        // whether to file.
        added = merge(std::move(file.bookmarks), false);
        showImportToast(QStringLiteral("doc.badge.plus"),
                        QStringLiteral("Imported ") + QLocale().toString(qint64(added)) +
                            QStringLiteral(" bookmarks from ") + name,
                        file.refused);
    } else {
        // A file that could not be read is not "0 bookmarks imported".
        showToast(QStringLiteral("exclamationmark.triangle"),
                  ImportError::unreadable(name).errorDescription());
    }
    finishPendingUndo();
    setImporting(false);
    co_return added;
}
