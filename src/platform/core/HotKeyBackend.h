#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

// The system-wide hot-key facility. Key codes and modifier bits are those of the Mac's Carbon
// hot-key interface (key 11 is B; 0x100 Command, 0x200 Shift, 0x800 Option, 0x1000 Control),
// which each backend maps onto its own system.
class HotKeyBackend {
public:
    static constexpr quint32 commandKey = 0x100;
    static constexpr quint32 shiftKey = 0x200;
    static constexpr quint32 optionKey = 0x800;
    static constexpr quint32 controlKey = 0x1000;

    virtual ~HotKeyBackend() = default;

    // Where presses of any registered hot key are reported; called at most once per process.
    virtual void installPressHandler(std::function<void()> onPress) = 0;
    // None when the system refuses the key (another program holds it, or there is no global
    // keyboard access at all, as under Wayland).
    virtual std::optional<quintptr> registerHotKey(quint32 keyCode, quint32 modifiers, quint32 signature,
                                                   quint32 id) = 0;
    virtual void unregisterHotKey(quintptr ref) = 0;

    // A backend that refuses every key: where the windowing layer offers none.
    static std::shared_ptr<HotKeyBackend> unavailable();
};
