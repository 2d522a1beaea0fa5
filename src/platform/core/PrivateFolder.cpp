/*
 * Makes, checks and cleans up folders for private copies, using file modes, ownership and flock().
 * create() locks a file inside the new folder and hands path and descriptor to the object; the
 * destructor deletes the folder, then lets the lock go. removeLeftovers() relies on the kernel
 * dropping that lock when its process dies. isPrivate() is the common test behind runtimeFolder()
 * and makePrivate(). The checks use lstat(), so a symbolic link is judged itself, not its target.
 */
#include "platform/core/PrivateFolder.h"

#include "platform/core/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char lockName[] = ".lock";
// Covers the moment in create() between mkdir() and flock(), when a new folder has no lock yet.
// One changed 59 seconds ago is passed over, one changed 60 seconds ago may go.
constexpr time_t leftoverAge = 60; // seconds

// Closes a descriptor on every path out of a scope.
struct Descriptor {
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Also fills `info`, from which the caller goes on to read the modification time.
bool isOwnFolder(const QByteArray& path, struct stat& info)
{
    return ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid();
}

} // namespace

std::unique_ptr<PrivateFolder> PrivateFolder::create(const QString& base, const QString& prefix)
{
    const QString path = base + u'/' + prefix + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QByteArray encoded = QFile::encodeName(path);
    if (::mkdir(encoded.constData(), 0700) != 0)
        return nullptr;
    // mkdir honours the umask, which may only take bits away; make the mode exact anyway.
    if (::chmod(encoded.constData(), 0700) != 0) {
        ::rmdir(encoded.constData());
        return nullptr;
    }
    const QByteArray lockPath = QFile::encodeName(path + u'/' + QLatin1String(lockName));
    // O_CLOEXEC keeps a program started later from inheriting the descriptor, which would hold the
    // lock after this process has ended.
    const int lock = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lock < 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0) {
        if (lock >= 0)
            ::close(lock);
        // The lock file may exist by now, so rmdir() would no longer do.
        QDir(path).removeRecursively();
        return nullptr;
    }
    return std::unique_ptr<PrivateFolder>(new PrivateFolder(path, lock));
}

PrivateFolder::~PrivateFolder()
{
    // Delete first, unlock second: with the lock gone earlier, another run could take the folder
    // for a leftover while it is still being removed.
    QDir(m_path).removeRecursively(); // a failure leaves a leftover for a later run to remove
    ::close(m_lock);
}

QString PrivateFolder::defaultBase()
{
    return runtimeFolder().value_or(QDir::tempPath());
}

std::optional<QString> PrivateFolder::runtimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty() || !QDir::isAbsolutePath(runtime) || !isPrivate(runtime))
        return std::nullopt;
    return QDir::cleanPath(runtime);
}

bool PrivateFolder::isPrivate(const QString& path, QString* problem)
{
    const auto fail = [&](const QString& why) {
        if (problem)
            *problem = why;
        return false;
    };
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return fail(QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    if (S_ISLNK(info.st_mode))
        return fail(QStringLiteral("%1 is a symbolic link.").arg(path));
    if (!S_ISDIR(info.st_mode))
        return fail(QStringLiteral("%1 is not a folder.").arg(path));
    if (info.st_uid != ::geteuid())
        return fail(QStringLiteral("%1 belongs to another user.").arg(path));
    // The mask includes the setuid, setgid and sticky bits, so 02700 is refused as well as 0755.
    // The message pads the octal number to four digits: 755 becomes 0755.
    if ((info.st_mode & 07777) != 0700)
        return fail(QStringLiteral("%1 may be entered by other users (its mode is %2, not 0700).")
                        .arg(path, QString::number(info.st_mode & 07777, 8).rightJustified(4, u'0')));
    return true;
}

bool PrivateFolder::makePrivate(const QString& path, QString* problem)
{
    const QByteArray encoded = QFile::encodeName(path);
    if (::mkdir(encoded.constData(), 0700) == 0) {
        // Ours and new; mkdir honours the umask, which may only take bits away.
        ::chmod(encoded.constData(), 0700);
    } else if (errno != EEXIST) {
        if (problem)
            *problem = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // Judges the result in both cases: a folder that was already there passes only if it is
    // private, and a new one whose mode could not be set right is caught.
    return isPrivate(path, problem);
}

void PrivateFolder::removeLeftovers(const QString& base, const QString& prefix)
{
    const QStringList names =
        QDir(base).entryList({prefix + u'*'}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    const time_t now = ::time(nullptr);
    for (const QString& name : names) {
        const QString path = base + u'/' + name;
        struct stat info {};
        // QDir::Dirs also lists links to folders; isOwnFolder() turns those down.
        if (!isOwnFolder(QFile::encodeName(path), info) || now - info.st_mtime < leftoverAge)
            continue;
        Descriptor lock;
        lock.fd = ::open(QFile::encodeName(path + u'/' + QLatin1String(lockName)).constData(),
                         O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        // A lock file that cannot be opened does not stop the removal, since a run may have ended
        // before making it. A lock taken here is held until the end of this round, after the
        // removal.
        if (lock.fd >= 0 && ::flock(lock.fd, LOCK_EX | LOCK_NB) != 0)
            continue; // a reader is still at work in it
        QDir(path).removeRecursively();
    }
}

bool PrivateFolder::copyIn(const QString& source, const QString& name) const
{
    Descriptor in;
    in.fd = FileSystem::openRegularFile(source); // a pipe named like a database never blocks
    if (in.fd < 0)
        return false;
    Descriptor out;
    out.fd = ::open(QFile::encodeName(file(name)).constData(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // From here on a failure leaves the new file in the folder, perhaps half written, so the
    // caller must not use it after a false answer.
    if (out.fd < 0 || ::fchmod(out.fd, 0600) != 0)
        return false;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t read = ::read(in.fd, buffer, sizeof buffer);
        if (read == 0)
            return true;
        if (read < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // write() may take fewer bytes than offered: if 40000 of 65536 go out, the next call
        // starts at byte 40000 with 25536 left. An interrupted call is repeated from the same
        // place.
        for (ssize_t written = 0; written < read;) {
            const ssize_t n = ::write(out.fd, buffer + written, static_cast<size_t>(read - written));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            written += n;
        }
    }
}
