/*
 * Finds the icon of a host and hands it out as PNG bytes. icon() asks memory, the failed hosts,
 * the icon file and the miss marker in that order, then joins a running fetch or starts one.
 * fetch() takes a slot with acquire(), tries touch icons, then the links of the home page and
 * favicon.ico, and records an icon or a miss before it wakes the waiters. The maps and the slot
 * count have no lock, so calls belong on one thread; only the page parsing is handed to a pool.
 */
#include "services/FaviconLoader.h"

#include "platform/core/BackgroundPool.h"
#include "platform/core/Clock.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Settings.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QtConcurrent>

#include <algorithm>
#include <iterator>

// Every coroutine here makes the task it awaits in a statement of its own: GCC 12 destroys some
// temporaries of a co_await expression twice.

using namespace std::chrono_literals;

namespace {

constexpr qint64 iconBodyLimit = 2'000'000; // icons must be smaller than this
constexpr qint64 iconBodyMinimum = 100;     // and larger than this
constexpr qint64 pageBodyLimit = 300'000;   // of a home page only this much is read
constexpr int touchMinimumWidth = 32;
constexpr int iconMinimumWidth = 15;
// With two touch icons and the home page, one fetch sends at most 2 + 1 + 5 = 8 requests,
// redirects aside.
constexpr int candidateLimit = 5;

// clearCache() deletes a folder only when its path ends in this, so defaultFolder() must keep
// building on it.
const QString cacheSubfolder = QStringLiteral("Tidewell/favicons");

QString safeName(QString host)
{
    // Keeps the name a single path component: "localhost:8080" becomes "localhost_8080".
    return host.replace(u'/', u'_').replace(u':', u'_');
}

std::optional<QUrl> addressOf(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

// Decodes a page as UTF-8, or as ISO Latin 1 when it is not valid UTF-8.
QString pageText(const QByteArray& bytes)
{
    // Stateless makes an incomplete sequence at the end an error, so a page cut in the middle of a
    // character is read as Latin 1. ASCII markup comes out the same either way.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

std::optional<int> leadingSize(const QString& sizes)
{
    // "180x180" gives 180 and "16x16 32x32" gives 16, the first number. "any" and "180X180" give
    // none, and the caller keeps its default.
    const QStringList pieces = sizes.split(u'x', Qt::SkipEmptyParts); // lower-case x only
    if (pieces.isEmpty())
        return std::nullopt;
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    if (!integer.match(pieces.first()).hasMatch())
        return std::nullopt;
    bool ok = false;
    const int value = pieces.first().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

// A dependency left null is replaced by the real one, and an empty folder by the default, so
// Dependencies() alone gives a working loader.
FaviconLoader::FaviconLoader(Dependencies dependencies)
    : m_http(dependencies.http ? std::move(dependencies.http) : HttpClient::network(session())),
      m_images(dependencies.images ? std::move(dependencies.images) : IconImages::platform()),
      m_settings(dependencies.settings ? std::move(dependencies.settings) : Settings::standard()),
      m_clock(dependencies.clock ? std::move(dependencies.clock) : Clock::system()),
      m_folder(dependencies.folder.isEmpty() ? defaultFolder() : QDir::cleanPath(dependencies.folder))
{
    // The file names list every host in the library: a cache of an earlier version is made private.
    FileSystem::tightenPrivateFolder(m_folder);
}

namespace {

std::shared_ptr<FaviconLoader>& installedLoader()
{
    static std::shared_ptr<FaviconLoader> loader;
    return loader;
}

// The loader's network client must go while Qt still runs, not with the program's statics.
void releaseAtQuit()
{
    // The flag is set only once an application exists, so a call made before that leaves
    // registration to a later call.
    static bool registered = false;
    if (!registered && QCoreApplication::instance()) {
        qAddPostRoutine([] { installedLoader().reset(); });
        registered = true;
    }
}

} // namespace

std::shared_ptr<FaviconLoader> FaviconLoader::shared()
{
    if (!installedLoader()) {
        installedLoader() = std::make_shared<FaviconLoader>(Dependencies());
        releaseAtQuit();
    }
    return installedLoader();
}

void FaviconLoader::install(std::shared_ptr<FaviconLoader> loader)
{
    // After installing null, the next shared() creates a default loader.
    installedLoader() = std::move(loader);
    releaseAtQuit();
}

HttpSession FaviconLoader::session()
{
    HttpSession session;
    session.idleTimeout = 6s;
    session.resourceTimeout = 10s;
    session.headers = {{"User-Agent",
                        "Mozilla/5.0 (Macintosh; Intel Mac OS X 15_0) AppleWebKit/605.1.15 (KHTML, "
                        "like Gecko) Version/18.0 Safari/605.1.15"}};
    return session;
}

QString FaviconLoader::defaultFolder()
{
    QString caches = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (caches.isEmpty())
        caches = QDir::homePath() + QStringLiteral("/.cache");
    return QDir::cleanPath(caches + u'/' + cacheSubfolder);
}

QString FaviconLoader::folder() const
{
    // Done on each use, so the folder comes back after clearCache() has removed it.
    FileSystem::createPrivateFolder(m_folder); // failure shows later as a missing file
    return m_folder;
}

QString FaviconLoader::iconFile(const QString& host) const
{
    return folder() + u'/' + safeName(host) + QStringLiteral(".png");
}

QString FaviconLoader::missFile(const QString& host) const
{
    return folder() + u'/' + safeName(host) + QStringLiteral(".miss2");
}

bool FaviconLoader::isEnabled() const
{
    // A setting that was never stored counts as on.
    return m_settings->boolean(enabledKey).value_or(true);
}

QCoro::Task<std::optional<QByteArray>> FaviconLoader::icon(QString host)
{
    // Keeps the loader alive while this coroutine is suspended, even if its owner lets go.
    const std::shared_ptr<FaviconLoader> self = shared_from_this();
    if (const auto found = m_memory.constFind(host); found != m_memory.cend())
        co_return *found;
    // A host in this set is not tried again until clearCache() empties it, even if its marker
    // expires meanwhile.
    if (m_failed.contains(host))
        co_return std::nullopt;
    // A file that is no image is passed over like a missing one, so a damaged cache entry can be
    // fetched anew.
    if (const std::optional<QByteArray> stored = FileSystem::readAll(iconFile(host));
        stored && m_images->isImage(*stored)) {
        m_memory.insert(host, *stored);
        co_return *stored;
    }
    const QString miss = missFile(host);
    if (FileSystem::exists(miss)) {
        const std::optional<QDateTime> marked = FileSystem::modificationDate(miss);
        // A marker whose date cannot be read counts as fresh. An expired one is left in place: a
        // new miss renews it, and a stored icon is found before it.
        if (!marked || marked->secsTo(m_clock->now()) < missLifetimeSeconds) {
            m_failed.insert(host);
            co_return std::nullopt;
        }
    }
    // Checked after the caches, so stored icons still appear while fetching is off.
    if (!isEnabled())
        co_return std::nullopt; // not failed: switching fetching on lets the next lookup fetch

    if (const auto running = m_inFlight.constFind(host); running != m_inFlight.cend()) {
        auto waiting = running->second.wait();
        co_return co_await waiting;
    }
    const quint64 number = ++m_nextFetch;
    Completion<Result> done;
    // Entered before fetch() starts and with no suspension since the lookup above, so a second
    // request for this host joins instead of fetching too.
    m_inFlight.insert(host, {number, done});
    fetch(self, host, done); // belongs to the loader: it runs to its end whoever still waits
    auto waiting = done.wait();
    const Result result = co_await waiting;
    // The number makes sure that this call removes only its own entry, not one that a newer fetch
    // has put under the same host.
    if (const auto mine = m_inFlight.constFind(host); mine != m_inFlight.cend() && mine->first == number)
        m_inFlight.erase(mine);
    co_return result;
}

QCoro::Task<> FaviconLoader::fetch(std::shared_ptr<FaviconLoader> self, QString host, Completion<Result> done)
{
    // Each way out below must call release() once, or the slot is lost to later fetches.
    QCoro::Task<> gate = self->acquire();
    co_await gate;

    std::optional<PreparedIcon> taken;
    for (const char* name : {"/apple-touch-icon.png", "/apple-touch-icon-precomposed.png"}) {
        const std::optional<QUrl> address =
            addressOf(QStringLiteral("https://") + host + QLatin1String(name));
        if (!address)
            continue;
        QCoro::Task<std::optional<PreparedIcon>> downloading = self->download(*address);
        std::optional<PreparedIcon> touch = co_await downloading;
        // Stricter than download(), which accepts a width from 15: a touch icon 20 wide is passed
        // over here.
        if (touch && touch->width >= touchMinimumWidth) {
            taken = std::move(touch);
            break;
        }
    }
    if (!taken) {
        QCoro::Task<Declared> reading = self->declaredIcons(host);
        const Declared declared = co_await reading;
        QList<QUrl> candidates = declared.icons;
        if (const auto own = addressOf(QStringLiteral("https://") + host + QStringLiteral("/favicon.ico")))
            candidates.append(*own);
        if (declared.finalHost && *declared.finalHost != host)
            if (const auto other = addressOf(QStringLiteral("https://") + *declared.finalHost +
                                             QStringLiteral("/favicon.ico")))
                candidates.append(*other);
        // The declared links come first and use up the limit: with five of them neither
        // favicon.ico is tried, with four only that of the host itself.
        for (const QUrl& candidate : candidates.mid(0, candidateLimit)) {
            QCoro::Task<std::optional<PreparedIcon>> downloading = self->download(candidate);
            taken = co_await downloading;
            if (taken)
                break;
        }
    }

    if (taken) {
        // Stored before the waiters wake, so a lookup they make at once is answered from memory.
        self->m_memory.insert(host, taken->png);
        FileSystem::writeAtomically(self->iconFile(host), taken->png); // a failed write only costs a refetch
        self->release();
        done.complete(taken->png);
        co_return;
    }
    // The marker's date is the time of this miss.
    const QString miss = self->missFile(host);
    QFile marker(miss);
    // The marker stays empty, as only its existence and date are read. If it cannot be opened, the
    // miss is remembered in m_failed alone.
    if (marker.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        marker.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        marker.close();
        // Setting a file time needs an open file, and this mode does not truncate. The time comes
        // from m_clock because icon() measures the age by the same clock.
        marker.open(QIODevice::ReadWrite);
        marker.setFileTime(self->m_clock->now(), QFileDevice::FileModificationTime);
        marker.close();
    }
    self->m_failed.insert(host);
    self->release();
    done.complete(std::nullopt);
}

QCoro::Task<std::optional<PreparedIcon>> FaviconLoader::download(QUrl url)
{
    const std::shared_ptr<FaviconLoader> self = shared_from_this();
    HttpRequest request;
    request.url = std::move(url);
    request.timeout = 10s;
    request.bodyLimit = iconBodyLimit;
    QCoro::Task<HttpResult> sending = m_http->send(std::move(request));
    const HttpResult result = co_await sending;
    const HttpResponse* response = std::get_if<HttpResponse>(&result);
    // A truncated body is only part of an image, so it is refused like a failure.
    if (!response || response->status != 200 || response->truncated)
        co_return std::nullopt;
    // Both bounds are exclusive: 100 bytes are refused and 101 pass, 1,999,999 pass and 2,000,000
    // are refused.
    if (response->body.size() <= iconBodyMinimum || response->body.size() >= iconBodyLimit)
        co_return std::nullopt;
    // Some servers answer a missing icon with status 200 and an HTML page.
    if (response->header("Content-Type").contains("text/html"))
        co_return std::nullopt;
    QCoro::Task<std::optional<PreparedIcon>> preparing = m_images->prepare(response->body, side);
    std::optional<PreparedIcon> prepared = co_await preparing;
    if (!prepared || prepared->width < iconMinimumWidth || prepared->height <= 0)
        co_return std::nullopt;
    co_return prepared;
}

QCoro::Task<FaviconLoader::Declared> FaviconLoader::declaredIcons(QString host)
{
    const std::shared_ptr<FaviconLoader> self = shared_from_this();
    const std::optional<QUrl> home = addressOf(QStringLiteral("https://") + host + u'/');
    if (!home)
        co_return Declared{};
    HttpRequest request;
    request.url = *home;
    request.timeout = 10s;
    request.bodyLimit = pageBodyLimit; // the rest of the page is not needed
    QCoro::Task<HttpResult> sending = m_http->send(std::move(request));
    const HttpResult result = co_await sending;
    const HttpResponse* response = std::get_if<HttpResponse>(&result);
    // Only a failed request ends here; a response of any status has its links read.
    if (!response)
        co_return Declared{};
    // Relative links belong to the page that was finally served, so they are resolved against the
    // address after redirects.
    const QUrl base = response->finalUrl.isEmpty() ? *home : response->finalUrl;
    // Hostile pages can make the link pattern backtrack for a while: keep it off the main thread.
    QFuture<QList<QUrl>> parsing =
        QtConcurrent::run(BackgroundPool::instance(),
                          [bytes = response->body, base] { return iconLinks(pageText(bytes), base); });
    Declared declared;
    const QList<QUrl> icons = co_await parsing;
    // A page is no reason to ask this machine or the local network for anything, unless it is
    // itself served from there.
    std::copy_if(icons.cbegin(), icons.cend(), std::back_inserter(declared.icons),
                 [&base](const QUrl& icon) { return HttpClient::mayReach(base, icon); });
    if (!base.host().isEmpty())
        declared.finalHost = base.host(QUrl::FullyEncoded);
    co_return declared;
}

QList<QUrl> FaviconLoader::iconLinks(const QString& page, const QUrl& base)
{
    // The rel value must be quoted and may hold more words, so "shortcut icon" matches as well.
    static const QRegularExpression tagPattern(
        QStringLiteral(R"(<link[^>]+rel=["'][^"']*(apple-touch-icon|icon)[^"']*["'][^>]*>)"),
        QRegularExpression::CaseInsensitiveOption);
    QList<std::pair<QUrl, int>> found;
    for (auto match = tagPattern.globalMatch(page); match.hasNext();) {
        const QString tag = match.next().captured(0);
        const std::optional<QString> href = attribute(QStringLiteral("href"), tag);
        if (!href)
            continue;
        const QUrl relative(*href);
        if (!relative.isValid())
            continue;
        const QUrl url = base.resolved(relative);
        if (!url.isValid() || url.isRelative())
            continue;
        const QString lowerTag = tag.toLower();
        const bool svg =
            QFileInfo(url.path()).suffix().toLower() == u"svg" || lowerTag.contains(u"image/svg");
        const bool touch = lowerTag.contains(u"apple-touch-icon");
        // The size serves only to rank. An icon with sizes "192x192" comes first, then a touch
        // icon without sizes at 180, an SVG at 150 whatever its tag says, and a plain icon at 32.
        int size = touch ? 180 : 32;
        if (svg)
            size = 150;
        else if (const std::optional<QString> sizes = attribute(QStringLiteral("sizes"), tag))
            size = leadingSize(*sizes).value_or(size);
        // A repeated address keeps the size of its first tag, and so does not use up a second
        // candidate.
        const bool known =
            std::any_of(found.cbegin(), found.cend(), [&url](const auto& e) { return e.first == url; });
        if (!known)
            found.append({url, size});
    }
    // Stable, so links of equal size stay in page order.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    QList<QUrl> urls;
    for (const auto& [url, size] : found)
        urls.append(url);
    return urls;
}

// Finds a quoted, non-empty value; an unquoted or empty one gives none.
std::optional<QString> FaviconLoader::attribute(const QString& name, const QString& tag)
{
    const QRegularExpression pattern(QRegularExpression::escape(name) +
                                         QStringLiteral(R"(\s*=\s*["']([^"']+)["'])"),
                                     QRegularExpression::CaseInsensitiveOption);
    if (!pattern.isValid())
        return std::nullopt;
    const QRegularExpressionMatch match = pattern.match(tag);
    if (!match.hasMatch())
        return std::nullopt;
    // In markup an address writes & as an entity: "i?a=1&amp;b=2" must be requested as
    // "i?a=1&b=2".
    return match.captured(1).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

QCoro::Task<> FaviconLoader::acquire()
{
    const std::shared_ptr<FaviconLoader> self = shared_from_this();
    if (m_active >= maxConcurrent) {
        Completion<bool> turn;
        // Appended here and taken from the front in release(), so waiting fetches get their turn
        // oldest first.
        m_waiters.append(turn);
        auto waiting = turn.wait();
        co_await waiting;
    }
    ++m_active;
}

void FaviconLoader::release()
{
    --m_active;
    if (!m_waiters.isEmpty())
        m_waiters.takeFirst().complete(true); // the waiter counts itself in when it runs
}

void FaviconLoader::clearCache()
{
    // m_inFlight is left alone: a running fetch still answers its waiters and stores its result
    // afterwards.
    m_memory.clear();
    m_failed.clear();
    // Deletes only a folder that is plainly the icon cache: an empty or relative location would
    // otherwise remove the working folder or worse.
    const QString path = QDir::cleanPath(m_folder);
    // For a loader with a folder of another name, only the memory is cleared and the files stay.
    if (QDir::isAbsolutePath(path) && path.endsWith(u'/' + cacheSubfolder))
        QDir(path).removeRecursively();
}
