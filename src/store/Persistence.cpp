#include "store/Persistence.h"

#include "models/Dates.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Paths.h"
#include "store/LibraryFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <new>
#include <sys/stat.h>
#include <utility>

Persistence::Persistence(QString directory, std::shared_ptr<Clock> clock)
    : Persistence(std::move(directory), std::move(clock), Setup())
{
}

Persistence::Persistence(QString directory, std::shared_ptr<Clock> clock, Setup setup)
    : m_directory(std::move(directory)), m_clock(std::move(clock)), m_setup(std::move(setup))
{
    if (!m_setup.readFile)
        m_setup.readFile = &FileSystem::readFile;
    if (!m_setup.encode)
        m_setup.encode = &LibraryFile::encode;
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
        ReadOutcome outcome = read(rotation == Rotation::afterLoad);
        if (std::holds_alternative<Loaded>(outcome.result)) {
            // Held or queued before this call returns: either way it runs ahead of any save the
            // caller makes next. Queued now, it keeps the bytes just read instead of reading them again.
            if (rotation == Rotation::afterLoad) {
                m_worker.post([this, bytes = std::move(outcome.bytes), count = outcome.bookmarkCount] {
                    rotateBackup([&bytes] { return std::optional<QByteArray>(bytes); }, count,
                                 [&bytes](const QByteArray& backup) { return backup == bytes; });
                });
            } else {
                m_heldRotation = HeldRotation{outcome.size, outcome.hash, outcome.bookmarkCount};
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
        [held](const QByteArray& backup) {
            return backup.size() == held.size && qHash(backup) == held.hash;
        });
}

Persistence::LoadResult Persistence::loadNow()
{
    ReadOutcome outcome = read();
    if (std::holds_alternative<Loaded>(outcome.result))
        rotateBackup([&outcome] { return std::optional<QByteArray>(outcome.bytes); }, outcome.bookmarkCount,
                     [&outcome](const QByteArray& backup) { return backup == outcome.bytes; });
    return outcome.result;
}

FileSystem::ReadResult Persistence::readLibraryFile(const QString& path) const
{
    return m_setup.readFile(path, largestLibraryFile);
}

std::optional<QByteArray> Persistence::readLibraryBytes(const QString& path) const
{
    FileSystem::ReadResult read = readLibraryFile(path);
    if (!read.ok())
        return std::nullopt;
    return std::move(read.bytes);
}

namespace {

// Why a load or save found too little memory; the disk says nothing of it.
const QString outOfMemoryOnRead = QStringLiteral("Not enough memory");

// A failed read that is a verdict on the file itself: it is too large to be a library. Any other
// failure (the disk, a network home, the descriptors or memory at hand, permissions) belongs to the
// moment and says nothing of what the file holds.
bool isVerdict(int error)
{
    return error == EFBIG;
}

// Nothing is there to read (a dangling link is something: what it leads to may come back).
bool isMissing(const QString& path, int error)
{
    return (error == ENOENT || error == ENOTDIR) && !FileSystem::exists(path);
}

// Which file is at the path: any write replaces it (a new inode, new times). Empty when none is.
QByteArray fileIdentity(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return QByteArray::number(quint64(info.st_dev)) + ' ' + QByteArray::number(quint64(info.st_ino)) + ' ' +
           QByteArray::number(qint64(info.st_size)) + ' ' + QByteArray::number(qint64(info.st_mtim.tv_sec)) +
           '.' + QByteArray::number(qint64(info.st_mtim.tv_nsec)) + ' ' +
           QByteArray::number(qint64(info.st_ctim.tv_sec)) + '.' +
           QByteArray::number(qint64(info.st_ctim.tv_nsec));
}

} // namespace

bool Persistence::mayWrite(QString* reason)
{
    if (!m_setup.lock)
        return true;
    if (!m_changedElsewhere) {
        switch (m_setup.lock->forWriting()) {
        case LibraryLock::Writing::held:
        case LibraryLock::Writing::unavailable: // the folder cannot be written: the write says why
            return true;
        case LibraryLock::Writing::refused:
            if (reason)
                *reason = anotherCopyReason;
            return false;
        case LibraryLock::Writing::taken:
            // Taken only now: while this process did not hold it, another may have written the
            // library, and writing this one's library would undo that.
            if (!m_knownFile || *m_knownFile == fileIdentity(libraryFilePath()))
                return true;
            m_setup.lock->releaseFile();
            m_changedElsewhere = true;
            break;
        }
    }
    if (reason)
        *reason = changedElsewhereReason;
    return false;
}

void Persistence::tidyFolder()
{
    if (!mayWrite())
        return;
    // Libraries written before files were kept private lay open to every user of the computer. Only
    // our own folder is closed, and in it only files Tidewell names itself.
    if (m_setup.ownsFolder)
        FileSystem::tightenPrivateFolder(m_directory,
                                         {libraryFileName, backupFileName, QStringLiteral("library-*.json")});
    FileSystem::removeStaleWrites(m_directory, {libraryFileName, backupFileName});
}

Persistence::ReadOutcome Persistence::read(bool keepBytes)
{
    const QString libraryPath = libraryFilePath();
    const QString backupPath = backupFilePath();
    tidyFolder();
    // Taken before the file is read: a file replaced in between is one this process has not read.
    m_knownFile = fileIdentity(libraryPath);

    // Nothing is saved over a library that was not read.
    const auto locked = [this](const QString& path, const QString& reason) -> ReadOutcome {
        m_savingBlocked = true;
        return {Locked{path, reason}, {}, 0, 0, 0};
    };
    // The backup's snapshot, none when it is missing or unusable; the error of a read that failed
    // for a reason of the moment is left in `error`, and whether there was a backup in `present`.
    const auto readBackup = [&](int& error, bool& present) -> std::optional<LibrarySnapshot> {
        const FileSystem::ReadResult read = readLibraryFile(backupPath);
        present = read.ok() || !isMissing(backupPath, read.error);
        if (read.ok())
            return LibraryFile::decode(read.bytes);
        if (!isMissing(backupPath, read.error) && !isVerdict(read.error) &&
            !FileSystem::isNotRegularFile(read.error))
            error = read.error;
        return std::nullopt;
    };

    FileSystem::ReadResult read;
    std::optional<LibrarySnapshot> snapshot;
    qsizetype size = 0;
    size_t hash = 0;
    try {
        read = readLibraryFile(libraryPath);
        if (read.ok()) {
            size = read.bytes.size();
            hash = qHash(read.bytes);
            snapshot =
                keepBytes ? LibraryFile::decode(read.bytes) : LibraryFile::decode(std::move(read.bytes));
        }
    } catch (const std::bad_alloc&) {
        // More than the memory at hand holds says nothing of the file: it stays where it is, and
        // nothing is written over it this run.
        return locked(libraryPath, outOfMemoryOnRead);
    }

    if (!isMissing(libraryPath, read.error)) {
        if (snapshot) {
            bool blocked = false;
            if (snapshot->version >= 2 &&
                (!mayWrite() || !FileSystem::copyNoReplace(libraryPath, stampedPath(newerVersionPrefix)))) {
                blocked = true;
                m_savingBlocked = true;
            }
            const qsizetype count = snapshot->bookmarks.size();
            return {Loaded{std::move(*snapshot), blocked}, std::move(read.bytes), size, hash, count};
        }
        // A pipe, a device or a folder in the library's place is not ours to move: unreadable, and
        // never saved over.
        if (FileSystem::isNotRegularFile(read.error))
            return locked(libraryPath, {});
        // Unread for a reason of the moment: tried again at the next start, as it is.
        if (!read.ok() && !isVerdict(read.error))
            return locked(libraryPath, FileSystem::errorText(read.error));

        // Unusable (it does not decode, or no library is that large): never overwrite it; move it
        // aside or refuse to save over it.
        const QString keptAt = stampedPath(unreadablePrefix);
        if (!mayWrite() || !FileSystem::moveNoReplace(libraryPath, keptAt))
            return locked(libraryPath, {});
        m_knownFile = fileIdentity(libraryPath); // none now
        int backupError = 0;
        bool backupPresent = false;
        std::optional<LibrarySnapshot> backup;
        try {
            backup = readBackup(backupError, backupPresent);
        } catch (const std::bad_alloc&) {
            return locked(keptAt, outOfMemoryOnRead); // no library this run, and none written in its place
        }
        // A backup unread just now is offered at the next start; starting empty would hide it.
        if (backupError != 0)
            return locked(backupPath, FileSystem::errorText(backupError));
        const bool backupUnreadable = backupPresent && !backup;
        return {
            Recovered{std::move(backup), keptAt, FileSystem::modificationDate(backupPath), backupUnreadable},
            {},
            0};
    }

    int backupError = 0;
    bool backupPresent = false;
    std::optional<LibrarySnapshot> backup;
    try {
        backup = readBackup(backupError, backupPresent);
    } catch (const std::bad_alloc&) {
        return locked(backupPath, outOfMemoryOnRead);
    }
    if (backupError != 0)
        return locked(backupPath, FileSystem::errorText(backupError));
    if (!backup || backup->bookmarks.isEmpty())
        return {Empty{}, {}, 0};
    return {Recovered{std::move(*backup), backupPath, FileSystem::modificationDate(backupPath)}, {}, 0};
}

void Persistence::rotateBackup(const std::function<std::optional<QByteArray>()>& libraryBytes,
                               qsizetype loadedCount,
                               const std::function<bool(const QByteArray&)>& holdsLibrary)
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
    // A backup that is there but cannot be read may still hold what a person could mend by hand
    // (one a start found unreadable beside an unreadable library, most of all): it is set aside,
    // never written over.
    bool setAside = false;
    {
        const FileSystem::ReadResult backup = readLibraryFile(backupPath);
        // A backup that cannot be read just now (or is no file) may hold more than the library: kept.
        if (!backup.ok() && !isMissing(backupPath, backup.error) && !isVerdict(backup.error))
            return;
        setAside = isVerdict(backup.error);
        if (backup.ok()) {
            const QByteArray& backupBytes = backup.bytes;
            // Most starts after a session without changes find the backup already holding the
            // library as read: nothing to read again, nothing to write.
            if (holdsLibrary(backupBytes))
                return;
            // A backup more than twice the size of the library just loaded is kept, if it is
            // readable: the library may have lost most of its bookmarks since. Counting first spares
            // the full decode whenever the backup is replaced anyway; a scan counts without holding
            // a parse of the whole backup beside the running library.
            std::optional<qsizetype> count = LibraryFile::scannedBookmarkCount(backupBytes);
            if (!count)
                count = LibraryFile::bookmarkCount(backupBytes);
            if (!count) {
                setAside = !backupBytes.isEmpty(); // no library at all
            } else if (2 * loadedCount < *count) {
                if (LibraryFile::decode(backupBytes))
                    return;
                setAside = true;
            }
        }
    } // the backup's bytes are let go before the library's are asked for
    const std::optional<QByteArray> bytes = libraryBytes();
    if (!bytes || !mayWrite())
        return;
    if (setAside && !FileSystem::moveNoReplace(backupPath, stampedPath(unreadableBackupPrefix)))
        return;
    FileSystem::writeAtomically(backupPath, *bytes);
}

