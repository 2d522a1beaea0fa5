#pragma once

#include "import/DetectedSource.h"
#include "import/RawBookmark.h"
#include "models/BrowserKind.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class FileTree;

// Finds every bookmark store of the browsers installed for the current user and reads each one
// in full, so that every source carries its count and keys. Only reads files. Blocks while it
// reads, so it never runs on the main thread; it keeps no state between calls.
struct BrowserDiscovery {
    // A known browser folder at the top of a searched folder: its kind, and the profile folder
    // (relative to it; empty for the folder itself) whose refused listing means a locked profile.
    struct KnownFolder {
        BrowserKind kind;
        QString profileRoot;
    };
    using KnownFolders = QHash<QString, KnownFolder>;

    // A folder whose top-level folders are searched for Chromium "Bookmarks" files.
    struct SearchRoot {
        QString folder;
        const KnownFolders* known;
        QString install;         // the sandbox the browsers in it run in ("Snap", "Flatpak"); empty: none
        QSet<QString> skipped{}; // top-level folders another root searches
    };

    // A folder of Firefox profiles: "profiles.ini" in `folder`, and profile folders directly
    // inside `profiles` (the folder itself on Linux, its "Profiles" folder in the macOS layout).
    struct FirefoxRoot {
        QString folder;
        QString profiles;
        QString install; // as SearchRoot's
    };

    // Where the stores are looked for, all derived from the home folder and the configuration
    // folder, so tests can point them at a fake home.
    struct Locations {
        QString home;
        QString configHome; // $XDG_CONFIG_HOME, else ~/.config

        static Locations current();
        static Locations under(const QString& home); // configHome = home/.config

        QString appSupport() const; // home/Library/Application Support
        QString safariFile() const; // home/Library/Safari/Bookmarks.plist
        // Application Support, the configuration folder, the configuration folders of the Snap and
        // Flatpak installs of known browsers, then the other Flatpak applications, in that order.
        QList<SearchRoot> chromiumRoots() const;
        // Where Firefox keeps its profiles: the legacy folders before the configuration folder,
        // each with its Snap and Flatpak counterparts.
        QList<FirefoxRoot> firefoxRoots() const;
    };

    static constexpr int maxDepth = 4;
    static constexpr int maxFoldersListed = 600;
    static constexpr qint64 maxBookmarksFileSize = 79'999'999;
    static constexpr int contentTestBytes = 4096;

    // Every detected source, sorted by count and title, greater first. Never fails.
    static QList<DetectedSource> discover(const Locations& locations, const FileTree& tree);
    static QList<DetectedSource> discover(); // the current user's folders

    // Folder tables, exact and case-sensitive.
    static const KnownFolders& knownChromium();      // Application Support (macOS layout)
    static const KnownFolders& knownChromiumLinux(); // ~/.config and the sandboxed installs
    // Where Snap and Flatpak keep the configuration folder of a Chromium-family browser: relative
    // to ~/snap, and the Flatpak application identifiers (their folder is ~/.var/app/<id>/config).
    static const QStringList& snapChromium();
    static const QStringList& flatpakChromium();
    static const QSet<QString>& skipDirs();

    static std::optional<DetectedSource> safariSource(const QString& file, const FileTree& tree);
    // `seen` holds the resolved paths already read, shared by every root of one scan.
    static QList<DetectedSource> chromiumSources(const SearchRoot& root, const FileTree& tree,
                                                 QSet<QString>& seen);
    // `seen` holds the resolved profile folders already listed, shared by every root of one scan.
    static QList<DetectedSource> firefoxSources(const FirefoxRoot& root, const FileTree& tree,
                                                QSet<QString>& seen);
    // Marks the source as one the system refuses to let be read, with the nearest folder above it
    // that the person may open and what in that folder refuses them.
    static void needPermission(DetectedSource& source, const FileTree& tree);
    // The "Default/Bookmarks" file of a known folder whose profile folder refuses listing.
    static std::optional<QString> lockedProfileRoot(const QString& folder, const KnownFolder& known,
                                                    const FileTree& tree);
    // The names of a Chromium profile's bookmark files: the local bookmarks, and those of the
    // account the person signed in with.
    static const QStringList& bookmarkFileNames();
    // Breadth-first search for "Bookmarks" and "AccountBookmarks" files of a plausible size, bounded in depth
    // and folders.
    static QStringList bookmarkFiles(const QString& folder, int depthLimit, const FileTree& tree);
    // The profile's name in the browser's "Local State", unless the browser chose it itself
    // ("is_using_default_name"); else its folder's name, none for "Default" and "user-…".
    static std::optional<QString> profileName(const QString& bookmarksFile, const FileTree& tree);
    static QString prettyName(const QString& folderName);
    static QSet<QString> keys(const QList<RawBookmark>& bookmarks);
    // Larger count first (none counts as -1), then the greater title; stable.
    static void sort(QList<DetectedSource>& sources);
    // Where one browser has stores in more than one install, the name of each sandboxed one says
    // which it is ("Firefox (Snap)"); with one install, names stay as they are.
    static void nameInstalls(QList<DetectedSource>& sources);
};
