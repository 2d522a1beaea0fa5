#pragma once

#include "platform/core/UpdaterBackend.h"

#include <thread>

// An updater that reports from a thread of its own, as a framework may.
class FakeUpdater final : public UpdaterBackend {
public:
    bool canCheck = false;
    bool automatic = true;
    std::optional<QDateTime> last;
    int checks = 0;

    bool canCheckForUpdates() const override { return canCheck; }
    bool automaticallyChecksForUpdates() const override { return automatic; }
    void setAutomaticallyChecksForUpdates(bool on) override { automatic = on; }
    std::optional<QDateTime> lastUpdateCheckDate() const override { return last; }
    void checkForUpdates() override { ++checks; }

    // Announces a new can-check value from another thread.
    void report(bool value)
    {
        canCheck = value;
        std::thread([this, value] { emit canCheckForUpdatesChanged(value); }).join();
    }
};