QFuture<Persistence::SaveResult> Persistence::save(LibrarySnapshot snapshot)
{
    return m_worker.run([this, snapshot = std::move(snapshot)] {
        SaveResult result;
        // Refused, it is asked only once: the backup waits too.
        if (!m_savingBlocked && !mayWrite(&result.reason))
            return result;
        runHeldRotation();
        result.written = saveNow(snapshot, &result.reason);
        return result;
    });
}

bool Persistence::saveNow(const LibrarySnapshot& snapshot, QString* reason)
{
    if (m_savingBlocked) {
        if (reason)
            *reason = savingOffReason;
        return false;
    }
    if (!mayWrite(reason))
        return false;
    QByteArray bytes;
    try {
        bytes = m_setup.encode(snapshot);
    } catch (const std::bad_alloc&) {
        if (reason)
            *reason = outOfMemoryOnWrite;
        return false;
    }
    // A folder that cannot be made is the reason, not the file that then cannot be written in it.
    if (!FileSystem::createPrivateFolder(m_directory, reason))
        return false;
    if (!FileSystem::writeAtomically(libraryFilePath(), bytes, reason))
        return false;
    m_knownFile = fileIdentity(libraryFilePath());
    return true;
}

QStringList Persistence::unsavedFolders() const
{
    return m_setup.unsavedFolders.isEmpty() ? QStringList{m_directory} : m_setup.unsavedFolders;
}

