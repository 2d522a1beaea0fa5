#pragma once

#include <QDateTime>
#include <QObject>

#include <memory>
#include <optional>

// A software-update framework's standard updater. Linux has none: the package manager updates
// Tidewell, so platform() gives nothing and no update code is ever downloaded or run.
class UpdaterBackend : public QObject {
    Q_OBJECT
public:
    virtual bool canCheckForUpdates() const = 0;
    virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool on) = 0;
    virtual std::optional<QDateTime> lastUpdateCheckDate() const = 0;
    virtual void checkForUpdates() = 0; // user-initiated

    static std::unique_ptr<UpdaterBackend> platform() { return nullptr; }

signals:
    // May come from any thread.
    void canCheckForUpdatesChanged(bool canCheck);
};
