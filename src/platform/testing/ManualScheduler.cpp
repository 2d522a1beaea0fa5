/*
 * Keeps tasks in an unsorted list and searches it for the earliest on each turn of advance(), so
 * tasks added by running work take part. A cancelled task stays listed until its due time.
 */
#include "platform/testing/ManualScheduler.h"

#include <algorithm>

TaskHandle ManualScheduler::after(std::chrono::milliseconds delay, std::function<void()> work)
{
    TaskHandle handle = TaskHandle::create();
    m_entries.append(Entry{m_now + delay, m_order++, handle, std::move(work)});
    return handle;
}

void ManualScheduler::advance(std::chrono::milliseconds step)
{
    const std::chrono::milliseconds target = m_now + step;
    for (;;) {
        auto next = std::min_element(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        if (next == m_entries.end() || next->due > target)
            break;
        // The entry leaves the list before its work runs, because the work may call after() and so
        // invalidate the iterator.
        Entry entry = std::move(*next);
        m_entries.erase(next);
        m_now = entry.due;
        if (!entry.handle.isCancelled())
            entry.work();
        entry.handle.markFinished();
    }
    // With tasks due at 10 and 30, advance(20) from 0 runs the first at 10 and ends at 20.
    m_now = target;
}

qsizetype ManualScheduler::pendingCount() const
{
    return std::count_if(m_entries.begin(), m_entries.end(),
                         [](const Entry& e) { return !e.handle.isCancelled(); });
}

std::optional<std::chrono::milliseconds> ManualScheduler::nextDue() const
{
    std::optional<std::chrono::milliseconds> best;
    for (const Entry& entry : m_entries)
        if (!entry.handle.isCancelled() && (!best || entry.due - m_now < *best))
            best = entry.due - m_now;
    return best;
}
