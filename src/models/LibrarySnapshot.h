#pragma once

#include "models/Arrangement.h"
#include "models/Bookmark.h"
#include "models/BookmarkCategory.h"

#include <QList>
#include <QMap>
#include <QStringList>

#include <optional>

// Everything the library file holds.
struct LibrarySnapshot {
    static constexpr qint64 currentVersion = 1;
    // No real library holds a longer text value (in bytes of UTF-8), and the library file holds
    // none: what enters the library is bounded by it (see BookmarkFilter::longestAddress).
    static constexpr qsizetype longestText = 1 << 20;

    qint64 version = currentVersion;
    QList<Bookmark> bookmarks;          // in library order
    QList<BookmarkCategory> categories; // in sidebar order
    std::optional<QDateTime> lastOrganized;
    std::optional<QDateTime> lastImported;                 // the time of the save that wrote the file
    std::optional<QString> organizedBy;                    // the engine that made the categories
    std::optional<QStringList> deletedKeys;                // dedup keys of deleted bookmarks
    std::optional<QMap<QString, QDateTime>> syncedSources; // source file path to its date at the last read
    std::optional<Arrangement> previousArrangement;
    std::optional<QStringList> syncBlockedKeys; // keys browser sync must not bring back
};
