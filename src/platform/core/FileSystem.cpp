#include "platform/core/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <limits>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

namespace FileSystem {

bool exists(const QString& path)
{
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

std::optional<QByteArray> readAll(const QString& path)
{
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 size = file.size();
    if (size <= 0 || size > std::numeric_limits<qsizetype>::max() - readPadding) {
        QByteArray bytes = file.readAll(); // a pipe or a file of unknown size
        if (file.error() != QFileDevice::NoError)
            return std::nullopt;
        return bytes;
    }
    // Spare bytes after the end let a parser that reads in wide blocks use the buffer as it is.
    QByteArray bytes;
    bytes.reserve(size + readPadding);
    bytes.resize(size);
    qint64 done = 0;
    while (done < size) {
        const qint64 n = file.read(bytes.data() + done, size - done);
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break; // the file shrank while being read
        done += n;
    }
    bytes.resize(done);
    QByteArray rest = file.readAll(); // it grew while being read
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    bytes.append(rest);
    return bytes;
}

namespace {

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Makes a renamed or new entry of the folder durable.
bool syncFolder(const QString& folder, QString* error)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return true; // nothing to sync through; the file itself is on disk
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL; // some file systems cannot sync a folder
    if (!synced && error)
        *error = systemError(errno);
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
        return fail(systemError(errno));
    if (file.write(bytes) != bytes.size())
        return fail(file.errorString());
    if (!file.flush())
        return fail(file.errorString());
    if (::fsync(file.handle()) != 0)
        return fail(systemError(errno));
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

bool createFolder(const QString& path)
{
    return QDir().mkpath(path);
}

bool createPrivateFolder(const QString& path)
{
    const QString clean = QDir::cleanPath(path);
    const QByteArray encoded = QFile::encodeName(clean);
    struct stat info {};
    if (::lstat(encoded.constData(), &info) == 0)
        return S_ISDIR(info.st_mode);
    const QString parent = QFileInfo(clean).absolutePath();
    if (parent != clean && !QDir().mkpath(parent))
        return false;
    if (::mkdir(encoded.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    // mkdir honours the umask, which may only take bits away; make the mode exact anyway.
    ::chmod(encoded.constData(), 0700);
    return ::lstat(encoded.constData(), &info) == 0 && S_ISDIR(info.st_mode);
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
    if ((info.st_mode & 07777) == 0700)
        return; // nobody else can reach the files in it; ours are written private anyway
    ::chmod(encoded.constData(), 0700);
    const QStringList names =
        QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QString entry = path + u'/' + name;
        const QByteArray entryName = QFile::encodeName(entry);
        if (::lstat(entryName.constData(), &info) != 0 || info.st_uid != ::getuid())
            continue;
        if (S_ISDIR(info.st_mode) && nameFilters.isEmpty())
            tightenPrivateFolder(entry, nameFilters);
        else if (S_ISREG(info.st_mode) && (info.st_mode & 07777) != 0600
                 && (nameFilters.isEmpty() || QDir::match(nameFilters, name)))
            ::chmod(entryName.constData(), 0600);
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
