#pragma once

#include "models/LibrarySnapshot.h"

#include <QByteArray>

#include <optional>

// The library file: one compact JSON document holding a LibrarySnapshot.
// Reading is all or nothing: one value of the wrong form anywhere makes the whole document unreadable.
struct LibraryFile {
    // The longest text value (in bytes of UTF-8). A document with a longer one is unreadable, so a
    // hostile file cannot make the load hold gigabytes; the writer cuts a longer value at a
    // character boundary rather than write what the reader refuses, and leaves out a bookmark whose
    // address is longer (cut, it would name another page).
    static constexpr qsizetype longestString = LibrarySnapshot::longestText;

    // None when the document is unreadable. Running out of memory is not a verdict on the document:
    // it throws std::bad_alloc, so a caller never takes a file it could not hold for a damaged one.
    static std::optional<LibrarySnapshot> decode(const QByteArray& bytes);
    // The same, letting go of the bytes once they are parsed: the library is built from the parse
    // alone, and a large file's bytes need not be held beside it.
    static std::optional<LibrarySnapshot> decode(QByteArray&& bytes);

    // Only the number of bookmarks of a document that parses as JSON with a "bookmarks" array;
    // none otherwise. Says nothing about whether the rest of the document decodes. Of a key written
    // twice the reader takes the last value: the count is that of the root's last "bookmarks" (none
    // when any of them holds no array).
    static std::optional<qsizetype> bookmarkCount(const QByteArray& bytes);
    // The same count read by one pass over the bytes, with no parse held in memory: the items of the
    // last "bookmarks" array of the root object. For a well-formed document it agrees with
    // bookmarkCount(); for a broken one it may give a number where bookmarkCount() gives none. None
    // where a scan cannot tell (the document does not start an object, a key of the root object is
    // written with escapes, a "bookmarks" holds no array, an array or the root object is not closed).
    static std::optional<qsizetype> scannedBookmarkCount(const QByteArray& bytes);

    // Never fails. Dates are written in whole seconds; an optional date the reader would refuse
    // (outside 1970-01-01T00:00:01Z to 9999-12-31T23:59:59Z) is left out, a required one is clamped.
    static QByteArray encode(const LibrarySnapshot& snapshot);
};
