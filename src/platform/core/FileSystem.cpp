#include "platform/core/FileSystem.h"

#include "platform/core/LargePages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace FileSystem {

bool exists(const QString& path)
{
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

int openRegularFile(const QString& path)
{
    // Without O_NONBLOCK, opening a named pipe waits for a writer that may never come.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return -errno;
    struct stat info {};
    int error = 0;
    if (::fstat(fd, &info) != 0)
        error = errno;
    else if (S_ISDIR(info.st_mode))
        error = EISDIR;
    else if (!S_ISREG(info.st_mode))
        error = notRegularFile;
    else if (const int flags = ::fcntl(fd, F_GETFL);
             flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        error = errno;
    if (error != 0) {
        ::close(fd);
        return -error;
    }
    return fd;
}

ReadResult readFile(const QString& path, qint64 largest)
{
    ReadResult result;
    const int fd = openRegularFile(path);
    if (fd < 0) {
        result.error = -fd;
        return result;
    }
    // Closed on every way out, also when no buffer can be had (std::bad_alloc goes to the caller).
    const struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    const qint64 size = ::fstat(fd, &info) == 0 ? info.st_size : 0;
    if (size > largest || size > std::numeric_limits<qsizetype>::max() - readPadding - 1) {
        result.error = EFBIG;
        return result;
    }
    // Spare bytes after the end let a parser that reads in wide blocks use the buffer as it is.
    QByteArray& bytes = result.bytes;
    bytes.reserve(size + readPadding);
    bytes.resize(size);
    LargePages::prefer(bytes.data(), static_cast<size_t>(bytes.capacity()));
    qint64 done = 0;
    char more[65536];
    for (;;) {
        // Into the buffer while the file is as long as it was; past that, it grew while being read.
        const bool within = done < bytes.size();
        char* target = within ? bytes.data() + done : more;
        const size_t room = within ? static_cast<size_t>(bytes.size() - done) : sizeof more;
        const ssize_t n = ::read(fd, target, room);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            result.error = errno;
            result.bytes.clear();
            return result;
        }
        if (n == 0)
            break;
        if (!within)
            bytes.append(more, n);
        done += n;
        if (done > largest) { // it grew past the limit while being read
            result.bytes.clear();
            result.error = EFBIG;
            return result;
        }
    }
    bytes.resize(done); // it shrank while being read
    return result;
}

std::optional<QByteArray> readAll(const QString& path)
{
    ReadResult read = readFile(path);
    if (!read.ok())
        return std::nullopt;
    return std::move(read.bytes);
}

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

namespace {

// Makes a renamed or new entry of the folder durable.
bool syncFolder(const QString& folder, QString* error)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return true; // nothing to sync through; the file itself is on disk
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL; // some file systems cannot sync a folder
    if (!synced && error)
        *error = errorText(errno);
    ::close(fd);
    return synced;
}

} // namespace

bool writeAtomically(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile file(path);
    const auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        file.cancelWriting();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    if (::fchmod(file.handle(), 0600) != 0)
        return fail(errorText(errno));
    if (file.write(bytes) != bytes.size())
        return fail(file.errorString());
    if (!file.flush())
        return fail(file.errorString());
    if (::fsync(file.handle()) != 0)
        return fail(errorText(errno));
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return syncFolder(QFileInfo(path).absolutePath(), error);
}

bool moveNoReplace(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without no-replace renames: a hard link refuses an existing target too.
    if (::link(source.constData(), target.constData()) != 0)
        return false;
    return ::unlink(source.constData()) == 0;
}

