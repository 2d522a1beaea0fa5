#pragma once

#include "import/BookmarkFilter.h"
#include "import/PlistValue.h"
#include "import/RawBookmark.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Reads Safari's "Bookmarks.plist": its bookmarks and its Reading List, each with the names of
// the folders above it. Safari's own top folders get readable names; its history is skipped.
struct SafariImporter {
    // "Library/Safari/Bookmarks.plist" in the user's home folder.
    static QString defaultURL();

    // Appends the bookmarks of a node and everything below it, in document order. `path` holds the
    // folder names above the node. Folders deeper than PlistValue::maximumDepth are not entered. The
    // links too long to keep are counted in `refused` when given.
    static void walk(const PlistValue& node, const QStringList& path, bool includeReadingList,
                     QList<RawBookmark>& into, BookmarkFilter::Refused* refused = nullptr);

    // The bookmarks of a property list, Reading List included. Throws
    // ImportError::unreadable("Safari bookmarks") when the bytes are no property list or its top
    // level is not a dictionary.
    static QList<RawBookmark> parse(const QByteArray& data);

    // The property list of the bytes with the dictionary keys the walk reads; none when the bytes
    // are no property list.
    static std::optional<PlistValue> propertyList(const QByteArray& data);

    // parse() of a file; ImportError::unreadable also when the file cannot be read.
    static QList<RawBookmark> read(const QString& path);

private:
    static void walk(const PlistValue& node, const QStringList& path, bool includeReadingList,
                     QList<RawBookmark>& into, BookmarkFilter::Refused* refused, int depth);
};
