#include "store/ProgressMailbox.h"

#include "platform/core/Scheduler.h"

#include <QCoreApplication>

std::shared_ptr<ProgressMailbox> ProgressMailbox::make(std::shared_ptr<Scheduler> scheduler,
                                                       std::function<void(const OrganizeProgress&)> deliver)
{
    return std::shared_ptr<ProgressMailbox>(new ProgressMailbox(std::move(scheduler), std::move(deliver)));
}

ProgressMailbox::ProgressMailbox(std::shared_ptr<Scheduler> scheduler,
                                 std::function<void(const OrganizeProgress&)> deliver)
    : m_scheduler(std::move(scheduler)), m_deliver(std::move(deliver))
{
}

ProgressCallback ProgressMailbox::callback()
{
    return [self = shared_from_this()](const OrganizeProgress& progress) { self->receive(progress); };
}

void ProgressMailbox::receive(const OrganizeProgress& progress)
{
    {
        const std::lock_guard lock(m_mutex);
        m_latest = progress;
        if (m_posted)
            return; // the delivery on its way takes this one
        m_posted = true;
    }
    // The first report of a frame starts the frame on the main thread.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [self = shared_from_this()] { self->arm(); }, Qt::QueuedConnection);
}

void ProgressMailbox::arm()
{
    if (m_delivery)
        return;
    // Held weakly: the scheduler's task must not keep the mailbox, which holds the scheduler, alive.
    m_delivery = m_scheduler->after(frame, [weak = weak_from_this()] {
        if (const std::shared_ptr<ProgressMailbox> self = weak.lock())
            self->deliver();
    });
}

void ProgressMailbox::deliver()
{
    m_delivery.reset();
    std::optional<OrganizeProgress> latest;
    {
        const std::lock_guard lock(m_mutex);
        latest = std::move(m_latest);
        m_latest.reset();
        m_posted = false;
    }
    if (latest)
        m_deliver(*latest);
}

void ProgressMailbox::flush()
{
    if (m_delivery)
        m_delivery->cancel();
    deliver();
}
