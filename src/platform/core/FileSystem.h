#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// File operations whose exact failure behaviour the library file depends on.
namespace FileSystem {

bool exists(const QString& path);

// Spare capacity readAll() leaves after the data (see LibraryFile::decode).
inline constexpr qsizetype readPadding = 64;

// The whole file; none when it cannot be read (missing, a folder, no permission).
std::optional<QByteArray> readAll(const QString& path);

// Replaces the file as a whole: a reader sees either the old or the new contents, never a part.
// The data reach the disk before the old file is replaced.
// `error`, when given, receives the system's description of a failure.
bool writeAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Renames without ever replacing an existing file at the target.
bool moveNoReplace(const QString& from, const QString& to);

// Copies into a new file; fails when the target exists.
bool copyNoReplace(const QString& from, const QString& to);

// Creates the folder and every missing parent.
bool createFolder(const QString& path, QString* error = nullptr);
// Removes the file; a file that is not there counts as removed.
bool removeFile(const QString& path, QString* error = nullptr);

std::optional<QDateTime> modificationDate(const QString& path);

} // namespace FileSystem
