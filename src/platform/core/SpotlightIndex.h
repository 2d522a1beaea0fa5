#pragma once

#include "models/Bookmark.h"
#include "models/BookmarkCategory.h"

#include <QList>

#include <memory>

// The system-wide search index that lists the library's bookmarks outside the application.
// The services work supplies the real index; until then the index of this platform does nothing.
class SpotlightIndex {
public:
    virtual ~SpotlightIndex() = default;

    // Replaces what the index holds by these bookmarks and categories. Never fails.
    virtual void update(const QList<Bookmark>& bookmarks, const QList<BookmarkCategory>& categories) = 0;

    // The platform's index: on Linux no desktop search index is fed yet, so it records nothing.
    static std::shared_ptr<SpotlightIndex> platform();
};
