#pragma once

#include "import/BookmarkFilter.h"
#include "import/RawBookmark.h"
#include "models/BrowserKind.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QStringList>

#include <optional>

// Reads the "Bookmarks" JSON file of any Chromium-family browser. The format is the same for
// every browser of the family; only the kind stamped on the results differs.
struct ChromiumImporter {
    // Every admitted bookmark of the file: the bookmark bar first, then "other", then "synced",
    // then the remaining roots by key. Throws ImportError::unreadable("<browser> bookmarks") when
    // the bytes are not JSON or the top level is not an object with a "roots" object, with the
    // reason: the file is cut off, damaged, nested too deeply, or no bookmarks file. The links too
    // long to keep are counted in `refused` when given.
    static QList<RawBookmark> parse(const QByteArray& data, BrowserKind source,
                                    BookmarkFilter::Refused* refused = nullptr);

    // A "date_added" value: a decimal text of microseconds since 1601-01-01 UTC. None when it is not
    // such a text or the instant lies outside what the library file can hold.
    static std::optional<QDateTime> date(const QJsonValue& value);

private:
    static void walk(const QJsonObject& node, const QStringList& path, BrowserKind source,
                     QList<RawBookmark>& into, BookmarkFilter::Refused* refused);
};
