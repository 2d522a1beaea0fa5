/*
 * Queues a function behind a thread's pending events by wrapping it in a child object of the
 * context that receives one low-priority event, runs the function and deletes itself.
 */
#include "platform/core/AfterPendingEvents.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace {

class Runner : public QObject {
public:
    explicit Runner(std::function<void()> work) : m_work(std::move(work)) {}

protected:
    void customEvent(QEvent*) override
    {
        const std::function<void()> work = std::move(m_work);
        deleteLater();
        if (work)
            work();
    }

private:
    std::function<void()> m_work;
};

} // namespace

void AfterPendingEvents::run(QObject* context, std::function<void()> work)
{
    auto* runner = new Runner(std::move(work));
    // Comes before setParent(): Qt neither moves an object that has a parent nor parents across
    // threads.
    runner->moveToThread(context->thread());
    runner->setParent(context); // goes with it, its event unhandled
    QCoreApplication::postEvent(runner, new QEvent(QEvent::User), Qt::LowEventPriority - 1);
}
