/*
 * Checks delayed tasks first against a clock moved by hand, then against real timers on Qt's event
 * loop. In the first test each task logs the scheduler's own time as it runs, so due times and
 * order can be compared exactly without waiting. The second keeps the event loop turning until the
 * task that should run has finished, and only then looks at both flags.
 */
#include "platform/core/Scheduler.h"
#include "platform/testing/ManualScheduler.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(ManualScheduler, RunsTasksAtTheirDueTimeInOrderAndSkipsCancelledOnes)
{
    ManualScheduler scheduler;
    QStringList log;
    scheduler.after(300ms, [&] { log << QStringLiteral("b@%1").arg(scheduler.now().count()); });
    scheduler.after(100ms, [&] {
        log << QStringLiteral("a@%1").arg(scheduler.now().count());
        // Counted from when the outer task runs: 100 + 150 = 250, so it still falls within the
        // advance to 299.
        scheduler.after(150ms, [&] { log << QStringLiteral("nested@%1").arg(scheduler.now().count()); });
    });
    const TaskHandle cancelled = scheduler.after(200ms, [&] { log << "cancelled"; });
    scheduler.after(300ms, [&] { log << QStringLiteral("c@%1").arg(scheduler.now().count()); });
    cancelled.cancel();
    EXPECT_EQ(scheduler.pendingCount(), 3);
    EXPECT_EQ(scheduler.nextDue(), 100ms);

    scheduler.advance(299ms);
    EXPECT_EQ(log, (QStringList{"a@100", "nested@250"}));
    scheduler.advance(1ms);
    EXPECT_EQ(log, (QStringList{"a@100", "nested@250", "b@300", "c@300"}));
    EXPECT_TRUE(cancelled.isFinished());
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

// The one check of the real timers, in real time.
TEST(TimerScheduler, RunsOnTheEventLoopUnlessCancelled)
{
    auto scheduler = Scheduler::timers();
    bool ran = false;
    bool cancelledRan = false;
    const TaskHandle handle = scheduler->after(20ms, [&] { ran = true; });
    // Due before the 20 ms task, so a cancel without effect would show by the time that one has
    // finished.
    scheduler->after(10ms, [&] { cancelledRan = true; }).cancel();

    QElapsedTimer timer;
    timer.start();
    while (!handle.isFinished() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    EXPECT_TRUE(ran);
    EXPECT_FALSE(cancelledRan);
}
