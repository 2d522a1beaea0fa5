#pragma once

#include "platform/core/UpdaterBackend.h"

#include <QDateTime>
#include <QObject>

#include <memory>
#include <optional>

// The thin layer over the update framework: whether a user-initiated check can start now, the
// check itself, and the automatic-check switch and last-check date of the settings window. Without
// a framework (Linux, or under the test runner) there is no updater: canCheck() stays false and
// every operation does nothing. Main thread only.
class Updates final : public QObject {
    Q_OBJECT
public:
    static inline const QString checkCommandTitle = QStringLiteral("Check for Updates\u2026");

    // No updater when `backend` is none or the process runs under the test runner.
    explicit Updates(std::unique_ptr<UpdaterBackend> backend, QObject* parent = nullptr);
    ~Updates() override;

    // The process's instance, made on first use with the platform's framework.
    static Updates& shared();

    bool canCheck() const { return m_canCheck; }
    void checkNow();
    bool automaticChecks() const;
    void setAutomaticChecks(bool on);
    std::optional<QDateTime> lastCheck() const;
    bool hasUpdater() const { return m_backend != nullptr; }

signals:
    void canCheckChanged();

private:
    void setCanCheck(bool canCheck);

    std::unique_ptr<UpdaterBackend> m_backend;
    bool m_canCheck = false;
};
