#include "platform/core/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <limits>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <fcntl.h>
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
    else if (const int flags = ::fcntl(fd, F_GETFL); flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        error = errno;
    if (error != 0) {
        ::close(fd);
        return -error;
    }
    return fd;
}

ReadResult readFile(const QString& path)
{
    ReadResult result;
    const int fd = openRegularFile(path);
    if (fd < 0) {
        result.error = -fd;
        return result;
    }
    struct stat info {};
    const qint64 size = ::fstat(fd, &info) == 0 ? info.st_size : 0;
    if (size > std::numeric_limits<qsizetype>::max() - readPadding - 1) {
        ::close(fd);
        result.error = EFBIG;
        return result;
    }
    // Spare bytes after the end let a parser that reads in wide blocks use the buffer as it is.
    QByteArray& bytes = result.bytes;
    bytes.reserve(size + readPadding);
    bytes.resize(size);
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
            ::close(fd);
            result.bytes.clear();
            return result;
        }
        if (n == 0)
            break;
        if (!within)
            bytes.append(more, n);
        done += n;
    }
    ::close(fd);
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

bool writeAtomically(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile file(path);
    const auto fail = [&file, error] {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail();
    if (file.write(bytes) != bytes.size())
        return fail();
    if (!file.flush() || ::fsync(file.handle()) != 0)
        return fail();
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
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
    return QFile::copy(from, to);
}

bool createFolder(const QString& path, QString* error)
{
    if (QDir().mkpath(path))
        return true;
    if (error) {
        // Qt gives no reason; the standard library names the one the system gave.
        std::error_code code;
        std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(path).toStdString()), code);
        *error = code ? QString::fromLocal8Bit(code.message()) : QStringLiteral("The folder could not be created.");
    }
    return false;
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
