#pragma once

#include "platform/core/FileTree.h"

#include <QFileInfo>
#include <QHash>

// The real file tree, except that chosen folders refuse listing and chosen files refuse reading
// with a given errno (tests run as root, where permissions cannot refuse anything). As on a real
// disk, nothing inside a folder refused for want of permission can be reached either.
class FaultyFileTree final : public FileTree {
public:
    QHash<QString, int> listingErrors; // folder path → errno
    QHash<QString, int> readErrors;    // file path → errno of opening or reading it
    mutable int listings = 0;          // folders listed so far

    Listing list(const QString& folder, bool skipHidden) const override
    {
        ++listings;
        if (const int error = refusal(folder, listingErrors)) {
            Listing failed;
            failed.error = error;
            return failed;
        }
        return FileTree::list(folder, skipHidden);
    }

    bool exists(const QString& path) const override { return !insideRefused(path) && FileTree::exists(path); }

    FileSystem::ReadResult read(const QString& path) const override
    {
        if (const int error = refusal(path, readErrors)) {
            FileSystem::ReadResult failed;
            failed.error = error;
            return failed;
        }
        return FileTree::read(path);
    }

    int openError(const QString& path) const override
    {
        if (const int error = refusal(path, readErrors))
            return error;
        return FileTree::openError(path);
    }

    bool isOpenableFolder(const QString& path) const override
    {
        return !refusal(path, listingErrors) && FileTree::isOpenableFolder(path);
    }

private:
    // The errno the path itself is given, else that of a folder above it refused for permission.
    int refusal(const QString& path, const QHash<QString, int>& own) const
    {
        if (const auto it = own.constFind(path); it != own.cend())
            return *it;
        return insideRefused(path);
    }

    int insideRefused(const QString& path) const
    {
        for (QString folder = QFileInfo(path).absolutePath(); !folder.isEmpty();) {
            if (const auto it = listingErrors.constFind(folder);
                it != listingErrors.cend() && isPermissionError(*it))
                return *it;
            const QString parent = QFileInfo(folder).absolutePath();
            if (parent == folder)
                break;
            folder = parent;
        }
        return 0;
    }
};
