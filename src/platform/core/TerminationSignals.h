#pragma once

#include <QObject>

class QSocketNotifier;

// The termination signals a session manager or a terminal sends (SIGTERM, SIGINT, SIGHUP) as a Qt
// signal on the thread that made this object, so the application can end the way Quit ends it.
// The signal handler only writes the number to a pipe (the one safe thing it may do); once asked
// to deliver, a QSocketNotifier reads it on the event loop. The handlers go in when the object is
// made, which needs no application object: made first thing in main(), a signal that comes while
// the application starts waits in the pipe instead of killing the process. A signal ignored when
// the process started (nohup) stays ignored. One instance at a time; the destructor puts back the
// handlers it found.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // Whether the handlers are in place (a pipe could be made).
    bool isActive() const;
    // Emits received() on this thread's event loop from now on, first for the signals that came
    // before. Needs the application object (its event dispatcher).
    void deliver();

signals:
    void received(int signalNumber);

private:
    void readPipe();

    QSocketNotifier* m_notifier = nullptr;
};
