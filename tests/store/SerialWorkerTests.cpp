#include "store/SerialWorker.h"

#include <QList>

#include <gtest/gtest.h>

#include <mutex>
#include <new>
#include <stdexcept>

// Work runs in the order handed over, also work queued from the worker itself, and nothing queued
// is dropped when the worker ends.
TEST(SerialWorker, RunsEverythingInOrderAndFinishesTheQueueOnExit)
{
    std::mutex mutex;
    QList<int> order;
    const auto record = [&](int i) {
        std::lock_guard lock(mutex);
        order.append(i);
    };
    QList<QFuture<int>> results;
    {
        SerialWorker worker;
        for (int round = 0; round < 200; ++round) {
            const int base = round * 3;
            // The first item queues the second from the worker, before the caller can queue the third.
            QFuture<void> first = worker.run([&, base] {
                record(base);
                worker.post([&, base] { record(base + 1); });
            });
            first.waitForFinished();
            results.append(worker.run([&, base] {
                record(base + 2);
                return base + 2;
            }));
        }
        worker.post([&] { record(-1); });
    } // the destructor runs what is still queued
    ASSERT_EQ(order.size(), 601);
    for (int i = 0; i < 600; ++i)
        ASSERT_EQ(order[i], i);
    EXPECT_EQ(order.last(), -1);
    EXPECT_EQ(results.last().result(), 599);
}

// Work that throws ends its own call, never the worker: the exception reaches the caller's future,
// a posted task's is dropped, and everything queued behind either still runs.
TEST(SerialWorker, AThrowingTaskReachesItsFutureAndTheWorkerGoesOn)
{
    SerialWorker worker;
    QFuture<int> failed = worker.run([]() -> int { throw std::bad_alloc(); });
    QFuture<void> failedVoid = worker.run([] { throw std::runtime_error("no disk"); });
    worker.post([] { throw std::logic_error("nobody waits for this one"); });
    QFuture<int> after = worker.run([] { return 7; });

    EXPECT_THROW(failed.waitForFinished(), std::bad_alloc);
    EXPECT_TRUE(failed.isFinished());
    try {
        failedVoid.waitForFinished();
        ADD_FAILURE() << "the exception was not forwarded";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "no disk");
    }
    EXPECT_EQ(after.result(), 7);
    worker.waitForDone();
}
