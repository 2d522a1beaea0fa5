/*
 * Appends both lists of each call to `updates` as one entry, in call order, so a test can inspect
 * them afterwards.
 */
#pragma once

#include "platform/core/SpotlightIndex.h"

// Remembers every update it is given.
class RecordingSpotlightIndex final : public SpotlightIndex {
public:
    struct Update {
        QList<Bookmark> bookmarks;
        QList<BookmarkCategory> categories;
    };

    void update(const QList<Bookmark>& bookmarks, const QList<BookmarkCategory>& categories) override
    {
        updates.append(Update{bookmarks, categories});
    }

    QList<Update> updates;
};
