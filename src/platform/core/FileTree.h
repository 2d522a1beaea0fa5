#pragma once

#include "platform/core/FileSystem.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// Folder listings and file reads for the search of browser stores. A listing reports why it
// failed (a permission refusal means the user has to grant access), which QDir cannot tell.
class FileTree {
public:
    struct Entry {
        QString name;
        QString path;
        // Of the entry itself: a symbolic link to a folder is not a folder, so no search follows
        // one in a loop. None when it cannot be read.
        std::optional<bool> isDirectory;
        // Of the file a link points to; none when it cannot be read.
        std::optional<qint64> size;
    };

    struct Listing {
        QList<Entry> entries; // in the order the file system returns them
        int error = 0;        // errno of a failed listing; 0 when it succeeded
        bool ok() const { return error == 0; }
    };

    virtual ~FileTree() = default;

    // The entries of a folder; hidden entries (names starting with ".") are left out when asked.
    virtual Listing list(const QString& folder, bool skipHidden) const;
    virtual bool exists(const QString& path) const;
    // The whole regular file, or why it cannot be read (as FileSystem::readFile).
    virtual FileSystem::ReadResult read(const QString& path) const;
    // 0 when the regular file can be opened for reading, else the errno of the failure (as
    // FileSystem::openRegularFile: what is no regular file is refused). Reads nothing.
    virtual int openError(const QString& path) const;
    // Whether the person may open the folder: list what it holds and enter it.
    virtual bool isOpenableFolder(const QString& path) const;
    // The path with every symbolic link resolved; none when it cannot be resolved.
    virtual std::optional<QString> canonicalPath(const QString& path) const;

    // The whole file; none when it cannot be read or is no regular file.
    std::optional<QByteArray> readAll(const QString& path) const;

    static bool isPermissionError(int error);
    static std::shared_ptr<FileTree> system();
};
