#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <utility>

// The progress of an organize or sorting run, as the organizing work reports it.
struct OrganizeProgress {
    enum class Phase { preparing, designing, sorting, finishing };

    // One recent placement shown while sorting.
    struct Placement {
        QUuid id;
        QString title;
        QString category;
        friend bool operator==(const Placement&, const Placement&) = default;
    };

    Phase phase = Phase::preparing;
    qint64 completed = 0;
    qint64 total = 0;
    QStringList categories;
    QList<Placement> recent;

    friend bool operator==(const OrganizeProgress&, const OrganizeProgress&) = default;
};

// Samples of the sorting phase from which the time left is estimated. The organizing work owns
// the estimate; the store only records and resets.
struct ProgressClock {
    QList<std::pair<QDateTime, qint64>> samples; // (when, completed), oldest first
    std::optional<QDateTime> startedAt;          // when the clock first saw progress

    void record(qint64 completed, const QDateTime& at)
    {
        if (!startedAt)
            startedAt = at;
        samples.append({at, completed});
    }
};
