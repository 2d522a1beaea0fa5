/*
 * Dates a store from two modification-time lookups, giving up when the first fails.
 */
#include "import/DetectedSource.h"

#include "platform/core/FileSystem.h"

std::optional<QDateTime> DetectedSource::storeDate(const QString& path)
{
    const std::optional<QDateTime> file = FileSystem::modificationDate(path);
    if (!file)
        return std::nullopt;
    const std::optional<QDateTime> log = FileSystem::modificationDate(path + QStringLiteral("-wal"));
    // A missing log, or one no newer, leaves the file's date.
    return log && *log > *file ? log : file;
}
