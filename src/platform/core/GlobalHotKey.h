#pragma once

#include "platform/core/HotKeyBackend.h"
#include "platform/core/WindowSystem.h"

#include <QObject>

#include <memory>
#include <optional>

class Scheduler;
class Settings;

// Option-Command-B on a Mac, Ctrl+Alt+B on Linux, pressed anywhere: brings Tidewell forward with
// its main window, then announces the press (pressed()), to which the main window reacts.
// Registration follows the "globalHotKey" setting. Main thread only.
class GlobalHotKey final : public QObject {
    Q_OBJECT
public:
    static constexpr quint32 keyCode = 11;                                                     // B
    static constexpr quint32 modifiers = HotKeyBackend::commandKey | HotKeyBackend::optionKey; // 0x900
    static constexpr quint32 signature = 0x5457484B;                                           // 'TWHK'
    static constexpr quint32 identifier = 1;
    static constexpr int reopenDelayMs = 400;
    static inline const QString enabledKey = QStringLiteral("globalHotKey");
    static inline const QString pressedName = QStringLiteral("TidewellGlobalHotKeyPressed");
    static inline const QString mainWindowPrefix = QStringLiteral("main");
    static inline const QString windowMenuTitle = QStringLiteral("Tidewell");

    GlobalHotKey(std::shared_ptr<HotKeyBackend> backend, std::shared_ptr<WindowSystem> windows,
                 std::shared_ptr<Settings> settings, std::shared_ptr<Scheduler> scheduler,
                 QObject* parent = nullptr);
    ~GlobalHotKey() override;

    // The one the application made at start-up; none before that.
    static GlobalHotKey* shared();
    static void install(GlobalHotKey* hotKey);

    // "globalHotKey"; on unless it holds false.
    bool isEnabled() const;
    // Brings the registration in line with the setting; whether the system accepted the key is
    // not reported (a refused key simply does not work).
    void apply();
    // What a press does.
    void handlePress();

    bool isRegistered() const { return m_ref.has_value(); }

signals:
    // "TidewellGlobalHotKeyPressed"
    void pressed();

private:
    std::shared_ptr<HotKeyBackend> m_backend;
    std::shared_ptr<WindowSystem> m_windows;
    std::shared_ptr<Settings> m_settings;
    std::shared_ptr<Scheduler> m_scheduler;
    std::optional<quintptr> m_ref;
    bool m_handlerInstalled = false;
};
