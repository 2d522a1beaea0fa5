#include "store/Persistence.h"

#include "models/Dates.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Paths.h"
#include "store/LibraryFile.h"

#include <QFileInfo>

#include <new>


Persistence::Persistence(QString directory, std::shared_ptr<Clock> clock)
    : m_directory(std::move(directory)), m_clock(std::move(clock))
{
}

Persistence::~Persistence()
{
    m_worker.post([this] { runHeldRotation(); });
    m_worker.waitForDone();
}

QString Persistence::defaultDirectory()
{
    return Paths::libraryFolder();
}

QString Persistence::libraryFilePath() const
{
    return m_directory + u'/' + libraryFileName;
}

QString Persistence::backupFilePath() const
{
    return m_directory + u'/' + backupFileName;
}

QString Persistence::stampedPath(const QString& prefix) const
{
    return m_directory + u'/' + prefix + u'-' + Dates::fileStamp(m_clock->now()) + QStringLiteral(".json");
}

QFuture<Persistence::LoadResult> Persistence::load(Rotation rotation)
{
    return m_worker.run([this, rotation] {
        ReadOutcome outcome = read();
        if (std::holds_alternative<Loaded>(outcome.result)) {
            // Held or queued before this call returns: either way it runs ahead of any save the
            // caller makes next. Queued now, it keeps the bytes just read instead of reading them again.
            if (rotation == Rotation::afterLoad) {
                m_worker.post([this, bytes = std::move(outcome.bytes), count = outcome.bookmarkCount] {
                    rotateBackup([&bytes] { return std::optional<QByteArray>(bytes); }, count,
                                 [&bytes](const QByteArray& backup) { return backup == bytes; });
                });
            } else {
                m_heldRotation = HeldRotation{outcome.bytes.size(), qHash(outcome.bytes), outcome.bookmarkCount};
            }
        }
        return outcome.result;
    });
}

void Persistence::rotateBackup()
{
    m_worker.post([this] { runHeldRotation(); });
}

void Persistence::runHeldRotation()
{
    if (!m_heldRotation)
        return;
    const HeldRotation held = *m_heldRotation;
    m_heldRotation.reset();
    rotateBackup(
        [this, held]() -> std::optional<QByteArray> {
            std::optional<QByteArray> bytes = readLibraryBytes(libraryFilePath());
            if (!bytes || bytes->size() != held.size || qHash(*bytes) != held.hash)
                return std::nullopt; // changed by another program since the load: not what was read
            return bytes;
        },
        held.bookmarkCount,
        [held](const QByteArray& backup) { return backup.size() == held.size && qHash(backup) == held.hash; });
}

Persistence::LoadResult Persistence::loadNow()
{
    ReadOutcome outcome = read();
    if (std::holds_alternative<Loaded>(outcome.result))
        rotateBackup([&outcome] { return std::optional<QByteArray>(outcome.bytes); }, outcome.bookmarkCount,
                     [&outcome](const QByteArray& backup) { return backup == outcome.bytes; });
    return outcome.result;
}

std::optional<QByteArray> Persistence::readLibraryBytes(const QString& path)
{
    FileSystem::ReadResult read = FileSystem::readFile(path, largestLibraryFile);
    if (!read.ok())
        return std::nullopt;
    return std::move(read.bytes);
}

