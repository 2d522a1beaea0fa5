// Debounced saving of the library and the delayed refresh of the system search index.

#include "platform/core/Clock.h"
#include "platform/core/Scheduler.h"
#include "platform/core/SpotlightIndex.h"
#include "store/LibraryStore.h"
#include "store/Persistence.h"

#include <chrono>

using namespace std::chrono_literals;

namespace {

constexpr auto saveDelay = 400ms;
constexpr auto spotlightDelay = 5s;

} // namespace

void LibraryStore::scheduleSave()
{
    if (m_isPreview || !m_hasLoaded || m_savesBlocked)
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
    m_persistence->save(pending).then(this, [this](bool written) { saveEnded(written); });
}

void LibraryStore::saveEnded(bool written)
{
    emit saveFinished(written);
    if (written) {
        m_saveFailing = false;
        return;
    }
    // One toast per run of failures; the next change schedules the next attempt.
    if (!m_saveFailing)
        showToast(QStringLiteral("exclamationmark.triangle"), QStringLiteral("Couldn't save your library"));
    m_saveFailing = true;
}

void LibraryStore::flushPendingSave()
{
    if (!m_waitingSave)
        return;
    if (m_saveWork)
        m_saveWork->cancel();
    const LibrarySnapshot pending = std::move(*m_waitingSave);
    m_waitingSave.reset();
    m_persistence->save(pending).waitForFinished();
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
