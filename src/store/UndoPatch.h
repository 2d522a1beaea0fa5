#pragma once

#include "models/Bookmark.h"
#include "models/BookmarkCategory.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// The part of the library that undo covers, as one value. The collections are implicitly shared,
// so taking a state before and after an operation copies nothing until one side changes.
struct LibraryState {
    QList<Bookmark> bookmarks;
    QList<BookmarkCategory> categories;
    QSet<QString> deletedKeys;
    QSet<QString> syncBlockedKeys;
    QMap<QString, QDateTime> syncedSources;
};

// The changes to one bookmark present in both states. An unset field keeps the bookmark's value;
// for the fields that are optional on the bookmark, the outer level says whether the field changes
// and the inner level carries the new value, which may be none. URL, folder path, open statistics
// and link checks are not carried: undo never rewinds them.
struct BookmarkEdit {
    std::optional<QString> title;
    std::optional<std::optional<QUuid>> categoryID;
    std::optional<bool> isManuallyPlaced;
    std::optional<bool> isFavorite;
    std::optional<BrowserKindSet> sources;
    std::optional<std::optional<QDateTime>> dateAdded;
    std::optional<std::optional<QStringList>> tags;

    // The fields in which `to` differs from `from`, with `to`'s values.
    static BookmarkEdit between(const Bookmark& from, const Bookmark& to);
    bool isEmpty() const;
    void applyTo(Bookmark& bookmark) const;

    friend bool operator==(const BookmarkEdit&, const BookmarkEdit&) = default;
};

// One undo or redo step: what to do to the current library to reach a target state.
// Positions are indices into the target lists; items kept on both sides are never moved.
struct UndoPatch {
    struct Insert {
        Bookmark bookmark;
        qsizetype position = 0;
        friend bool operator==(const Insert&, const Insert&) = default;
    };
    struct CategoryInsert {
        BookmarkCategory category;
        qsizetype position = 0;
        friend bool operator==(const CategoryInsert&, const CategoryInsert&) = default;
    };

    QHash<QUuid, BookmarkEdit> edits; // never holds an empty edit
    QHash<QUuid, Insert> inserts;
    QSet<QUuid> removals;
    QHash<QUuid, BookmarkCategory> categoryEdits;
    QHash<QUuid, CategoryInsert> categoryInserts;
    QSet<QUuid> categoryRemovals;
    QSet<QString> addKeys;                                 // into deletedKeys
    QSet<QString> removeKeys;                              // out of deletedKeys
    QSet<QString> blockSync;                               // into syncBlockedKeys
    QSet<QString> unblockSync;                             // out of syncBlockedKeys
    std::optional<QMap<QString, QDateTime>> syncedSources; // none: left untouched

    // The patch that turns `from` into `to`. Direction-free: the same diff makes undo and redo.
    static UndoPatch between(const LibraryState& from, const LibraryState& to);
    bool isEmpty() const;

    // The bookmark and category part of applying the patch: removals, edits, inserts by ascending
    // position (appended past the end, skipped when the id is present or, for a bookmark, when a
    // bookmark has the same address key), and bookmarks left filed in a category that no longer
    // exists become unsorted and not hand-placed.
    void applyTo(QList<Bookmark>& bookmarks, QList<BookmarkCategory>& categories) const;

    friend bool operator==(const UndoPatch&, const UndoPatch&) = default;
};
