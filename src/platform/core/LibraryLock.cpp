#include "platform/core/LibraryLock.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QList>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

constexpr unsigned long retryMs = 20;

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Where nobody may make the lock file (the folder's permissions, read-only media), the folder's own
// lock stands for it; any other failure to open it is a problem of its own.
bool cannotBeMadeHere(int error)
{
    return error == EACCES || error == EROFS;
}

} // namespace

LibraryLock::LibraryLock(QString libraryFolder) : m_folder(std::move(libraryFolder)) {}

LibraryLock::~LibraryLock()
{
    if (m_keep)
        return;
    if (m_file >= 0)
        ::close(m_file);
    if (m_folderFd >= 0)
        ::close(m_folderFd);
}

QString LibraryLock::filePath() const
{
    return m_folder + u'/' + fileName;
}

void LibraryLock::setRecord(QByteArray record)
{
    const std::lock_guard guard(m_mutex);
    m_record = std::move(record);
}

LibraryLock::Take LibraryLock::takeFile(QString* problem, int* openError)
{
    if (m_file < 0)
        m_file = ::open(QFile::encodeName(filePath()).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC,
                        0600);
    if (m_file < 0) {
        if (openError)
            *openError = errno;
        if (problem)
            *problem = QStringLiteral("The lock %1 cannot be opened: %2").arg(filePath(), systemError());
        return Take::failed;
    }
    if (::flock(m_file, LOCK_EX | LOCK_NB) == 0) {
        m_holdsFile = true;
        record();
        return Take::taken;
    }
    if (errno == EWOULDBLOCK || errno == EINTR)
        return Take::held;
    if (problem)
        *problem = QStringLiteral("The lock %1 cannot be taken: %2").arg(filePath(), systemError());
    return Take::failed;
}

LibraryLock::Claim LibraryLock::tryClaim(QString* problem)
{
    const std::lock_guard guard(m_mutex);
    if (m_folderFd < 0)
        m_folderFd = ::open(QFile::encodeName(m_folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (!m_holdsFile) {
        QString why;
        int openError = 0;
        switch (takeFile(&why, &openError)) {
        case Take::taken:
            break;
        case Take::held:
            return Claim::held;
        case Take::failed:
            if (!cannotBeMadeHere(openError)) {
                if (problem)
                    *problem = why;
                return Claim::failed;
            }
            break; // the folder's lock stands for it, where it can be had
        }
    }
    if (m_folderFd >= 0 && !m_holdsFolder) {
        if (::flock(m_folderFd, LOCK_EX | LOCK_NB) == 0) {
            m_holdsFolder = true;
        } else if (errno == EWOULDBLOCK || errno == EINTR) {
            unlock(m_file, true);
            m_holdsFile = false;
            return Claim::held;
        }
        // Any other answer (NFS: EBADF or ENOLCK; EINVAL, EOPNOTSUPP elsewhere) means no lock on a
        // folder here: the lock file holds the library alone.
    }
    return Claim::taken;
}

bool LibraryLock::holdsFile() const
{
    const std::lock_guard guard(m_mutex);
    return m_holdsFile;
}

bool LibraryLock::holdsFolder() const
{
    const std::lock_guard guard(m_mutex);
    return m_holdsFolder;
}

void LibraryLock::release()
{
    const std::lock_guard guard(m_mutex);
    if (m_holdsFile)
        unlock(m_file, true);
    if (m_holdsFolder)
        unlock(m_folderFd, false);
    m_holdsFile = m_holdsFolder = false;
}

LibraryLock::Writing LibraryLock::forWriting(std::chrono::milliseconds patience)
{
    const std::lock_guard guard(m_mutex);
    if (m_holdsFile)
        return Writing::held;
    const QDeadlineTimer deadline(patience);
    for (;;) {
        switch (takeFile(nullptr, nullptr)) {
        case Take::taken:
            return Writing::taken;
        case Take::failed:
            return Writing::unavailable;
        case Take::held:
            break;
        }
        if (deadline.hasExpired())
            return Writing::refused;
        QThread::msleep(retryMs);
    }
}

void LibraryLock::releaseFile()
{
    const std::lock_guard guard(m_mutex);
    if (m_holdsFile)
        unlock(m_file, true);
    m_holdsFile = false;
}

void LibraryLock::keepUntilExit()
{
    const std::lock_guard guard(m_mutex);
    m_keep = true;
}

void LibraryLock::record()
{
    // Written or not (a start that cannot read it waits as for a holder still starting), it is only
    // a help to a later start.
    if (m_record.isEmpty() || ::ftruncate(m_file, 0) != 0)
        return;
    [[maybe_unused]] const ssize_t written =
        ::pwrite(m_file, m_record.constData(), size_t(m_record.size()), 0);
}

void LibraryLock::unlock(int fd, bool clearRecord)
{
    if (fd < 0)
        return;
    // The record goes first: once the lock is let go, the file is the next holder's.
    if (clearRecord && !m_record.isEmpty()) {
        [[maybe_unused]] const int cleared = ::ftruncate(fd, 0);
    }
    ::flock(fd, LOCK_UN);
}

std::optional<std::pair<qint64, QString>> LibraryLock::recordedHolder() const
{
    const std::lock_guard guard(m_mutex);
    if (m_file < 0)
        return std::nullopt;
    char buffer[4096];
    const ssize_t read = ::pread(m_file, buffer, sizeof buffer, 0);
    if (read <= 0)
        return std::nullopt;
    const QList<QByteArray> lines = QByteArray(buffer, read).split('\n');
    if (lines.size() < 3 || lines[1].isEmpty())
        return std::nullopt; // none yet, or a holder still writing it
    bool isNumber = false;
    const qint64 pid = lines[0].toLongLong(&isNumber);
    // Left by a process that has ended; the holder that took the lock since has not written yet.
    if (!isNumber || pid <= 0 || (::kill(pid_t(pid), 0) != 0 && errno == ESRCH))
        return std::nullopt;
    return std::pair(pid, QFile::decodeName(lines[1]));
}
