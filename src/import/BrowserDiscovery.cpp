#include "import/BrowserDiscovery.h"

#include "import/BookmarkFilter.h"
#include "import/ChromiumImporter.h"
#include "import/FirefoxImporter.h"
#include "import/SafariImporter.h"
#include "platform/core/FileTree.h"
#include "platform/core/ImportError.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQueue>

#include <algorithm>
#include <cerrno>
#include <exception>

namespace {

QString parentFolder(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

QString folderName(const QString& path)
{
    return QFileInfo(path).fileName();
}

// Whether a failed opening says there is no file to read there: nothing at the path (any more), or
// something that is no regular file.
bool isNoFile(int error)
{
    return error == ENOENT || error == ENOTDIR || FileSystem::isNotRegularFile(error);
}

// The last non-empty part of a dotted name; none when every part is empty.
std::optional<QString> lastDottedPart(const QString& name)
{
    const QStringList parts = name.split(u'.', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return std::nullopt;
    return parts.last();
}

} // namespace

// --- Locations ---

BrowserDiscovery::Locations BrowserDiscovery::Locations::current()
{
    Locations locations;
    locations.home = QDir::homePath();
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The base directory specification ignores a relative value.
    locations.configHome =
        QDir::isAbsolutePath(config) ? QDir::cleanPath(config) : locations.home + QStringLiteral("/.config");
    return locations;
}

BrowserDiscovery::Locations BrowserDiscovery::Locations::under(const QString& home)
{
    return Locations{home, home + QStringLiteral("/.config")};
}

QString BrowserDiscovery::Locations::appSupport() const
{
    return home + QStringLiteral("/Library/Application Support");
}

QString BrowserDiscovery::Locations::safariFile() const
{
    return home + QStringLiteral("/Library/Safari/Bookmarks.plist");
}

QList<BrowserDiscovery::SearchRoot> BrowserDiscovery::Locations::chromiumRoots() const
{
    static const KnownFolders none;
    const QString snap = QStringLiteral("Snap");
    const QString flatpak = QStringLiteral("Flatpak");
    QList<SearchRoot> roots{
        {appSupport(), &knownChromium(), QString()},
        {configHome, &knownChromiumLinux(), QString()},
    };
    for (const QString& folder : snapChromium())
        roots.append({home + QStringLiteral("/snap/") + folder, &knownChromiumLinux(), snap});
    const QString flatpaks = home + QStringLiteral("/.var/app");
    for (const QString& id : flatpakChromium())
        roots.append({flatpaks + u'/' + id + QStringLiteral("/config"), &knownChromiumLinux(), flatpak});
    // Any other Flatpak application that holds Chromium bookmarks is named by its identifier.
    const QStringList& known = flatpakChromium();
    roots.append({flatpaks, &none, flatpak, QSet<QString>(known.cbegin(), known.cend())});
    return roots;
}

QList<BrowserDiscovery::FirefoxRoot> BrowserDiscovery::Locations::firefoxRoots() const
{
    const QString macOS = appSupport() + QStringLiteral("/Firefox");
    const QString snap = QStringLiteral("Snap");
    const QString flatpak = QStringLiteral("Flatpak");
    const auto same = [](const QString& folder, const QString& install = QString()) {
        return FirefoxRoot{folder, folder, install};
    };
    return {
        {macOS, macOS + QStringLiteral("/Profiles"), QString()},
        same(home + QStringLiteral("/.mozilla/firefox")),
        same(home + QStringLiteral("/snap/firefox/common/.mozilla/firefox"), snap),
        same(home + QStringLiteral("/.var/app/org.mozilla.firefox/.mozilla/firefox"), flatpak),
        same(configHome + QStringLiteral("/mozilla/firefox")),
        same(home + QStringLiteral("/snap/firefox/common/.config/mozilla/firefox"), snap),
        same(home + QStringLiteral("/.var/app/org.mozilla.firefox/config/mozilla/firefox"), flatpak),
    };
}

// --- Tables ---

const BrowserDiscovery::KnownFolders& BrowserDiscovery::knownChromium()
{
    static const KnownFolders table = {
        {QStringLiteral("Google"), {BrowserKind::chrome, QStringLiteral("Chrome")}},
        {QStringLiteral("BraveSoftware"), {BrowserKind::brave, QStringLiteral("Brave-Browser")}},
        {QStringLiteral("Microsoft Edge"), {BrowserKind::edge, QString()}},
        {QStringLiteral("Arc"), {BrowserKind::arc, QStringLiteral("User Data")}},
        {QStringLiteral("Vivaldi"), {BrowserKind::vivaldi, QString()}},
        {QStringLiteral("com.operasoftware.Opera"), {BrowserKind::opera, QString()}},
        {QStringLiteral("com.operasoftware.OperaGX"), {BrowserKind::opera, QString()}},
        {QStringLiteral("Chromium"), {BrowserKind::chromium, QString()}},
        {QStringLiteral("Comet"), {BrowserKind::comet, QString()}},
        {QStringLiteral("com.openai.atlas"), {BrowserKind::atlas, QString()}},
        {QStringLiteral("Dia"), {BrowserKind::dia, QStringLiteral("User Data")}},
    };
    return table;
}

const BrowserDiscovery::KnownFolders& BrowserDiscovery::knownChromiumLinux()
{
    static const KnownFolders table = {
        {QStringLiteral("google-chrome"), {BrowserKind::chrome, QString()}},
        {QStringLiteral("chromium"), {BrowserKind::chromium, QString()}},
        {QStringLiteral("BraveSoftware"), {BrowserKind::brave, QStringLiteral("Brave-Browser")}},
        {QStringLiteral("microsoft-edge"), {BrowserKind::edge, QString()}},
        {QStringLiteral("vivaldi"), {BrowserKind::vivaldi, QString()}},
        {QStringLiteral("opera"), {BrowserKind::opera, QString()}},
    };
    return table;
}

const QStringList& BrowserDiscovery::snapChromium()
{
    // A snap's own home folder is ~/snap/<name>/current (a link to its revision); Chromium keeps its
    // profiles in the folder shared by all revisions.
    static const QStringList folders{
        QStringLiteral("chromium/common"),
        QStringLiteral("brave/current/.config"),
        QStringLiteral("opera/current/.config"),
    };
    return folders;
}

const QStringList& BrowserDiscovery::flatpakChromium()
{
    static const QStringList ids{
        QStringLiteral("com.google.Chrome"),   QStringLiteral("org.chromium.Chromium"),
        QStringLiteral("com.brave.Browser"),   QStringLiteral("com.microsoft.Edge"),
        QStringLiteral("com.vivaldi.Vivaldi"), QStringLiteral("com.opera.Opera"),
    };
    return ids;
}

const QSet<QString>& BrowserDiscovery::skipDirs()
{
    static const QSet<QString> names = {
        QStringLiteral("Cache"),
        QStringLiteral("Code Cache"),
        QStringLiteral("GPUCache"),
        QStringLiteral("Service Worker"),
        QStringLiteral("IndexedDB"),
        QStringLiteral("Local Storage"),
        QStringLiteral("Session Storage"),
        QStringLiteral("Crashpad"),
        QStringLiteral("node_modules"),
        QStringLiteral("ShaderCache"),
        QStringLiteral("GrShaderCache"),
        QStringLiteral("GraphiteDawnCache"),
        QStringLiteral("blob_storage"),
        QStringLiteral("databases"),
        QStringLiteral("Extensions"),
        QStringLiteral("File System"),
        QStringLiteral("WebStorage"),
        QStringLiteral("Snapshots"),
        QStringLiteral("optimization_guide_model_store"),
        QStringLiteral("Sessions"),
        QStringLiteral("Sync Data"),
        QStringLiteral("Storage"),
        QStringLiteral("CacheStorage"),
        QStringLiteral("logs"),
        QStringLiteral("Logs"),
        QStringLiteral("workspaceStorage"),
        QStringLiteral("globalStorage"),
        QStringLiteral("CachedData"),
        QStringLiteral("Partitions"),
        QStringLiteral("Downloads"),
        QStringLiteral("Media"),
        QStringLiteral("Backups"),
        QStringLiteral("MobileSync"),
    };
    return names;
}

// --- Discovery ---

QList<DetectedSource> BrowserDiscovery::discover()
{
    return discover(Locations::current(), *FileTree::system());
}

QList<DetectedSource> BrowserDiscovery::discover(const Locations& locations, const FileTree& tree)
{
    QList<DetectedSource> sources;
    if (std::optional<DetectedSource> safari = safariSource(locations.safariFile(), tree))
        sources.append(std::move(*safari));
    QSet<QString> seen;
    for (const SearchRoot& root : locations.chromiumRoots())
        sources.append(chromiumSources(root, tree, seen));
    QSet<QString> profiles;
    for (const FirefoxRoot& root : locations.firefoxRoots())
        sources.append(firefoxSources(root, tree, profiles));
    nameInstalls(sources);
    sort(sources);
    return sources;
}

void BrowserDiscovery::nameInstalls(QList<DetectedSource>& sources)
{
    const auto browser = [](const DetectedSource& source) {
        return source.kind.rawValue() + u'/' + source.browserName;
    };
    QHash<QString, QSet<QString>> installs;
    for (const DetectedSource& source : std::as_const(sources))
        installs[browser(source)].insert(source.install);
    for (DetectedSource& source : sources)
        if (!source.install.isEmpty() && installs.value(browser(source)).size() > 1)
            source.browserName += QStringLiteral(" (") + source.install + u')';
}

void BrowserDiscovery::sort(QList<DetectedSource>& sources)
{
    std::stable_sort(sources.begin(), sources.end(), [](const DetectedSource& a, const DetectedSource& b) {
        const qsizetype countA = a.count.value_or(-1);
        const qsizetype countB = b.count.value_or(-1);
        if (countA != countB)
            return countA > countB;
        return a.title() > b.title();
    });
}

std::optional<DetectedSource> BrowserDiscovery::safariSource(const QString& file, const FileTree& tree)
{
    if (!tree.exists(file))
        return std::nullopt;
    DetectedSource source;
    source.kind = BrowserKind::safari;
    source.browserName = QStringLiteral("Safari");
    source.fileURL = file;

    const std::optional<QByteArray> data = tree.readAll(file);
    const std::optional<PlistValue> root = data ? SafariImporter::propertyList(*data) : std::nullopt;
    if (!root || !root->isDictionary()) {
        needPermission(source, tree); // the store is there but could not be read as one
        return source;
    }
    QList<RawBookmark> raw;
    BookmarkFilter::Refused refused;
    SafariImporter::walk(*root, {}, true, raw, &refused);
    source.count = raw.size();
    source.tooLong = refused.tooLong;
    source.dedupKeys = keys(raw);
    return source;
}

QList<DetectedSource> BrowserDiscovery::chromiumSources(const SearchRoot& root, const FileTree& tree,
                                                        QSet<QString>& seen)
{
    QList<DetectedSource> sources;
    const FileTree::Listing listing = tree.list(root.folder, true);
    if (!listing.ok())
        return sources;

    for (const FileTree::Entry& entry : listing.entries) {
        if (!entry.isDirectory || !*entry.isDirectory)
            continue;
        // The application's own folder and the system's folders hold no browser.
        if (entry.name == u"Tidewell" || entry.name.startsWith(u"com.apple.") ||
            root.skipped.contains(entry.name))
            continue;

        const auto known = root.known->constFind(entry.name);
        const bool isKnown = known != root.known->cend();
        if (isKnown) {
            if (std::optional<QString> locked = lockedProfileRoot(entry.path, *known, tree)) {
                DetectedSource source;
                source.kind = known->kind;
                source.browserName = known->kind.displayName();
                source.install = root.install;
                source.fileURL = *locked;
                needPermission(source, tree);
                sources.append(std::move(source));
                continue;
            }
        }

        for (const QString& file : bookmarkFiles(entry.path, maxDepth, tree)) {
            // The same file reached through a link is read once.
            const QString resolved = tree.canonicalPath(file).value_or(file);
            if (seen.contains(resolved))
                continue;
            seen.insert(resolved);

            DetectedSource source;
            source.kind = isKnown ? known->kind : BrowserKind(BrowserKind::otherChromium);
            source.browserName = isKnown ? known->kind.displayName() : prettyName(entry.name);
            source.install = root.install;
            // A browser that keeps its one profile in its own folder (Opera) has no profile name.
            if (parentFolder(file) != entry.path)
                source.profileName = profileName(file, tree);
            if (folderName(file) != bookmarkFileNames().first()) {
                // The signed-in account's bookmarks, told apart from the profile's own.
                const QString profile = source.profileName.value_or(folderName(parentFolder(file)));
                source.profileName = profile + QStringLiteral(" (account)");
            }
            source.fileURL = file;

            const FileSystem::ReadResult data = tree.read(file);
            if (!data.ok()) {
                // Elsewhere than in a known browser's folder, a file that cannot be read may be anyone's.
                if (!isKnown || isNoFile(data.error))
                    continue;
                if (FileTree::isPermissionError(data.error))
                    needPermission(source, tree);
                else
                    source.problem = UnreadableReason::system(data.error);
                sources.append(std::move(source));
                continue;
            }
            // Outside the known folders, a cheap test before the full parse: Chromium writes these keys
            // near the top. Bytes are searched, so a prefix cut inside a multi-byte character does not
            // matter. In a known browser's folder the file is that browser's store, whatever it holds.
            const QByteArray head = data.bytes.left(contentTestBytes);
            if (!isKnown && !head.contains("\"roots\"") && !head.contains("\"checksum\""))
                continue;
            QList<RawBookmark> raw;
            BookmarkFilter::Refused refused;
            try {
                raw = ChromiumImporter::parse(data.bytes, BrowserKind::otherChromium, &refused);
            } catch (const ImportError& error) {
                // Sound JSON of another kind in a folder of no known browser is someone else's file.
                if (!isKnown && error.reason() == UnreadableReason::notBookmarks())
                    continue;
                // A store that is there but cannot be read is listed, with what is wrong with it.
                source.problem = error.reason();
                sources.append(std::move(source));
                continue;
            } catch (const std::exception&) {
                sources.append(std::move(source));
                continue;
            }
            if (raw.isEmpty() && !isKnown)
                continue;

            source.count = raw.size();
            source.tooLong = refused.tooLong;
            source.dedupKeys = keys(raw);
            sources.append(std::move(source));
        }
    }
    return sources;
}

QList<DetectedSource> BrowserDiscovery::firefoxSources(const FirefoxRoot& root, const FileTree& tree,
                                                       QSet<QString>& seen)
{
    // The profiles "profiles.ini" lists, then any other profile folder with a database.
    QList<FirefoxImporter::Profile> profiles;
    if (const std::optional<QByteArray> ini = tree.readAll(root.folder + QStringLiteral("/profiles.ini")))
        profiles = FirefoxImporter::listedProfiles(*ini, root.folder);
    for (const QString& database : FirefoxImporter::profileDatabases(root.profiles))
        profiles.append({parentFolder(database), std::nullopt});

    QList<DetectedSource> sources;
    for (const FirefoxImporter::Profile& profile : std::as_const(profiles)) {
        const QString database = profile.folder + QStringLiteral("/places.sqlite");
        const int refused = tree.openError(database);
        if (isNoFile(refused))
            continue;
        // Both places may lead to one profile (a link, or an absolute path in "profiles.ini").
        const QString resolved = tree.canonicalPath(profile.folder).value_or(profile.folder);
        if (seen.contains(resolved))
            continue;
        seen.insert(resolved);

        DetectedSource source;
        source.kind = BrowserKind::firefox;
        source.browserName = QStringLiteral("Firefox");
        source.install = root.install;
        // A profile folder is named by a random prefix, a dot and its label: without a name of its
        // own, the label shows.
        source.profileName = profile.name ? profile.name : lastDottedPart(folderName(profile.folder));
        source.fileURL = database;
        if (FileTree::isPermissionError(refused)) {
            needPermission(source, tree);
        } else if (refused != 0) {
            source.problem = UnreadableReason::system(refused);
        } else {
            try {
                BookmarkFilter::Refused refused;
                const QList<RawBookmark> raw = FirefoxImporter::read(database, QString(), &refused);
                source.count = raw.size();
                source.tooLong = refused.tooLong;
                source.dedupKeys = keys(raw);
            } catch (const ImportError& error) {
                source.problem = error.reason();
            } catch (const std::exception&) {
            }
        }
        sources.append(std::move(source));
    }
    return sources;
}

void BrowserDiscovery::needPermission(DetectedSource& source, const FileTree& tree)
{
    source.needsPermission = true;
    // A file manager cannot show what lies inside a folder the person may not open: walk up to the
    // first folder that opens.
    QString refused = source.fileURL;
    QString folder = parentFolder(refused);
    while (!tree.isOpenableFolder(folder)) {
        const QString parent = parentFolder(folder);
        if (parent == folder)
            break;
        refused = folder;
        folder = parent;
    }
    source.openableFolder = folder;
    source.refusedPath = refused;
}

std::optional<QString> BrowserDiscovery::lockedProfileRoot(const QString& folder, const KnownFolder& known,
                                                           const FileTree& tree)
{
    const QString root = known.profileRoot.isEmpty() ? folder : folder + u'/' + known.profileRoot;
    if (!tree.exists(root))
        return std::nullopt;
    const FileTree::Listing listing = tree.list(root, false);
    if (listing.ok() || !FileTree::isPermissionError(listing.error))
        return std::nullopt;
    return root + QStringLiteral("/Default/Bookmarks");
}

const QStringList& BrowserDiscovery::bookmarkFileNames()
{
    static const QStringList names{QStringLiteral("Bookmarks"), QStringLiteral("AccountBookmarks")};
    return names;
}

QStringList BrowserDiscovery::bookmarkFiles(const QString& folder, int depthLimit, const FileTree& tree)
{
    QStringList found;
    QQueue<std::pair<QString, int>> queue;
    queue.enqueue({folder, 0});
    int listed = 0;
    while (!queue.isEmpty() && listed < maxFoldersListed) {
        const auto [current, depth] = queue.dequeue();
        ++listed;
        const FileTree::Listing listing = tree.list(current, true);
        for (const FileTree::Entry& entry : listing.entries) {
            if (entry.isDirectory && *entry.isDirectory) {
                if (depth < depthLimit && !skipDirs().contains(entry.name))
                    queue.enqueue({entry.path, depth + 1});
                continue;
            }
            if (bookmarkFileNames().contains(entry.name) && entry.size && *entry.size >= 1 &&
                *entry.size <= maxBookmarksFileSize)
                found.append(entry.path);
        }
    }
    return found;
}

std::optional<QString> BrowserDiscovery::profileName(const QString& bookmarksFile, const FileTree& tree)
{
    const QString profileFolder = parentFolder(bookmarksFile);
    const QString key = folderName(profileFolder);
    if (const std::optional<QByteArray> state =
            tree.readAll(parentFolder(profileFolder) + QStringLiteral("/Local State"))) {
        const QJsonDocument document = QJsonDocument::fromJson(*state);
        const QJsonObject entry = document.object()
                                      .value(u"profile")
                                      .toObject()
                                      .value(u"info_cache")
                                      .toObject()
                                      .value(key)
                                      .toObject();
        const QJsonValue name = entry.value(u"name");
        // A name the browser chose itself ("Your Chromium", "Person 2") says no more than its folder.
        const bool browsersOwn = entry.value(u"is_using_default_name").toBool(false);
        if (name.isString() && !name.toString().isEmpty() && !browsersOwn)
            return name.toString();
    }
    if (key == u"Default" || key.startsWith(u"user-"))
        return std::nullopt;
    return key;
}

QString BrowserDiscovery::prettyName(const QString& folderName)
{
    QString part = lastDottedPart(folderName).value_or(folderName);
    if (part.isEmpty())
        return part;
    // Upper-cases the first character only (a surrogate pair counts as one).
    const qsizetype length = part.at(0).isHighSurrogate() && part.size() > 1 ? 2 : 1;
    return part.left(length).toUpper() + part.mid(length);
}

QSet<QString> BrowserDiscovery::keys(const QList<RawBookmark>& bookmarks)
{
    QSet<QString> result;
    result.reserve(bookmarks.size());
    for (const RawBookmark& raw : bookmarks)
        if (BookmarkFilter::isImportable(raw.url))
            result.insert(raw.url.dedupKey());
    return result;
}
