#pragma once

#include "models/Bookmark.h"
#include "models/BookmarkCategory.h"

#include <QList>

// What the store asks of the system-wide search index that lists the library's bookmarks outside
// the application. SpotlightMirror (src/services) is the application's; tests record the calls.
class SpotlightIndex {
public:
    virtual ~SpotlightIndex() = default;

    // Brings the index in line with these bookmarks and categories. Never fails.
    virtual void update(const QList<Bookmark>& bookmarks, const QList<BookmarkCategory>& categories) = 0;
};
