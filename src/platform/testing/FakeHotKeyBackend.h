#pragma once

#include "platform/core/HotKeyBackend.h"
#include "platform/core/WindowSystem.h"

#include <QList>
#include <QStringList>

// Counts what the hot key asks of the system and can press the key.
class FakeHotKeyBackend final : public HotKeyBackend {
public:
    struct Registration {
        quint32 keyCode, modifiers, signature, id;
    };

    bool refuse = false;
    int handlersInstalled = 0;
    QList<Registration> registrations;
    QList<quintptr> live; // registered and not yet unregistered

    void installPressHandler(std::function<void()> onPress) override
    {
        ++handlersInstalled;
        m_onPress = std::move(onPress);
    }
    std::optional<quintptr> registerHotKey(quint32 keyCode, quint32 modifiers, quint32 signature,
                                           quint32 id) override
    {
        // Recorded before the refusal, so a refused attempt shows up in registrations but not in
        // live.
        registrations.append({keyCode, modifiers, signature, id});
        if (refuse)
            return std::nullopt;
        live.append(++m_next);
        return m_next;
    }
    // An unknown or already removed ref changes nothing.
    void unregisterHotKey(quintptr ref) override { live.removeOne(ref); }

    void press() const
    {
        if (m_onPress)
            m_onPress();
    }

private:
    std::function<void()> m_onPress;
    quintptr m_next = 0;
};

// Scripted windows and a Window menu; logs every call.
class FakeWindowSystem final : public WindowSystem {
public:
    QList<Window> scripted;
    // Sets only the result of triggerWindowMenuItem(); the call is logged either way.
    bool hasMenuItem = true;
    QStringList log;

    void activateApplication() override { log.append(QStringLiteral("activate")); }
    // Leaves no entry in the log, unlike the other calls.
    QList<Window> windows() const override { return scripted; }
    void restoreAndRaise(quintptr handle) override { log.append(QStringLiteral("raise %1").arg(handle)); }
    bool triggerWindowMenuItem(const QString& title) override
    {
        log.append(QStringLiteral("menu ") + title);
        return hasMenuItem;
    }
};
