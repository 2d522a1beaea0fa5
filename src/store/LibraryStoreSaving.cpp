// Debounced saving of the library and the delayed refresh of the system search index.

#include "platform/core/Clock.h"
#include "platform/core/Scheduler.h"
#include "platform/core/SpotlightIndex.h"
#include "store/LibraryStore.h"
#include "store/Persistence.h"

#include <QPointer>

#include <chrono>
#include <new>

using namespace std::chrono_literals;

namespace {

constexpr auto saveDelay = 400ms;
constexpr auto spotlightDelay = 5s;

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

void LibraryStore::scheduleSave()
{
    if (m_isPreview || !m_hasLoaded)
        return;
    ++m_changes; // counted also while saving is off: quitting would lose them
    if (m_savesBlocked)
        return;
    scheduleSpotlightUpdate();
    if (m_saveWork)
        m_saveWork->cancel();

    // Taken now: later changes reach the file through their own call.
    LibrarySnapshot pending = snapshot(m_clockSource->now());
    m_waitingSave = pending;
    const TaskHandle task = m_scheduler->after(saveDelay, [store = QPointer<LibraryStore>(this), pending] {
        if (!store) // the store wrote the waiting save itself when it went away
            return;
        store->m_waitingSave.reset();
        store->writeNow(pending);
    });
    setSaveWork(task);
}

LibrarySnapshot LibraryStore::snapshot(const QDateTime& savedAt) const
{
    LibrarySnapshot result;
    result.version = LibrarySnapshot::currentVersion;
    result.bookmarks = m_bookmarks;
    result.categories = m_categories;
    result.lastOrganized = m_lastOrganized;
    result.lastImported = savedAt;
    result.organizedBy = m_organizedBy;
    result.deletedKeys = QStringList(m_deletedKeys.cbegin(), m_deletedKeys.cend()); // always written
    result.syncedSources = m_syncedSources;                                         // always written
    result.previousArrangement = m_previousArrangement;
    if (!m_syncBlockedKeys.isEmpty())
        result.syncBlockedKeys = QStringList(m_syncBlockedKeys.cbegin(), m_syncBlockedKeys.cend());
    return result;
}

void LibraryStore::writeNow(const LibrarySnapshot& pending)
{
    // Writes reach the worker in the order they were scheduled, so the last snapshot is the last
    // one written. The outcome comes back on the main thread, and only while the store exists.
    const quint64 serial = ++m_writeSerial;
    m_persistence->save(pending).then(this, [this, serial](const QFuture<Persistence::SaveResult>& write) {
        const Persistence::SaveResult result = outcomeOf(write);
        saveEnded(serial, result.written, result.reason);
    });
}

void LibraryStore::saveEnded(quint64 serial, bool written, const QString& reason)
{
    emit saveFinished(written);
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
        showToast(QStringLiteral("exclamationmark.triangle"), QStringLiteral("Couldn't save your library"));
    setSaveProblem(reason.isEmpty() ? QStringLiteral("The library file couldn't be written.") : reason);
    m_saveRetry = m_scheduler->after(saveRetryInterval, [store = QPointer<LibraryStore>(this)] {
        if (store)
            store->retrySave();
    });
}

void LibraryStore::setSaveProblem(const std::optional<QString>& reason)
{
    assign(m_saveProblem, reason, &LibraryStore::saveProblemChanged);
}

void LibraryStore::retrySave()
{
    if (m_isPreview || !m_hasLoaded || m_savesBlocked || m_waitingSave)
        return; // a save waiting in its delay writes the same library in a moment
    writeNow(snapshot(m_clockSource->now()));
}

bool LibraryStore::saveBeforeQuit()
{
    if (m_isPreview || !m_hasLoaded)
        return true;
    if (m_savesBlocked) // nothing is written this run: only changes since the load would be lost
        return m_changes == m_changesAtLoad;
    const bool writing = m_writeSerial > m_outcomeSerial;
    if (!m_waitingSave && !m_saveProblem && !writing)
        return true;
    if (m_saveWork)
        m_saveWork->cancel();
    m_waitingSave.reset();
    // Queued behind any write under way, so its outcome is the outcome of all of them.
    const quint64 serial = ++m_writeSerial;
    const Persistence::SaveResult result = outcomeOf(m_persistence->save(snapshot(m_clockSource->now())));
    saveEnded(serial, result.written, result.reason);
    return result.written;
}

LibraryStore::SessionEnd LibraryStore::saveAtSessionEnd()
{
    SessionEnd end;
    if (saveBeforeQuit())
        return end;
    end.saved = false;
    end.reason = m_savesBlocked ? Persistence::savingOffReason : m_saveProblem.value_or(QString());
    // Once for each state of the library: a second signal finds this one kept already.
    if (m_keptUnsaved && m_keptUnsaved->first == m_changes) {
        end.keptAt = m_keptUnsaved->second;
        return end;
    }
    try {
        const Persistence::KeepResult kept =
            m_persistence->keepUnsaved(snapshot(m_clockSource->now())).result();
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

void LibraryStore::flushPendingSave()
{
    if (!m_waitingSave)
        return;
    if (m_saveWork)
        m_saveWork->cancel();
    const LibrarySnapshot pending = std::move(*m_waitingSave);
    m_waitingSave.reset();
    outcomeOf(m_persistence->save(pending));
}

void LibraryStore::scheduleSpotlightUpdate()
{
    if (m_isPreview || !m_hasLoaded)
        return;
    if (m_spotlightWork)
        m_spotlightWork->cancel();
    m_spotlightWork = m_scheduler->after(spotlightDelay, [store = QPointer<LibraryStore>(this)] {
        if (store)
            store->m_spotlight->update(store->m_bookmarks, store->m_categories);
    });
}
