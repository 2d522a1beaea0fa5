/*
 * Runs the measured start-up as a chain of steps driven by the application's own events. Loading
 * ends with the store's signal; from then on an event filter waits for a paint inside the window
 * and queues drawn(), which prints the line that is due and moves to the next step. A requested
 * action parks the probe in the waiting step until acted() keeps the closing line and asks for
 * another paint. Steps only move forward, so a repeated signal or a stray paint prints nothing
 * twice.
 */
#include "app/StartupProbe.h"

#include "platform/core/AfterPendingEvents.h"
#include "store/LibraryStore.h"
#include "ui/LibraryWindow.h"
#include "ui/library/LibraryView.h"

#include <QApplication>
#include <QCoroTask>
#include <QFile>
#include <QFuture>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <cstdio>
#include <ctime>

namespace {

// The process's peak resident memory in KiB (VmHWM), 0 when unknown.
qint64 peakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // A line such as "VmHWM: 51200 kB" gives 51200: the label is cut off, then the unit.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

void say(const QByteArray& line)
{
    std::fputs((line + '\n').constData(), stdout);
    // Output to a pipe is buffered in blocks; without the flush the reader would time the lines
    // too late.
    std::fflush(stdout);
}

class Probe : public QObject {
public:
    Probe(LibraryWindow& window, LibraryStore& store, QString typed)
        : QObject(&window), m_window(window), m_store(store), m_typed(std::move(typed))
    {
        // Only the change is watched, so the probe has to exist before the store reports that it
        // has loaded.
        connect(&store, &LibraryStore::hasLoadedChanged, this, [this, &store] {
            if (store.hasLoaded() && m_step == Step::loading) {
                say("loaded");
                m_step = Step::painting;
                // The store starts the records behind the drawing of the library; said from the
                // thread that made them, the moment they are made.
                AfterPendingEvents::run(this, [&store] {
                    store.searchRecordsReady().then(QtFuture::Launch::Sync, [] { say("records"); });
                });
            }
        });
        // Installed on the application, the filter sees the paint events of every widget,
        // whichever child draws first.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The first paint after a step: the rest of that pass is drawn before the queued call runs.
        if (event->type() == QEvent::Paint && !m_queued &&
            (m_step == Step::painting || m_step == Step::answering || m_step == Step::acting) &&
            watched->isWidgetType() && m_window.isAncestorOf(static_cast<QWidget*>(watched))) {
            // One pass paints many widgets; the flag lets only the first queue a call, until
            // drawn() clears it.
            m_queued = true;
            QTimer::singleShot(0, this, [this] { drawn(); });
        }
        // Nothing is held back: the probe only watches.
        return false;
    }

private:
    enum class Step { loading, painting, answering, waiting, acting, done };

    void drawn()
    {
        m_queued = false;
        if (m_step == Step::painting) {
            say("painted");
            m_step = Step::answering;
            QLineEdit* field = m_window.libraryView()->searchField();
            for (const QChar c : std::as_const(m_typed)) {
                // The key code is 0 because the field inserts the event's text. sendEvent()
                // returns after the key is handled, so "typed" follows the last one.
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
                QApplication::sendEvent(field, &press);
            }
            say("typed");
            return;
        }
        if (m_step == Step::acting) {
            m_step = Step::done;
            say(m_said + ' ' + QByteArray::number(peakKiB()) + m_saidAfter);
            QCoreApplication::exit(0);
            return;
        }
        timespec cpu{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
        // 1 s and 250,000,000 ns give 1250.
        const qint64 cpuMilliseconds = qint64(cpu.tv_sec) * 1000 + cpu.tv_nsec / 1000000;
        say("answered " + QByteArray::number(peakKiB()) + ' ' + QByteArray::number(cpuMilliseconds));
        const QString then = qEnvironmentVariable("TIDEWELL_STARTUP_PROBE_THEN");
        if (then == QLatin1String("organize")) {
            m_step = Step::waiting;
            // Connected before organize() is called, so even a run that ends at once is noticed.
            // The signal also comes when a run starts, hence the check.
            connect(&m_store, &LibraryStore::isOrganizingChanged, this, [this] {
                if (!m_store.isOrganizing())
                    acted("organized");
            });
            m_store.organize();
        } else if (then.startsWith(QLatin1String("import="))) {
            m_step = Step::waiting;
            importing(QPointer<Probe>(this), then.mid(7));
        } else {
            m_step = Step::done;
            QCoreApplication::exit(0);
        }
    }

    // Static, with its arguments taken by value: the coroutine keeps its own copies while
    // suspended and reaches the probe only through the guarded pointer.
    static QCoro::Task<> importing(QPointer<Probe> probe, QString path)
    {
        const qsizetype added = co_await probe->m_store.importHTML(path);
        // The window may have been destroyed during the import, and the probe with it.
        if (probe)
            probe->acted("imported", ' ' + QByteArray::number(qint64(added)));
    }

    // The action is done: said once the window has drawn its outcome.
    void acted(const QByteArray& said, const QByteArray& after = {})
    {
        // A later organizing run ending must not replace the line already kept.
        if (m_step != Step::waiting)
            return;
        m_step = Step::acting;
        m_said = said;
        m_saidAfter = after;
        // The closing line is printed only after a paint, so one is requested.
        m_window.update();
    }

    LibraryWindow& m_window;
    LibraryStore& m_store;
    QString m_typed;
    QByteArray m_said, m_saidAfter;
    Step m_step = Step::loading;
    bool m_queued = false;
};

} // namespace

StartupProbe::EndReport::~EndReport()
{
    if (!qEnvironmentVariableIsEmpty("TIDEWELL_STARTUP_PROBE"))
        say("ended " + QByteArray::number(peakKiB()));
}

void StartupProbe::installIfAsked(LibraryWindow& window, LibraryStore& store)
{
    const QString typed = qEnvironmentVariable("TIDEWELL_STARTUP_PROBE");
    // The window is the parent and deletes the probe.
    if (!typed.isEmpty())
        new Probe(window, store, typed);
}
