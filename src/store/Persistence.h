#pragma once

#include "models/LibrarySnapshot.h"
#include "platform/core/Clock.h"
#include "platform/core/FileSystem.h"
#include "platform/core/LibraryLock.h"
#include "store/SerialWorker.h"

#include <QFuture>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

// Owns the library folder: reads the library file once at start-up (setting aside a file it cannot
// use and offering the backup instead), keeps the backup, and writes the library file at every save.
// All file work runs on one serial worker off the main thread, in the order the calls were made,
// so the snapshot of the last save call is the last one written. A file that cannot be read or
// written comes back as a result, and so does running out of memory while the library is read or
// encoded: that is caught here (a Locked load; a save or keepUnsaved() that writes nothing, with
// its reason; a backup rotation that leaves the backup as it is).
class Persistence {
public:
    static inline const QString libraryFileName = QStringLiteral("library.json");
    static inline const QString backupFileName = QStringLiteral("library.backup.json");
    static inline const QString unreadablePrefix = QStringLiteral("library-unreadable");
    static inline const QString unreadableBackupPrefix = QStringLiteral("library-backup-unreadable");
    static inline const QString newerVersionPrefix = QStringLiteral("library-from-newer-version");
    static inline const QString unsavedPrefix = QStringLiteral("library-unsaved");
    // No real library file reaches this size; a larger one is unreadable and is never read into memory.
    static constexpr qint64 largestLibraryFile = qint64(1) << 30;

    // The library file was read. When it came from a newer version and the copy of it could not be
    // made, saving is blocked for the run so the file is never downgraded without a copy.
    struct Loaded {
        LibrarySnapshot snapshot;
        bool savingBlocked = false;
    };
    // The library file was unusable (and was set aside) or missing; the backup is offered instead.
    struct Recovered {
        std::optional<LibrarySnapshot> snapshot; // none when the backup is unusable too
        QString keptAt; // the set-aside file, or the backup when nothing was set aside
        std::optional<QDateTime> backupDate;
        bool backupUnreadable = false; // there was a backup, and it could not be read either
    };
    // The library file was unusable and could not be moved aside, or it (or, with no library file,
    // the backup) could not be read for a reason of the moment rather than of the file: the disk,
    // the network, the memory or the descriptors at hand. The file stays where it is and nothing
    // may be written over it in this run.
    struct Locked {
        QString url;
        QString reason; // why it could not be read, as the system words it; empty when it was read
    };
    // There is no library: no library file, and no usable backup with bookmarks.
    struct Empty {};
    using LoadResult = std::variant<Loaded, Recovered, Locked, Empty>;

    // The outcome of a save: written, or why not, as the system words it.
    struct SaveResult {
        bool written = false;
        QString reason;
    };
    // Why nothing is written while saving is off for the run.
    static inline const QString savingOffReason = QStringLiteral("Saving is off for this session.");
    // Why nothing is written while another process holds the library's lock, and why nothing is
    // written once another process wrote the library while this one did not hold it.
    static inline const QString anotherCopyReason = QStringLiteral(
        "Another copy of Tidewell is running on this library, so changes here can't be saved.");
    static inline const QString changedElsewhereReason =
        QStringLiteral("Another copy of Tidewell has saved this library since this one opened it, so changes "
                       "here can't be saved.");
    // Why a save failed that could not allocate what it writes.
    static inline const QString outOfMemoryOnWrite =
        QStringLiteral("Not enough memory to write the library file.");

    // What a Persistence works with besides its folder.
    struct Setup {
        // The folder is the application's own: one of an earlier version is made private at load.
        // A folder the person named is left as it is (the files written in it are private anyway).
        bool ownsFolder = true;
        // Where keepUnsaved() writes, the first that exists or can be made; empty: the library folder.
        QStringList unsavedFolders;
        // How files are read and the library encoded; tests replace them to make them fail.
        std::function<FileSystem::ReadResult(const QString& path, qint64 largest)> readFile;
        std::function<QByteArray(const LibrarySnapshot&)> encode;
        // The library's lock, when this process may have started without it (SingleInstance): taken
        // before anything is written into the folder (saves, the backup, files set aside, the tidying
        // at load), and nothing is written while another process holds it. Empty: writes freely.
        // keepUnsaved() writes a file of its own, never over another, and asks nothing.
        std::shared_ptr<LibraryLock> lock;
    };

    explicit Persistence(QString directory, std::shared_ptr<Clock> clock = Clock::system());
    Persistence(QString directory, std::shared_ptr<Clock> clock, Setup setup);
    ~Persistence(); // finishes every queued write first
    Persistence(const Persistence&) = delete;
    Persistence& operator=(const Persistence&) = delete;

