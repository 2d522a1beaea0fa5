#pragma once

#include "platform/core/TaskHandle.h"

#include <chrono>
#include <functional>
#include <memory>

// Runs work on the main thread after a delay. Every timed step of the store (the debounced save,
// the search-index refresh, toast dismissal, the first-run tip) goes through this one interface,
// so tests can run them in virtual time.
class Scheduler {
public:
    virtual ~Scheduler() = default;

    // Runs `work` once, `delay` from now, unless the returned handle is cancelled first.
    // The handle is marked finished once the work has run or was skipped.
    virtual TaskHandle after(std::chrono::milliseconds delay, std::function<void()> work) = 0;

    // Precise single-shot timers on the calling thread's event loop; create it on the main thread.
    static std::shared_ptr<Scheduler> timers();
};
