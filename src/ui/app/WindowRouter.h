#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

// The application's single windows, addressed by identifier ("main", "settings", "tips",
// "feedback"): each is made on its first request and brought forward on every request.
class WindowRouter : public QObject {
    Q_OBJECT
public:
    using Factory = std::function<QWidget*()>;

    explicit WindowRouter(QObject* parent = nullptr) : QObject(parent) {}

    // `make` is called when the window is first asked for, or again after it was destroyed.
    void add(const QString& identifier, Factory make);
    bool knows(const QString& identifier) const { return m_factories.contains(identifier); }
    // The window, when it exists.
    QWidget* window(const QString& identifier) const { return m_windows.value(identifier); }

    // Shows the window raised and active (restored when minimized); an unknown identifier does nothing.
    bool open(const QString& identifier);

    static void bringForward(QWidget* window);

private:
    QHash<QString, Factory> m_factories;
    QHash<QString, QPointer<QWidget>> m_windows;
};
