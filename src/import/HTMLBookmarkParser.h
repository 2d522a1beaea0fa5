#pragma once

#include "import/BookmarkFilter.h"
#include "import/RawBookmark.h"
#include "models/BrowserKind.h"
#include "models/Text.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// Reads Netscape bookmark HTML, the format browsers export and Tidewell writes. It does not parse
// HTML in general: one left-to-right scan finds folder headings (H3), links (A), and the start and
// end tags of definition lists (DL), whose nesting gives the folder path.
struct HTMLBookmarkParser {
    // A folder's or link's name is decoded from at most this many UTF-16 units of the file (never
    // half a character): far more than the markup and references of the longest name a person can
    // read take (Text::longestName, which the merge cuts to), so a huge name costs no more to read.
    static constexpr qsizetype longestNameSource = 64 * Text::longestName;

    // Every admitted link of the text, in document order; the links too long to keep are counted in
    // `refused` when given. Never fails.
    static QList<RawBookmark> parse(const QString& text, BrowserKind source,
                                    BookmarkFilter::Refused* refused = nullptr);
    // The same for a file's bytes when they are valid UTF-8 (a leading byte order mark skipped), read
    // in place rather than decoded as a whole; none when they are not.
    static std::optional<QList<RawBookmark>> parseUTF8(QByteArrayView bytes, BrowserKind source,
                                                       BookmarkFilter::Refused* refused = nullptr);

    // A name, title or attribute value of the file as plain text: markup removed, character
    // references replaced, white space trimmed.
    static QString decode(const QString& fragment);

    // The quoted value of the named attribute (lower-case ASCII name) in a tag's attribute text: the
    // first place where the name begins the text or follows white space, then "=" and a value in
    // double quotes or, failing that, single quotes (letter case and white space as in HTML patterns
    // with Unicode properties).
    static std::optional<QString> attribute(QStringView name, QStringView attributes);
};
