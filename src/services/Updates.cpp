#include "services/Updates.h"

#include <QPointer>

Updates::Updates(std::unique_ptr<UpdaterBackend> backend, QObject* parent) : QObject(parent)
{
    // Under the test runner no updater is ever made.
    if (qEnvironmentVariableIsSet("XCTestConfigurationFilePath") || !backend)
        return;
    m_backend = std::move(backend);
    // The framework may report from any thread; the value is taken over on the main thread.
    const QPointer<Updates> self(this);
    connect(
        m_backend.get(), &UpdaterBackend::canCheckForUpdatesChanged, this,
        [self](bool canCheck) {
            if (self)
                self->setCanCheck(canCheck);
        },
        Qt::QueuedConnection);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self && self->m_backend)
                self->setCanCheck(self->m_backend->canCheckForUpdates());
        },
        Qt::QueuedConnection);
}

Updates::~Updates() = default;

Updates& Updates::shared()
{
    static Updates* instance = new Updates(UpdaterBackend::platform()); // lives as long as the process
    return *instance;
}

void Updates::setCanCheck(bool canCheck)
{
    if (m_canCheck == canCheck)
        return;
    m_canCheck = canCheck;
    emit canCheckChanged();
}

void Updates::checkNow()
{
    if (m_backend)
        m_backend->checkForUpdates();
}

bool Updates::automaticChecks() const
{
    return m_backend && m_backend->automaticallyChecksForUpdates();
}

void Updates::setAutomaticChecks(bool on)
{
    if (m_backend)
        m_backend->setAutomaticallyChecksForUpdates(on);
}

std::optional<QDateTime> Updates::lastCheck() const
{
    return m_backend ? m_backend->lastUpdateCheckDate() : std::nullopt;
}
