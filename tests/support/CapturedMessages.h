#pragma once

// Collects what Qt's logging says (qDebug, qWarning, …) from any thread while it exists, and says
// nothing on standard error meanwhile. Header-only; one at a time.

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class CapturedMessages {
public:
    CapturedMessages()
    {
        Q_ASSERT(!current);
        current = this;
        m_previous = qInstallMessageHandler(&capture);
    }
    ~CapturedMessages()
    {
        qInstallMessageHandler(m_previous);
        current = nullptr;
    }
    CapturedMessages(const CapturedMessages&) = delete;
    CapturedMessages& operator=(const CapturedMessages&) = delete;

    QStringList all() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_messages;
    }
    // The messages holding `text`.
    QStringList containing(const QString& text) const { return all().filter(text); }

private:
    static void capture(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        const QMutexLocker lock(&current->m_mutex);
        current->m_messages.append(message);
    }

    static inline CapturedMessages* current = nullptr;
    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QStringList m_messages;
};
