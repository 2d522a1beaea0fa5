#include "platform/core/BackgroundPool.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

// Notes the thread it is destroyed on.
struct Watched {
    std::shared_ptr<std::atomic<QThread*>> freedOn = std::make_shared<std::atomic<QThread*>>(nullptr);
    struct Note {
        explicit Note(std::shared_ptr<std::atomic<QThread*>> to) : freedOn(std::move(to)) {}
        Note(Note&& other) noexcept = default; // leaves the other without anything to note
        ~Note()
        {
            if (freedOn)
                freedOn->store(QThread::currentThread());
        }
        std::shared_ptr<std::atomic<QThread*>> freedOn;
    };
    Note note() const { return Note(freedOn); }
};

bool freedWithin(const Watched& watched, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!watched.freedOn->load() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return watched.freedOn->load() != nullptr;
}

} // namespace

// Released on the main thread, values are held while its events go on, then freed on a pool
// thread; released elsewhere, they go to the pool at once.
TEST(BackgroundPool, ReleasedValuesAreFreedOnAPoolThreadAfterAMoment)
{
    const Watched fromMain;
    BackgroundPool::release(fromMain.note(), std::make_unique<int>(1));
    BackgroundPool::instance()->waitForDone();
    EXPECT_EQ(fromMain.freedOn->load(), nullptr); // held until the main thread's events go on
    ASSERT_TRUE(freedWithin(fromMain, 30'000));
    EXPECT_NE(fromMain.freedOn->load(), QThread::currentThread());

    const Watched fromElsewhere;
    std::unique_ptr<QThread> other(QThread::create([&fromElsewhere] {
        BackgroundPool::release(fromElsewhere.note());
        BackgroundPool::instance()->waitForDone();
    }));
    other->start();
    other->wait();
    EXPECT_NE(fromElsewhere.freedOn->load(), nullptr);
    EXPECT_NE(fromElsewhere.freedOn->load(), QThread::currentThread());
    EXPECT_NE(fromElsewhere.freedOn->load(), other.get());
}
