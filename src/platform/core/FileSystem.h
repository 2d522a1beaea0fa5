#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// File operations whose exact failure behaviour the library file depends on.
namespace FileSystem {

bool exists(const QString& path);

// Spare capacity readAll() leaves after the data (see LibraryFile::decode).
inline constexpr qsizetype readPadding = 64;

// The whole file; none when it cannot be read (missing, a folder, no permission).
std::optional<QByteArray> readAll(const QString& path);

// Replaces the file as a whole: a reader sees either the old or the new contents, never a part.
// The data reach the disk before the old file is replaced, and the folder's new entry right after,
// so a power loss cannot undo the replacement. The file is private to its owner (mode 0600): every
// file written this way is the person's own data. `error`, when given, receives the reason of a
// failure as the system words it.
bool writeAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Renames without ever replacing an existing file at the target.
bool moveNoReplace(const QString& from, const QString& to);

// Copies into a new file, private to its owner (mode 0600); fails when the target exists.
bool copyNoReplace(const QString& from, const QString& to);

// Creates the folder and every missing parent.
bool createFolder(const QString& path);

// Creates the folder only its owner may enter (mode 0700), with every missing parent (those keep
// the usual mode). True when it exists afterwards.
bool createPrivateFolder(const QString& path);

// Makes an existing folder of this user private, for folders written before files were kept
// private. A folder that is not 0700 yet gets 0700, and the regular files in it whose names match
// one of `nameFilters` (wildcards, as QDir takes them) get 0600; with no filters every file does, in
// sub-folders too. A folder already 0700 is left as it is: nobody else can reach what it holds.
// Symbolic links are never followed or changed.
void tightenPrivateFolder(const QString& path, const QStringList& nameFilters = {});

std::optional<QDateTime> modificationDate(const QString& path);

} // namespace FileSystem
