#pragma once

#include "platform/core/FileTree.h"

#include <QHash>
#include <QSet>

// The real file tree, except that chosen folders refuse listing and chosen files refuse reading
// with a given errno (tests run as root, where permissions cannot refuse anything).
class FaultyFileTree final : public FileTree {
public:
    QHash<QString, int> listingErrors; // folder path → errno
    QSet<QString> unreadable;          // file paths whose reads fail
    mutable int listings = 0;          // folders listed so far

    Listing list(const QString& folder, bool skipHidden) const override
    {
        ++listings;
        if (const auto it = listingErrors.constFind(folder); it != listingErrors.cend()) {
            Listing failed;
            failed.error = *it;
            return failed;
        }
        return FileTree::list(folder, skipHidden);
    }

    std::optional<QByteArray> readAll(const QString& path) const override
    {
        if (unreadable.contains(path))
            return std::nullopt;
        return FileTree::readAll(path);
    }
};
