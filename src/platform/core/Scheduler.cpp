/*
 * Implements delayed work with one single-shot QTimer per request, all owned by the scheduler, so
 * dropping the scheduler drops the work still waiting.
 */
#include "platform/core/Scheduler.h"

#include <QObject>
#include <QTimer>

namespace {

class TimerScheduler final : public Scheduler {
public:
    TaskHandle after(std::chrono::milliseconds delay, std::function<void()> work) override
    {
        TaskHandle handle = TaskHandle::create();
        // Parented to the scheduler's own object: timers die with the scheduler, never fire later.
        auto* timer = new QTimer(&m_owner);
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        // Cancellation is looked at only when the timer fires, so a cancelled task keeps its timer
        // and its captured work until then.
        QObject::connect(timer, &QTimer::timeout, timer, [timer, handle, work = std::move(work)] {
            timer->deleteLater();
            if (!handle.isCancelled())
                work();
            handle.markFinished();
        });
        timer->start(delay);
        return handle;
    }

private:
    QObject m_owner;
};

} // namespace

std::shared_ptr<Scheduler> Scheduler::timers()
{
    return std::make_shared<TimerScheduler>();
}
