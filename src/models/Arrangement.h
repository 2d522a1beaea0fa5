#pragma once

#include "models/BookmarkCategory.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QUuid>

#include <optional>

// The categories and placements from before an organize run, kept so the run can be undone.
struct Arrangement {
    QList<BookmarkCategory> categories; // in sidebar order
    QHash<QUuid, QUuid> placements;     // bookmark id to category id
    QSet<QUuid> manual;                 // ids placed by hand
    std::optional<QSet<QUuid>> members; // ids of all bookmarks at the time
    std::optional<QDateTime> lastOrganized;
    std::optional<QString> organizedBy;
    QDateTime savedAt = QDateTime::currentDateTimeUtc();
};
