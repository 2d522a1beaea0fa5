#pragma once

#include "import/BookmarkFilter.h"
#include "import/RawBookmark.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Reads Firefox's "places.sqlite": bookmarks with their folder paths and tags. The database is
// never opened in place: it is copied, with its write-ahead log, into a private working folder,
// and the copy is read.
struct FirefoxImporter {
    // The folder that holds the Firefox profiles of the current user.
    static QString profilesDirectory();

    // "places.sqlite" of every profile in the folder that has one, in listing order; empty when
    // the folder cannot be listed.
    static QStringList profileDatabases(const QString& profilesFolder = profilesDirectory());

    // A profile listed in Firefox's "profiles.ini".
    struct Profile {
        QString folder;              // the profile's folder, as the file names it
        std::optional<QString> name; // its `Name=`, when not empty
        friend bool operator==(const Profile&, const Profile&) = default;
    };
    // The profiles of a "profiles.ini" in `root`, in file order: every "[Profile…]" section with a
    // `Path=`, which is absolute or relative to `root`.
    static QList<Profile> listedProfiles(const QByteArray& profilesIni, const QString& root);

    // The admitted bookmarks of the database, in the order the database returns them.
    // `workBase` is where the private working copy is made (the user's runtime or temporary
    // folder by default). Throws ImportError::notFound when the database does not exist and
    // ImportError::unreadable("Firefox bookmarks") when it cannot be copied or read. The links too
    // long to keep are counted in `refused` when given.
    static QList<RawBookmark> read(const QString& database, const QString& workBase = QString(),
                                   BookmarkFilter::Refused* refused = nullptr);

    // The prefix of the working folders' names.
    static QString workFolderPrefix() { return QStringLiteral("tq-firefox-"); }
};
