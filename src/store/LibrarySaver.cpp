// Debounced saving of the library, the retry after a failed write, and the saves at quit and at the
// end of a session.

#include "store/LibrarySaver.h"

#include "platform/core/Clock.h"
#include "platform/core/Scheduler.h"
#include "store/Announce.h"
#include "store/LibraryStore.h"
#include "store/Persistence.h"

#include <QPointer>

#include <chrono>
#include <new>

using namespace std::chrono_literals;

namespace {

constexpr auto saveDelay = 400ms;

// What became of a write. One that ended in an exception (the worker hands it to the future) failed
// like any other: the library stays in memory, and the window says so.
Persistence::SaveResult outcomeOf(const QFuture<Persistence::SaveResult>& write)
{
    try {
        return write.result();
    } catch (const std::bad_alloc&) {
        return {false, Persistence::outOfMemoryOnWrite};
    } catch (...) {
        return {false, QString()};
    }
}

} // namespace

void LibrarySaver::scheduleSave()
{
    if (m_store.isPreview() || !m_store.hasLoaded())
        return;
    ++m_changes; // counted also while saving is off: quitting would lose them
    if (m_store.savesBlocked())
        return;
    m_store.scheduleSpotlightUpdate();
    if (m_saveWork)
        m_saveWork->cancel();

    // Taken now: later changes reach the file through their own call.
    LibrarySnapshot pending = snapshot(m_store.clock().now());
    m_waitingSave = pending;
    // The saver lives as long as its store.
    const TaskHandle task =
        m_store.scheduler().after(saveDelay, [store = QPointer<LibraryStore>(&m_store), this, pending] {
            if (!store) // the store wrote the waiting save itself when it went away
                return;
            m_waitingSave.reset();
            writeNow(pending);
        });
    setSaveWork(task);
}

LibrarySnapshot LibrarySaver::snapshot(const QDateTime& savedAt) const
{
    LibrarySnapshot result;
    result.version = LibrarySnapshot::currentVersion;
    result.bookmarks = m_store.bookmarks();
    result.categories = m_store.categories();
    result.lastOrganized = m_store.lastOrganized();
    result.lastImported = savedAt;
    result.organizedBy = m_store.organizedBy();
    const QSet<QString>& deletedKeys = m_store.deletedKeys();
    result.deletedKeys = QStringList(deletedKeys.cbegin(), deletedKeys.cend()); // always written
    result.syncedSources = m_store.syncedSources();                             // always written
    result.previousArrangement = m_store.previousArrangement();
    if (const QSet<QString>& blocked = m_store.syncBlockedKeys(); !blocked.isEmpty())
        result.syncBlockedKeys = QStringList(blocked.cbegin(), blocked.cend());
    return result;
}

void LibrarySaver::writeNow(const LibrarySnapshot& pending)
{
    // Writes reach the worker in the order they were scheduled, so the last snapshot is the last
    // one written. The outcome comes back on the main thread, and only while the store exists.
    const quint64 serial = ++m_writeSerial;
    m_store.persistence().save(pending).then(&m_store,
                                             [this, serial](const QFuture<Persistence::SaveResult>& write) {
                                                 const Persistence::SaveResult result = outcomeOf(write);
                                                 saveEnded(serial, result.written, result.reason);
                                             });
}

void LibrarySaver::saveEnded(quint64 serial, bool written, const QString& reason)
{
    emit m_store.saveFinished(written);
    if (serial <= m_outcomeSerial)
        return; // the outcome of a newer write is known already (one made at quit)
    m_outcomeSerial = serial;
    if (m_saveRetry)
        m_saveRetry->cancel();
    m_saveRetry.reset();
    if (written) {
        setSaveProblem(std::nullopt);
        return;
    }
    // Until a write succeeds the window says so, and the store tries again by itself as well as at
    // the next change, so edits made meanwhile reach the disk once it can be written. The toast
    // tells the start of a run of failures.
    if (!m_saveProblem)
        m_store.showToast(QStringLiteral("exclamationmark.triangle"),
                          QStringLiteral("Couldn't save your library"));
    setSaveProblem(reason.isEmpty() ? QStringLiteral("The library file couldn't be written.") : reason);
    m_saveRetry = m_store.scheduler().after(retryInterval, [store = QPointer<LibraryStore>(&m_store)] {
        if (store)
            store->retrySave();
    });
}

void LibrarySaver::setSaveWork(const std::optional<TaskHandle>& task)
{
    assignAnnouncing(m_saveWork, task, m_store, &LibraryStore::saveWorkChanged);
}

void LibrarySaver::setSaveProblem(const std::optional<QString>& reason)
{
    assignAnnouncing(m_saveProblem, reason, m_store, &LibraryStore::saveProblemChanged);
}

void LibrarySaver::retrySave()
{
    if (m_store.isPreview() || !m_store.hasLoaded() || m_store.savesBlocked() || m_waitingSave)
        return; // a save waiting in its delay writes the same library in a moment
    writeNow(snapshot(m_store.clock().now()));
}

bool LibrarySaver::saveBeforeQuit()
{
    if (m_store.isPreview() || !m_store.hasLoaded())
        return true;
    if (m_store.savesBlocked()) // nothing is written this run: only changes since the load would be lost
        return m_changes == m_changesAtLoad;
    const bool writing = m_writeSerial > m_outcomeSerial;
    if (!m_waitingSave && !m_saveProblem && !writing)
        return true;
    if (m_saveWork)
        m_saveWork->cancel();
    m_waitingSave.reset();
    // Queued behind any write under way, so its outcome is the outcome of all of them.
    const quint64 serial = ++m_writeSerial;
    const Persistence::SaveResult result =
        outcomeOf(m_store.persistence().save(snapshot(m_store.clock().now())));
    saveEnded(serial, result.written, result.reason);
    return result.written;
}

LibrarySaver::SessionEnd LibrarySaver::saveAtSessionEnd()
{
    SessionEnd end;
    if (saveBeforeQuit())
        return end;
    end.saved = false;
    end.reason = m_store.savesBlocked() ? Persistence::savingOffReason : m_saveProblem.value_or(QString());
    // Once for each state of the library: a second signal finds this one kept already.
    if (m_keptUnsaved && m_keptUnsaved->first == m_changes) {
        end.keptAt = m_keptUnsaved->second;
        return end;
    }
    try {
        const Persistence::KeepResult kept =
            m_store.persistence().keepUnsaved(snapshot(m_store.clock().now())).result();
        end.keptAt = kept.path;
        end.keepProblem = kept.reason;
    } catch (const std::bad_alloc&) {
        end.keepProblem = Persistence::outOfMemoryOnWrite;
    } catch (...) {
        end.keepProblem = QStringLiteral("The file couldn't be written.");
    }
    if (!end.keptAt.isEmpty())
        m_keptUnsaved = std::pair(m_changes, end.keptAt);
    return end;
}

void LibrarySaver::flushPendingSave()
{
    if (!m_waitingSave)
        return;
    if (m_saveWork)
        m_saveWork->cancel();
    const LibrarySnapshot pending = std::move(*m_waitingSave);
    m_waitingSave.reset();
    outcomeOf(m_store.persistence().save(pending));
}

void LibrarySaver::stopTimers()
{
    if (m_saveWork)
        m_saveWork->cancel();
    if (m_saveRetry)
        m_saveRetry->cancel();
}
