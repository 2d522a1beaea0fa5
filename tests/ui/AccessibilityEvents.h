#pragma once

#include <QAccessible>
#include <QList>
#include <QPointer>

#include <functional>

// Qt's platform accessibility and the one call that switches it on, as Qt's own tests reach them:
// their headers are not installed, the functions are (QtGui, private API). Qt tells assistive
// technology nothing until a screen reader asks, and the offscreen platform has none.
QT_BEGIN_NAMESPACE
class QPlatformAccessibility {
public:
    void setActive(bool active);
};
class QPlatformIntegration {
public:
    QPlatformAccessibility* accessibility() const;
};
class QGuiApplicationPrivate {
public:
    static QPlatformIntegration* platform_integration;
};
QT_END_NAMESPACE

// While it lives, accessibility is on and every event Qt would send a screen reader is recorded
// (its type, the object it names and the child), for tests of what a screen reader hears.
class AccessibilityEvents {
public:
    struct Event {
        QAccessible::Event type;
        QPointer<QObject> object;
        int child;
    };

    AccessibilityEvents()
    {
        platform()->setActive(true);
        recorded().clear();
        QAccessible::installUpdateHandler(&record);
    }
    ~AccessibilityEvents()
    {
        QAccessible::installUpdateHandler(nullptr);
        platform()->setActive(false);
        recorded().clear();
    }
    AccessibilityEvents(const AccessibilityEvents&) = delete;
    AccessibilityEvents& operator=(const AccessibilityEvents&) = delete;

    static bool isActive() { return QAccessible::isActive(); }
    void clear() { recorded().clear(); }
    // The events of that type whose object passes `from`.
    QList<Event> of(QAccessible::Event type, const std::function<bool(QObject*)>& from = {}) const
    {
        QList<Event> found;
        for (const Event& event : recorded())
            if (event.type == type && (!from || (event.object && from(event.object))))
                found.append(event);
        return found;
    }

private:
    static QPlatformAccessibility* platform()
    {
        return QGuiApplicationPrivate::platform_integration->accessibility();
    }
    static QList<Event>& recorded()
    {
        static QList<Event> events;
        return events;
    }
    static void record(QAccessibleEvent* event)
    {
        recorded().append(Event{event->type(), event->object(), event->child()});
    }
};
