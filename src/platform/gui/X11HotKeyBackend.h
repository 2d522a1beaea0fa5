#pragma once

#include "platform/core/HotKeyBackend.h"

#include <QAbstractNativeEventFilter>
#include <QList>

#include <functional>

// Global hot keys on X11: a key grab on the root window, taken for every combination of Num Lock
// and Caps Lock so that the key works whatever their state, and caught by a native event filter.
// Command maps to Ctrl, Option to Alt. Under Wayland, or when another program holds the key, the
// grab is refused and registration fails.
class X11HotKeyBackend final : public HotKeyBackend, public QAbstractNativeEventFilter {
public:
    X11HotKeyBackend();
    ~X11HotKeyBackend() override;

    void installPressHandler(std::function<void()> onPress) override;
    std::optional<quintptr> registerHotKey(quint32 keyCode, quint32 modifiers, quint32 signature,
                                           quint32 id) override;
    void unregisterHotKey(quintptr ref) override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // The X modifier mask for Carbon modifier bits.
    static quint16 x11Modifiers(quint32 modifiers);
    // The X key symbol of a Carbon key code; 0 for keys not mapped.
    static quint32 keySymbol(quint32 keyCode);

private:
    struct Grab {
        quintptr ref;
        quint8 keycode;
        quint16 modifiers;
    };
    void ungrab(const Grab& grab);

    std::function<void()> m_onPress;
    QList<Grab> m_grabs;
    quintptr m_nextRef = 0;
    bool m_filtering = false;
};
