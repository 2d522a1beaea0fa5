#pragma once

#include "models/BrowserKind.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QSet>
#include <QString>

#include <optional>

// One importable bookmark store found on the computer: Safari's property list, a Chromium-family
// "Bookmarks" file or a Firefox "places.sqlite" database. Identified by the store's path.
struct DetectedSource {
    BrowserKind kind = BrowserKind::otherChromium; // which reader reads it
    QString browserName;
    std::optional<QString> profileName;
    QString install;                // the sandbox its browser runs in ("Snap", "Flatpak"); empty: none
    QString fileURL;                // the store's path
    std::optional<qsizetype> count; // bookmarks the reader yields; none when it was not read
    qsizetype tooLong = 0;          // web links the reader left out as too long to keep
    bool needsPermission = false;   // exists, but the system refuses to let it be read
    QSet<QString> dedupKeys;        // URL::dedupKey of every admitted bookmark; empty when not read
    std::optional<QString> problem; // why reading it failed, when it did and that is known
    // Of a store that needs permission: the nearest folder above it the person may open, and what
    // in that folder refuses them (a folder on the way down to the store, or the store itself).
    QString openableFolder;
    QString refusedPath;

    const QString& id() const { return fileURL; }

    // When the store at `path` last changed: the later of the file's date and that of its
    // write-ahead log ("<path>-wal") when there is one. A running Firefox writes new bookmarks into
    // the log and folds them into "places.sqlite" much later. None when the file's date cannot be read.
    static std::optional<QDateTime> storeDate(const QString& path);

    // The browser's name, with " · " and the profile's name unless that is empty, "Default" or
    // "Person 1".
    QString title() const
    {
        if (!profileName || profileName->isEmpty() || *profileName == u"Default" ||
            *profileName == u"Person 1")
            return browserName;
        return browserName + QStringLiteral(" \u00B7 ") + *profileName;
    }

    // Whether a newly found list differs for its observers: path, counts, permission, profile and
    // what went wrong.
    friend bool operator==(const DetectedSource& a, const DetectedSource& b)
    {
        return a.fileURL == b.fileURL && a.count == b.count && a.tooLong == b.tooLong &&
               a.needsPermission == b.needsPermission && a.profileName == b.profileName &&
               a.problem == b.problem && a.refusedPath == b.refusedPath;
    }
};

inline size_t qHash(const DetectedSource& source, size_t seed = 0)
{
    return qHash(source.fileURL, seed);
}
