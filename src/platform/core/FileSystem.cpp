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