bool copyNoReplace(const QString& from, const QString& to)
{
    if (exists(to))
        return false;
    if (!QFile::copy(from, to))
        return false;
    return QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

namespace {

// Makes every missing folder of the path, top down, each 0700; those that exist are left as they
// are. 0, or the errno of the first folder that could not be made.
int makeFolders(const QString& path)
{
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList missing;
    QString current = clean;
    struct stat info {};
    while (::stat(QFile::encodeName(current).constData(), &info) != 0) {
        const int error = errno;
        // Anything but a missing entry (no permission to look, a file on the way) is the reason; so
        // is a link that leads nowhere, whose target mkdir would not make.
        if (error != ENOENT || ::lstat(QFile::encodeName(current).constData(), &info) == 0)
            return error;
        missing.prepend(current);
        const QString parent = QFileInfo(current).path();
        if (parent == current)
            return ENOENT;
        current = parent;
    }
    if (!S_ISDIR(info.st_mode))
        return ENOTDIR;
    for (const QString& folder : std::as_const(missing)) {
        const QByteArray encoded = QFile::encodeName(folder);
        if (::mkdir(encoded.constData(), 0700) != 0) {
            const int error = errno;
            if (error == EEXIST && ::stat(encoded.constData(), &info) == 0 && S_ISDIR(info.st_mode))
                continue; // made meanwhile by someone else: theirs, left as it is
            return error;
        }
        // mkdir honours the umask, which may only take bits away; make the mode exact anyway.
        ::chmod(encoded.constData(), 0700);
    }
    return 0;
}

} // namespace

bool createFolder(const QString& path, QString* error)
{
    const int failure = makeFolders(path);
    if (failure != 0 && error)
        *error = errorText(failure);
    return failure == 0;
}

bool removeFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!QFileInfo(path).isSymLink() && !file.exists())
        return true;
    if (file.remove())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

bool createPrivateFolder(const QString& path, QString* error)
{
    return createFolder(path, error);
}

void tightenPrivateFolder(const QString& path, const QStringList& nameFilters)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(encoded.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return;
    // A shared folder (the sticky bit of /tmp) or the home folder itself is not ours to close.
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if ((info.st_mode & S_ISVTX) || clean == QDir::cleanPath(QDir::homePath()) || clean == QDir::rootPath())
        return;
    if ((info.st_mode & 077) == 0)
        return; // nobody else can reach the files in it; ours are written private anyway
    // Only the bits of others go: what the owner took from themselves stays taken.
    ::chmod(encoded.constData(), info.st_mode & 07700);
    const QStringList names =
        QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QString entry = path + u'/' + name;
        const QByteArray entryName = QFile::encodeName(entry);
        if (::lstat(entryName.constData(), &info) != 0 || info.st_uid != ::getuid())
            continue;
        if (S_ISDIR(info.st_mode) && nameFilters.isEmpty())
            tightenPrivateFolder(entry, nameFilters);
        else if (S_ISREG(info.st_mode) && (info.st_mode & 077) != 0 &&
                 (nameFilters.isEmpty() || QDir::match(nameFilters, name)))
            ::chmod(entryName.constData(), info.st_mode & 07700);
    }
}

void removeStaleWrites(const QString& folder, const QStringList& fileNames)
{
    constexpr time_t staleAfter = 60; // seconds: far longer than any write takes
    const time_t now = ::time(nullptr);
    for (const QString& fileName : fileNames) {
        const QStringList names = QDir(folder).entryList({fileName + QStringLiteral(".??????")},
                                                         QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& name : names) {
            const QStringView suffix = QStringView(name).right(6);
            if (!std::all_of(suffix.begin(), suffix.end(),
                             [](QChar c) { return c.isLetterOrNumber() && c.unicode() < 128; }))
                continue;
            const QByteArray entry = QFile::encodeName(folder + u'/' + name);
            struct stat info {};
            if (::lstat(entry.constData(), &info) != 0 || !S_ISREG(info.st_mode) ||
                info.st_uid != ::getuid() || now - info.st_mtime < staleAfter)
                continue;
            ::unlink(entry.constData());
        }
    }
}

std::optional<QDateTime> modificationDate(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    const QDateTime date = info.lastModified().toUTC();
    if (!date.isValid())
        return std::nullopt;
    return date;
}

} // namespace FileSystem