    static QString defaultDirectory();

    const QString& directory() const { return m_directory; }
    QString libraryFilePath() const;
    QString backupFilePath() const;

    // When a good load rotates the backup: next on the worker, or held until rotateBackup(), the
    // next save or the end of this object, so the first paint need not share the machine with it.
    // Either way it runs before any save. A held rotation keeps no copy of the file: it reads the
    // library file again, and leaves the backup alone when the file no longer holds the bytes loaded.
    enum class Rotation { afterLoad, held };
    // On the worker.
    QFuture<LoadResult> load(Rotation rotation = Rotation::afterLoad);
    // Queues the rotation a load held; nothing when none is held.
    void rotateBackup();
    // On the worker.
    QFuture<SaveResult> save(LibrarySnapshot snapshot);

    // The outcome of keepUnsaved(): where the library was written, or why it could not be.
    struct KeepResult {
        QString path; // empty when nothing was written
        QString reason;
    };
    // On the worker, after every save queued before: writes the library to a file of its own,
    // "library-unsaved-<stamp>.json", in the first unsaved folder that exists or can be made (made
    // private), never over another file: for a session that ends with changes the library file
    // cannot take.
    QFuture<KeepResult> keepUnsaved(LibrarySnapshot snapshot);
    // On the worker: the files keepUnsaved() wrote in any of the unsaved folders, oldest first.
    QFuture<QStringList> unsavedLibraries();
    // The stamp in the name of a file keepUnsaved() wrote ("2025-03-07T14-05-09", with "-2" to "-9"
    // for further files within one second); stamps sort in the order the files were written.
    static QString unsavedStamp(const QString& path);

    // The same work on the calling thread, for tools and benchmarks; loadNow() rotates the backup itself.
    LoadResult loadNow();
    // True when the library file was written; `reason`, when given, receives why not.
    bool saveNow(const LibrarySnapshot& snapshot, QString* reason = nullptr);

    bool isSavingBlocked() const { return m_savingBlocked; }

private:
    struct ReadOutcome {
        LoadResult result;
        QByteArray bytes;   // the library file's bytes after a good load, when kept
        qsizetype size = 0; // their size
        size_t hash = 0;    // and qHash
        qsizetype bookmarkCount = 0;
    };
    // `keepBytes`: the outcome holds the bytes read; otherwise only their size and hash, and the
    // bytes are let go as soon as they are parsed.
    ReadOutcome read(bool keepBytes = true);
    // The bytes of a library file or backup, or why they cannot be had (EFBIG: too large).
    FileSystem::ReadResult readLibraryFile(const QString& path) const;
    // The bytes of a library file or backup; none when it cannot be read or is too large.
    std::optional<QByteArray> readLibraryBytes(const QString& path) const;
    // At load: makes an earlier version's folder private (only when it is ours) and removes the
    // temporary files of writes that a crash cut short.
    void tidyFolder();
    QStringList unsavedFolders() const;
    // `libraryBytes` gives the bytes to keep (none: keep nothing); asked only once the backup's
    // own bytes are let go.
    // `holdsLibrary` tells whether the backup's bytes already are the library as read: then nothing
    // is written.
    void rotateBackup(const std::function<std::optional<QByteArray>()>& libraryBytes, qsizetype loadedCount,
                      const std::function<bool(const QByteArray&)>& holdsLibrary);
    void rotateBackupOrThrow(const std::function<std::optional<QByteArray>()>& libraryBytes,
                             qsizetype loadedCount,
                             const std::function<bool(const QByteArray&)>& holdsLibrary);
    // On the worker: the held rotation, once.
    void runHeldRotation();
    QString stampedPath(const QString& prefix) const;
    // Before a write into the folder: whether this process may write there now (see Setup::lock);
    // `reason`, when given, receives why not.
    bool mayWrite(QString* reason = nullptr);

    QString m_directory;
    std::shared_ptr<Clock> m_clock;
    Setup m_setup;
    std::atomic<bool> m_savingBlocked = false;
    struct HeldRotation {
        qsizetype size = 0; // of the library file's bytes as loaded
        size_t hash = 0;    // qHash of them
        qsizetype bookmarkCount = 0;
    };
    std::optional<HeldRotation> m_heldRotation; // read and written on the worker only
    // Which library file this process last read or wrote (none before the load; an empty identity
    // when there was no file), and whether another process wrote it while this one did not hold the
    // lock. On the worker.
    std::optional<QByteArray> m_knownFile;
    bool m_changedElsewhere = false;
    SerialWorker m_worker; // last member: destroyed first, so queued writes still find the rest
};
