#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <mutex>
#include <optional>
#include <utility>

// The lock that makes one process the only writer of a library: flock on `library.lock` in the
// library folder, beside library.json, and on the folder itself. The kernel lets both go when the
// process ends, however it ends.
//
// Each serves where the other cannot. The lock file cannot be made in a folder nobody may write in
// (read-only media, a folder its owner made 0500 for a while): the folder's own lock holds the
// library then, and a start taken that way has nothing to write with until the folder opens up. A
// home folder on NFS refuses a lock on a folder (the client turns flock into a byte-range lock,
// which needs a descriptor open for writing, and a folder cannot be opened so): the lock file holds
// it there. Every start tries both, so whichever one a running copy holds, a later start finds it.
//
// A process that started without the lock file takes it before it writes anything into the folder
// (forWriting()), and writes nothing while another process holds it.
class LibraryLock {
public:
    static inline const QString fileName = QStringLiteral("library.lock");
    // How long forWriting() waits for another process to let the lock file go: a start that finds
    // the folder held by this process takes the lock file for a moment only.
    static constexpr std::chrono::milliseconds writePatience{1000};

    explicit LibraryLock(QString libraryFolder);
    ~LibraryLock(); // lets go of what it holds, unless keepUntilExit()
    LibraryLock(const LibraryLock&) = delete;
    LibraryLock& operator=(const LibraryLock&) = delete;

    const QString& folder() const { return m_folder; }
    QString filePath() const;

    // What this process writes into the lock file when it takes it: who holds the library.
    void setRecord(QByteArray record);

    enum class Claim { taken, held, failed };
    // One try at start, without waiting. `taken`: this process holds the lock file when it can be
    // opened (made, where missing) and the folder where the system allows a lock on it; possibly
    // neither, where neither can be had (a folder that cannot be written, on NFS). `held`: another
    // process holds one of them, and this one holds none. `failed`: the lock file cannot be opened
    // or locked for another reason than the folder's permissions; `problem` says why.
    Claim tryClaim(QString* problem = nullptr);
    bool holdsFile() const;
    bool holdsFolder() const;
    // Lets go of everything taken (a start that gives way after all).
    void release();

    enum class Writing {
        held,        // this process held the lock file already
        taken,       // this process took it now, and recorded itself in it
        refused,     // another process holds it: nothing may be written
        unavailable, // it cannot be opened or locked here (a folder nobody may write in): a write fails too
    };
    // Asked before anything is written into the library folder; safe on any thread.
    Writing forWriting(std::chrono::milliseconds patience = writePatience);
    // After `taken`, when this process may not write after all: clears its record and lets the lock
    // file go, so a later start runs the library.
    void releaseFile();

    // The process and socket recorded in the lock file by a holder that is still alive.
    std::optional<std::pair<qint64, QString>> recordedHolder() const;

    // Keeps the locks when this object goes, until the process ends: what the process still does
    // then is still the library's writer, and a start meanwhile waits for it.
    void keepUntilExit();

private:
    enum class Take { taken, held, failed };
    Take takeFile(QString* problem, int* openError);
    void record();
    void unlock(int fd, bool clearRecord);

    QString m_folder;
    QByteArray m_record;
    mutable std::mutex m_mutex;
    int m_file = -1;     // library.lock, open when it could be
    int m_folderFd = -1; // the folder, open when it could be
    bool m_holdsFile = false;
    bool m_holdsFolder = false;
    bool m_keep = false;
};
