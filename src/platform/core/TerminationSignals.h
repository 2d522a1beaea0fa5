#pragma once

#include <QObject>

class QSocketNotifier;

// The termination signals a session manager or a terminal sends (SIGTERM, SIGINT, SIGHUP) as a Qt
// signal on the thread that made this object, so the application can end the way Quit ends it.
// The signal handler only writes the number to a pipe (the one safe thing it may do); a
// QSocketNotifier reads it on the event loop. A signal ignored when the process started (nohup)
// stays ignored. One instance at a time; the destructor puts back the handlers it found.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // Whether the handlers are in place (a pipe could be made).
    bool isActive() const { return m_notifier != nullptr; }

signals:
    void received(int signalNumber);

private:
    void readPipe();

    QSocketNotifier* m_notifier = nullptr;
};
