#pragma once

#include "ai/OrganizerTypes.h"
#include "platform/core/TaskHandle.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class Scheduler;

// The progress reports of an organizing run, made on any thread, delivered on the main thread at
// most once a frame: the latest report of each frame. (An engine reports thousands a second; each
// delivery redraws the overlay, and the window draws sixty a second at most.)
class ProgressMailbox : public std::enable_shared_from_this<ProgressMailbox> {
public:
    static constexpr std::chrono::milliseconds frame{16};

    // `deliver` runs on the main thread; frames are timed by `scheduler`.
    static std::shared_ptr<ProgressMailbox> make(std::shared_ptr<Scheduler> scheduler,
                                                 std::function<void(const OrganizeProgress&)> deliver);
    ProgressMailbox(const ProgressMailbox&) = delete;
    ProgressMailbox& operator=(const ProgressMailbox&) = delete;

    // What the engines report to, from any thread.
    ProgressCallback callback();
    // On the main thread: delivers the report waiting, if any, at once (before a run's result is
    // applied, so no report of the run comes after it).
    void flush();

private:
    ProgressMailbox(std::shared_ptr<Scheduler> scheduler,
                    std::function<void(const OrganizeProgress&)> deliver);
    void receive(const OrganizeProgress& progress);
    void arm();
    void deliver();

    std::shared_ptr<Scheduler> m_scheduler;
    std::function<void(const OrganizeProgress&)> m_deliver;
    std::mutex m_mutex;
    std::optional<OrganizeProgress> m_latest; // guarded by m_mutex
    bool m_posted = false;                    // guarded by m_mutex: a delivery is on its way
    std::optional<TaskHandle> m_delivery;     // the main thread only
};
