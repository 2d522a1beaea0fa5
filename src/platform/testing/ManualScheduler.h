#pragma once

#include "platform/core/Scheduler.h"

#include <QList>

#include <chrono>
#include <optional>

// A scheduler in virtual time: nothing runs until a test advances the time, and then every task
// that falls due runs in the order of its due time (ties in the order scheduled).
class ManualScheduler final : public Scheduler {
public:
    TaskHandle after(std::chrono::milliseconds delay, std::function<void()> work) override;

    // Moves the virtual time forward, running each task at its own due time; tasks scheduled by
    // those tasks run too when they fall due within the step.
    void advance(std::chrono::milliseconds step);
    std::chrono::milliseconds now() const { return m_now; }

    // Tasks still waiting and not cancelled.
    qsizetype pendingCount() const;
    // The delay from now to the earliest waiting task; none when nothing waits.
    std::optional<std::chrono::milliseconds> nextDue() const;

private:
    struct Entry {
        std::chrono::milliseconds due;
        quint64 order;
        TaskHandle handle;
        std::function<void()> work;
    };

    std::chrono::milliseconds m_now{0};
    quint64 m_order = 0;
    QList<Entry> m_entries;
};
