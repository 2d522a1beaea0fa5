#pragma once

#include <QFuture>
#include <QPromise>

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>

// One background thread that runs work strictly in the order it was handed over. (A QThreadPool
// limited to one thread does not promise that: now and then it hands a later task to a fresh
// thread while an earlier one waits, and an older library could be written over a newer one.)
class SerialWorker {
public:
    SerialWorker();
    ~SerialWorker(); // runs everything still queued, then ends the thread
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

    // Queues `work` behind everything queued before it, also when called from the worker itself.
    // An exception it throws ends only that work: nobody waits for it, so it is dropped.
    void post(std::function<void()> work);

    // Queues `work`; the future finishes with its result, or with the exception it threw (which
    // the future's result() and waitForFinished() throw again in the caller).
    template <typename Work> auto run(Work work) -> QFuture<std::invoke_result_t<Work&>>
    {
        using Result = std::invoke_result_t<Work&>;
        auto promise = std::make_shared<QPromise<Result>>();
        QFuture<Result> future = promise->future();
        promise->start();
        post([promise, work = std::move(work)]() mutable {
            try {
                if constexpr (std::is_void_v<Result>)
                    work();
                else
                    promise->addResult(work());
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        });
        return future;
    }

    // Blocks until everything queued so far has run.
    void waitForDone();

private:
    void loop();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_queue;
    bool m_running = false;
    bool m_stopping = false;
    std::thread m_thread;
};
