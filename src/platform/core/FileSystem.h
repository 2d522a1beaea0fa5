#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <limits>
#include <optional>

// File operations whose exact failure behaviour the library file depends on.
namespace FileSystem {

bool exists(const QString& path);

// Spare capacity readFile() leaves after the data (see LibraryFile::decode).
inline constexpr qsizetype readPadding = 64;

// Opens a file for reading without ever waiting: a named pipe, a device or a socket is refused
// instead of read, so no read can block for good. The descriptor of a regular file (following
// links), or -errno: EISDIR for a folder, notRegularFile for anything else that is no regular file.
inline constexpr int notRegularFile = EINVAL;
int openRegularFile(const QString& path);
// Whether the error is that of something other than a regular file (a folder, a pipe, a device).
inline bool isNotRegularFile(int error)
{
    return error == EISDIR || error == notRegularFile;
}

// The whole regular file, or the errno of the failure (as openRegularFile, or of the read; EFBIG
// for a file longer than `largest` bytes, also when it grows past that while being read).
struct ReadResult {
    QByteArray bytes;
    int error = 0;
    bool ok() const { return error == 0; }
};
ReadResult readFile(const QString& path, qint64 largest = std::numeric_limits<qint64>::max());

// The whole regular file; none when it cannot be read (missing, a folder, a pipe, no permission).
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

// The text of an errno value, as the system words it ("Input/output error").
QString errorText(int error);

// Creates the folder and every missing parent, each one only its owner may enter (mode 0700, as the
// XDG base folders such as ~/.local/share and ~/.cache must be, whatever the umask). Folders that
// exist already are never changed. `error`, when given, receives the system's reason for the first
// folder that could not be made.
bool createFolder(const QString& path, QString* error = nullptr);
// Removes the file; a file that is not there counts as removed.
bool removeFile(const QString& path, QString* error = nullptr);

// Creates the folder only its owner may enter (mode 0700), with every missing parent (made 0700
// too, as createFolder() makes them). True when it is a folder afterwards (also through a link to
// one); `error`, when given, receives the system's reason when not.
bool createPrivateFolder(const QString& path, QString* error = nullptr);

// Makes an existing folder of this user private, for folders written before files were kept
// private. A folder that others may read, write or enter loses those permissions, and so do the
// regular files in it whose names match one of `nameFilters` (wildcards, as QDir takes them); with no
// filters every file does, in sub-folders too. Only the permissions of others are taken away: what
// the owner allows themselves stays as it is (a 0755 folder becomes 0700, a 0644 file 0600, a 0444
// file 0400, and a file the owner made unreadable stays unreadable). A folder others cannot reach is
// left as it is: nobody else can reach what it holds. Symbolic links are never followed or changed.
void tightenPrivateFolder(const QString& path, const QStringList& nameFilters = {});

// Removes what writeAtomically() leaves behind when the process ends in the middle of a write: the
// temporary files "<name>.XXXXXX" (six letters or digits) beside each of `fileNames` in `folder`,
// when they are regular files of this user last changed more than a minute ago, so that a write
// still under way is never disturbed.
void removeStaleWrites(const QString& folder, const QStringList& fileNames);

std::optional<QDateTime> modificationDate(const QString& path);

} // namespace FileSystem
