#include "platform/core/GlobalHotKey.h"

#include "platform/core/Scheduler.h"
#include "platform/core/Settings.h"

#include <QPointer>
#include <QTimer>

#include <chrono>

namespace {

QPointer<GlobalHotKey>& installedHotKey()
{
    static QPointer<GlobalHotKey> hotKey;
    return hotKey;
}

} // namespace

GlobalHotKey::GlobalHotKey(std::shared_ptr<HotKeyBackend> backend, std::shared_ptr<WindowSystem> windows,
                           std::shared_ptr<Settings> settings, std::shared_ptr<Scheduler> scheduler,
                           QObject* parent)
    : QObject(parent), m_backend(std::move(backend)), m_windows(std::move(windows)),
      m_settings(std::move(settings)), m_scheduler(std::move(scheduler))
{
    setObjectName(pressedName);
}

GlobalHotKey::~GlobalHotKey() = default; // nothing is unregistered at quit

GlobalHotKey* GlobalHotKey::shared()
{
    return installedHotKey().data();
}

void GlobalHotKey::install(GlobalHotKey* hotKey)
{
    installedHotKey() = hotKey;
}

bool GlobalHotKey::isEnabled() const
{
    return m_settings->boolean(enabledKey).value_or(true);
}

void GlobalHotKey::apply()
{
    if (m_ref) {
        m_backend->unregisterHotKey(*m_ref);
        m_ref.reset();
    }
    if (!isEnabled())
        return;
    if (!m_handlerInstalled) {
        // The system may report from inside its own event handling: the press runs when the
        // main thread is next free.
        m_backend->installPressHandler([self = QPointer<GlobalHotKey>(this)] {
            if (!self)
                return;
            QTimer::singleShot(0, self.data(), [self] {
                if (self)
                    self->handlePress();
            });
        });
        m_handlerInstalled = true;
    }
    m_ref = m_backend->registerHotKey(keyCode, modifiers, signature, identifier);
}

void GlobalHotKey::handlePress()
{
    m_windows->activateApplication();
    for (const WindowSystem::Window& window : m_windows->windows()) {
        if (window.identifier.startsWith(mainWindowPrefix) && (window.visible || window.minimized)) {
            m_windows->restoreAndRaise(window.handle);
            emit pressed();
            return;
        }
    }
    // The main window is closed: the Window menu re-opens it, and the window needs a moment to
    // exist before it can react.
    m_windows->triggerWindowMenuItem(windowMenuTitle);
    m_scheduler->after(std::chrono::milliseconds(reopenDelayMs), [self = QPointer<GlobalHotKey>(this)] {
        if (self)
            emit self->pressed();
    });
}