QFuture<Persistence::KeepResult> Persistence::keepUnsaved(LibrarySnapshot snapshot)
{
    return m_worker.run([this, snapshot = std::move(snapshot)] {
        KeepResult result;
        QByteArray bytes;
        try {
            bytes = m_setup.encode(snapshot);
        } catch (const std::bad_alloc&) {
            result.reason = outOfMemoryOnWrite;
            return result;
        }
        const QString stamp = Dates::fileStamp(m_clock->now());
        for (const QString& folder : unsavedFolders()) {
            if (!FileSystem::createPrivateFolder(folder, &result.reason))
                continue;
            // Never over another file: a second one within the same second takes the next number.
            for (int number = 1; number <= 9; ++number) {
                const QString path = folder + u'/' + unsavedPrefix + u'-' + stamp +
                                     (number > 1 ? u'-' + QString::number(number) : QString()) +
                                     QStringLiteral(".json");
                if (FileSystem::exists(path)) {
                    result.reason = FileSystem::errorText(EEXIST);
                    continue;
                }
                if (FileSystem::writeAtomically(path, bytes, &result.reason)) {
                    result.path = path;
                    result.reason.clear();
                    return result;
                }
                break; // not this folder: the next one
            }
        }
        return result;
    });
}

QFuture<QStringList> Persistence::unsavedLibraries()
{
    return m_worker.run([this] {
        QList<std::pair<QString, QString>> found; // stamp, path
        for (const QString& folder : unsavedFolders()) {
            const QStringList names = QDir(folder).entryList({unsavedPrefix + QStringLiteral("-*.json")},
                                                             QDir::Files | QDir::Hidden);
            for (const QString& name : names) {
                const QString path = folder + u'/' + name;
                if (const QString stamp = unsavedStamp(path); !stamp.isEmpty())
                    found.append({stamp, path});
            }
        }
        std::sort(found.begin(), found.end());
        QStringList paths;
        for (const auto& [stamp, path] : std::as_const(found))
            paths.append(path);
        return paths;
    });
}

QString Persistence::unsavedStamp(const QString& path)
{
    static const QRegularExpression name(
        QStringLiteral("^") + unsavedPrefix +
        QStringLiteral("-(\\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\d(?:-[2-9])?)\\.json$"));
    const QRegularExpressionMatch match = name.match(QFileInfo(path).fileName());
    return match.hasMatch() ? match.captured(1) : QString();
}