Persistence::ReadOutcome Persistence::read()
{
    const QString libraryPath = libraryFilePath();
    const QString backupPath = backupFilePath();
    // Libraries written before files were kept private lay open to every user of the computer.
    FileSystem::tightenPrivateFolder(m_directory, {QStringLiteral("library*")});

    auto readBackup = [&]() -> std::optional<LibrarySnapshot> {
        if (std::optional<QByteArray> bytes = readLibraryBytes(backupPath))
            return LibraryFile::decode(*bytes);
        return std::nullopt;
    };

    if (FileSystem::exists(libraryPath)) {
        FileSystem::ReadResult read;
        std::optional<LibrarySnapshot> snapshot;
        try {
            read = FileSystem::readFile(libraryPath, largestLibraryFile);
            if (read.ok())
                snapshot = LibraryFile::decode(read.bytes);
        } catch (const std::bad_alloc&) {
            // More than the memory at hand holds says nothing of the file: it stays where it is,
            // and nothing is written over it this run.
            return {Locked{libraryPath}, {}, 0};
        }
        if (read.ok()) {
            if (snapshot) {
                bool blocked = false;
                if (snapshot->version >= 2 && !FileSystem::copyNoReplace(libraryPath, stampedPath(newerVersionPrefix))) {
                    blocked = true;
                    m_savingBlocked = true;
                }
                const qsizetype count = snapshot->bookmarks.size();
                return {Loaded{std::move(*snapshot), blocked}, std::move(read.bytes), count};
            }
        }

        // A pipe, a device or a folder in the library's place is not ours to move: unreadable, and
        // never saved over.
        if (FileSystem::isNotRegularFile(read.error))
            return {Locked{libraryPath}, {}, 0};
        // Present but unusable: never overwrite it; move it aside or refuse to save over it.
        const QString keptAt = stampedPath(unreadablePrefix);
        if (!FileSystem::moveNoReplace(libraryPath, keptAt))
            return {Locked{libraryPath}, {}, 0};
        try {
            return {Recovered{readBackup(), keptAt, FileSystem::modificationDate(backupPath)}, {}, 0};
        } catch (const std::bad_alloc&) {
            return {Locked{keptAt}, {}, 0}; // no library this run, and none written in its place
        }
    }

    std::optional<LibrarySnapshot> backup;
    try {
        backup = readBackup();
    } catch (const std::bad_alloc&) {
        return {Locked{backupPath}, {}, 0};
    }
    if (!backup || backup->bookmarks.isEmpty())
        return {Empty{}, {}, 0};
    return {Recovered{std::move(*backup), backupPath, FileSystem::modificationDate(backupPath)}, {}, 0};
}

void Persistence::rotateBackup(const std::function<std::optional<QByteArray>()>& libraryBytes,
                               qsizetype loadedCount, const std::function<bool(const QByteArray&)>& holdsLibrary)
{
    try {
        rotateBackupOrThrow(libraryBytes, loadedCount, holdsLibrary);
    } catch (const std::bad_alloc&) {
        // Out of memory for the comparison or the copy: the backup is left as it is.
    }
}

void Persistence::rotateBackupOrThrow(const std::function<std::optional<QByteArray>()>& libraryBytes,
                                      qsizetype loadedCount,
                                      const std::function<bool(const QByteArray&)>& holdsLibrary)
{
    const QString backupPath = backupFilePath();
    if (std::optional<QByteArray> backupBytes = readLibraryBytes(backupPath)) {
        // Most starts after a session without changes find the backup already holding the library
        // as read: nothing to read again, nothing to write.
        if (holdsLibrary(*backupBytes))
            return;
        // A backup more than twice the size of the library just loaded is kept, if it is readable:
        // the library may have lost most of its bookmarks since. Counting first spares the full
        // decode whenever the backup is replaced anyway; a scan counts without holding a parse of
        // the whole backup beside the running library.
        std::optional<qsizetype> count = LibraryFile::scannedBookmarkCount(*backupBytes);
        if (!count)
            count = LibraryFile::bookmarkCount(*backupBytes);
        if (count && 2 * loadedCount < *count && LibraryFile::decode(*backupBytes))
            return;
    }
    if (const std::optional<QByteArray> bytes = libraryBytes())
        FileSystem::writeAtomically(backupPath, *bytes);
}

QFuture<Persistence::SaveResult> Persistence::save(LibrarySnapshot snapshot)
{
    return m_worker.run([this, snapshot = std::move(snapshot)] {
        runHeldRotation();
        SaveResult result;
        result.written = saveNow(snapshot, &result.reason);
        return result;
    });
}

bool Persistence::saveNow(const LibrarySnapshot& snapshot, QString* reason)
{
    if (m_savingBlocked) {
        if (reason)
            *reason = QStringLiteral("Saving is off for this session.");
        return false;
    }
    const QByteArray bytes = LibraryFile::encode(snapshot);
    FileSystem::createPrivateFolder(m_directory);
    return FileSystem::writeAtomically(libraryFilePath(), bytes, reason);
}
