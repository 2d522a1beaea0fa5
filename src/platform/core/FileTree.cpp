/*
 * Answers questions about folders and files with std::filesystem and POSIX calls, reporting
 * failures through return values. Paths arrive as QString, are encoded to the system's bytes for
 * the call, and found paths are decoded on the way out. Opening and reading go through FileSystem,
 * which refuses whatever is no regular file. The calls share no state, so their order does not
 * matter.
 */
#include "platform/core/FileTree.h"

#include "platform/core/FileSystem.h"

#include <QFile>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

fs::path toPath(const QString& path)
{
    return fs::path(QFile::encodeName(path).toStdString());
}

QString fromPath(const fs::path& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

} // namespace

FileTree::Listing FileTree::list(const QString& folder, bool skipHidden) const
{
    Listing listing;
    std::error_code error;
    fs::directory_iterator it(toPath(folder), error);
    if (error) {
        // ok() tests for 0, so a failed listing has to carry a non-zero code; EIO fills in if the
        // error has no value.
        listing.error = error.value() != 0 ? error.value() : EIO;
        return listing;
    }
    for (const fs::directory_iterator end; it != end; it.increment(error)) {
        if (error)
            break; // what was listed so far stands
        const fs::directory_entry& item = *it;
        Entry entry;
        entry.name = fromPath(item.path().filename());
        if (skipHidden && entry.name.startsWith(u'.'))
            continue;
        entry.path = fromPath(item.path());
        std::error_code statusError;
        // Links are not followed here, so a link to a folder gives false. An unreadable status
        // leaves isDirectory empty, which is not the same as false.
        const fs::file_status own = item.symlink_status(statusError);
        if (!statusError && own.type() != fs::file_type::none && own.type() != fs::file_type::not_found)
            entry.isDirectory = own.type() == fs::file_type::directory;
        std::error_code sizeError;
        const auto size = fs::file_size(item.path(), sizeError); // follows links; fails for folders
        if (!sizeError)
            entry.size = static_cast<qint64>(size);
        listing.entries.append(std::move(entry));
    }
    return listing;
}

bool FileTree::exists(const QString& path) const
{
    std::error_code error;
    // Judges the path itself: a link whose target is gone still exists, while an unreadable status
    // counts as absent.
    return fs::exists(fs::symlink_status(toPath(path), error));
}

FileSystem::ReadResult FileTree::read(const QString& path) const
{
    return FileSystem::readFile(path); // regular files only: a pipe in a browser's folder never blocks
}

int FileTree::openError(const QString& path) const
{
    const int fd = FileSystem::openRegularFile(path);
    if (fd < 0)
        return -fd;
    ::close(fd);
    return 0;
}

bool FileTree::isOpenableFolder(const QString& path) const
{
    struct stat info {};
    const QByteArray name = QFile::encodeName(path);
    // Listing names needs R_OK and reaching the entries needs X_OK. stat() follows links, so a
    // link to a folder can pass.
    return ::stat(name.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           ::access(name.constData(), R_OK | X_OK) == 0;
}

std::optional<QByteArray> FileTree::readAll(const QString& path) const
{
    // Uses the virtual read(), so an override of it changes this result too.
    FileSystem::ReadResult result = read(path);
    if (!result.ok())
        return std::nullopt;
    return std::move(result.bytes);
}

std::optional<QString> FileTree::canonicalPath(const QString& path) const
{
    std::error_code error;
    const fs::path resolved = fs::canonical(toPath(path), error);
    if (error)
        return std::nullopt;
    return fromPath(resolved);
}

bool FileTree::isPermissionError(int error)
{
    return error == EACCES || error == EPERM;
}

std::shared_ptr<FileTree> FileTree::system()
{
    static const std::shared_ptr<FileTree> tree = std::make_shared<FileTree>();
    return tree;
}
