#pragma once

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// Runs the event loop until the condition holds; false after `limit` (a minute) without it. The
// deadline only ends a test that is failing anyway: with every core busy, work on other threads (a
// library load, a discovery, a whole import) takes several seconds.
inline bool runUntil(const std::function<bool()>& condition,
                     std::chrono::milliseconds limit = std::chrono::minutes(1))
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > limit.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

// Runs the event loop until every event posted to this thread so far has been delivered: a marker
// posted now arrives after them. Work that reports through posted events (an organize run's
// progress) may finish before its last reports are in; this waits for them without a fixed time.
inline bool deliverPosted()
{
    auto arrived = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [arrived] { *arrived = true; }, Qt::QueuedConnection);
    return runUntil([&arrived] { return *arrived; });
}

// Holds the outcome of a task started by a test; `value` is empty until the task has ended.
template <typename T> struct Outcome {
    std::shared_ptr<std::optional<T>> value = std::make_shared<std::optional<T>>();
    bool done() const { return value->has_value(); }
    const T& operator*() const { return **value; }
    const T* operator->() const { return &**value; }
};

template <typename T> Outcome<T> start(QCoro::Task<T>&& task)
{
    Outcome<T> outcome;
    [](QCoro::Task<T> running, std::shared_ptr<std::optional<T>> into) -> QCoro::Task<> {
        *into = co_await running;
    }(std::move(task), outcome.value);
    return outcome;
}

inline Outcome<bool> start(QCoro::Task<>&& task)
{
    Outcome<bool> outcome;
    [](QCoro::Task<> running, std::shared_ptr<std::optional<bool>> into) -> QCoro::Task<> {
        co_await running;
        *into = true;
    }(std::move(task), outcome.value);
    return outcome;
}

// Starts the task and runs the event loop until it has ended.
template <typename T> std::optional<T> await(QCoro::Task<T>&& task)
{
    Outcome<T> outcome = start(std::move(task));
    runUntil([&] { return outcome.done(); });
    return *outcome.value;
}
