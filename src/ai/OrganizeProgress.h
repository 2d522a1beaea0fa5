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

// The time-left estimate of a sorting phase: nothing is sampled in the first 10 s (start-up work
// skews the rate), samples older than two minutes are dropped, and the rate needs 8 s of samples.
struct ProgressClock {
    QList<std::pair<QDateTime, qint64>> samples; // (when, completed), oldest first
    std::optional<QDateTime> startedAt;          // when the clock first saw progress

    void record(qint64 completed, const QDateTime& at);
    // Seconds left, or none while there is no reliable estimate. `now` does not enter it.
    std::optional<double> remaining(qint64 total, qint64 completed, const QDateTime& now) const;
    // "less than a minute left" or "about N min left".
    static QString describe(double seconds);
};
