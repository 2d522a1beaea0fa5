#pragma once

#include "models/LibrarySnapshot.h"
#include "platform/core/TaskHandle.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <optional>
#include <utility>

class LibraryStore;

// How the store's library reaches its file: every change schedules a save that writes a snapshot
// 0.4 s later, unless a newer change replaces it first; writes go to the worker in order and their
// outcomes come back numbered, so only the newest known outcome counts. A failed write sets the
// save problem, which the window shows, and the library is written again every 30 s and at the next
// change until a write succeeds. At quit and at the end of a session it writes what is not on disk
// yet, and at a session end keeps a library the file cannot take in a file of its own.
//
// Owned by the store, which forwards its save operations here; it reads the library through the
// store and announces its state through the store's signals.
class LibrarySaver {
public:
    static constexpr std::chrono::seconds retryInterval{30};

    // What saveAtSessionEnd() did.
    struct SessionEnd {
        bool saved = true;   // the library file holds the library, or there was nothing to write
        QString reason;      // when not: why the library file could not take it
        QString keptAt;      // when not: the file the whole library went to instead; empty when none could
        QString keepProblem; // why no such file could be written
    };

    explicit LibrarySaver(LibraryStore& store) : m_store(store) {}
    LibrarySaver(const LibrarySaver&) = delete;
    LibrarySaver& operator=(const LibrarySaver&) = delete;

    // The operations LibraryStore forwards here.
    // Called after every change of library data: writes a snapshot taken now, 0.4 s later, unless a
    // newer call replaces it first. Does nothing in preview mode, before the load, or while blocked.
    void scheduleSave();
    // Writes a save still waiting in its delay at once and waits for it (at quit).
    void flushPendingSave();
    // Writes the library now (after its own failure the store does so by itself every 30 s).
    void retrySave();
    // At quit: writes at once, and waits for, whatever is not on disk yet (a save waiting in its
    // delay, writes under way, or the library after a failed write). True when the file holds the
    // library as it is now, or there is nothing to lose (preview, not loaded, saving blocked since
    // the load and the library unchanged since); false when the write failed, or saving is blocked
    // and the library changed since the load (an import), so quitting would lose changes.
    bool saveBeforeQuit();
    // At the end of a session, where nothing may be asked (the session manager's signals): writes
    // what is not on disk, as saveBeforeQuit() does. When that fails, or saving is off since the
    // load and the library changed since, writes the whole library to a file of its own instead
    // (Persistence::keepUnsaved()), once for each state of the library; the next start tells it.
    SessionEnd saveAtSessionEnd();

    // The save waiting in its delay; none when none waits.
    const std::optional<TaskHandle>& saveWork() const { return m_saveWork; }
    // While the library cannot be written: why not, as the system says it. Set by a failed write,
    // cleared by the first that succeeds. Meanwhile the store tries again every 30 s and at the next
    // change, and the window shows that changes are not being saved.
    const std::optional<QString>& saveProblem() const { return m_saveProblem; }
    // The load has ended: what it changed so far is no change of the person's.
    void loadEnded() { m_changesAtLoad = m_changes; }
    // The store goes away: nothing more is written later (a waiting save is flushed first).
    void stopTimers();

private:
    LibrarySnapshot snapshot(const QDateTime& savedAt) const;
    void writeNow(const LibrarySnapshot& snapshot);
    void saveEnded(quint64 serial, bool written, const QString& reason);
    void setSaveWork(const std::optional<TaskHandle>& task);
    void setSaveProblem(const std::optional<QString>& reason);

    LibraryStore& m_store;
    // The snapshot of the save waiting in its delay, written at quit if it is still waiting.
    std::optional<LibrarySnapshot> m_waitingSave;
    std::optional<TaskHandle> m_saveWork;
    std::optional<QString> m_saveProblem;
    std::optional<TaskHandle> m_saveRetry;
    quint64 m_writeSerial = 0;   // writes handed to the worker
    quint64 m_outcomeSerial = 0; // the newest write whose outcome is known
    quint64 m_changes = 0;       // changes of the library since the load began (scheduleSave() calls)
    quint64 m_changesAtLoad = 0; // those the load itself made
    std::optional<std::pair<quint64, QString>> m_keptUnsaved; // the changes kept at a session end, and where
};
