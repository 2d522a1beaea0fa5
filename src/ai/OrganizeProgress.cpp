/*
 * Estimates the time left from the average pace between the oldest and newest kept samples, which
 * record() gathers, remaining() turns into seconds and describe() into words.
 */
#include "ai/OrganizeProgress.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 warmUpMs = 10'000;
constexpr qint64 windowMs = 120'000;
constexpr double minimumSpanSeconds = 8.0;

} // namespace

void ProgressClock::record(qint64 completed, const QDateTime& at)
{
    if (!startedAt)
        startedAt = at;
    if (startedAt->msecsTo(at) < warmUpMs)
        return;
    samples.append({at, completed});
    // Age is measured against the sample just added, so that one stays.
    samples.removeIf(
        [&at](const std::pair<QDateTime, qint64>& sample) { return sample.first.msecsTo(at) > windowMs; });
}

std::optional<double> ProgressClock::remaining(qint64 total, qint64 completed, const QDateTime&) const
{
    if (samples.isEmpty())
        return std::nullopt;
    const double span = samples.first().first.msecsTo(samples.last().first) / 1000.0;
    const qint64 done = samples.last().second - samples.first().second;
    if (span < minimumSpanSeconds || done <= 0)
        return std::nullopt;
    // Samples (10 s, 20) and (30 s, 60) give 2 a second; with 60 of 100 completed, 20 seconds are
    // left.
    const double rate = double(done) / span;
    const qint64 left = std::max<qint64>(0, total - completed);
    return double(left) / rate;
}

QString ProgressClock::describe(double seconds)
{
    if (seconds < 60)
        return QStringLiteral("less than a minute left");
    // 89 seconds give 1, 90 give 2.
    const auto minutes = static_cast<qint64>(std::round(seconds / 60)); // halves away from zero
    return QStringLiteral("about ") + QString::number(minutes) + QStringLiteral(" min left");
}
