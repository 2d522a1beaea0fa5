#pragma once

// Named pipes in the places of files, for tests of code that must refuse them instead of waiting
// for a writer. Header-only.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace NamedPipe {

// Makes a pipe at the path, with its folders.
inline QString make(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
        throw std::runtime_error("cannot make a named pipe");
    return path;
}

inline bool isPipe(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
}

// Runs the work on a thread of its own and returns its result. Work that opens a pipe and waits
// for a writer is a fault: should it still run after a minute, every pipe named is opened for
// writing and closed, so that the work ends and the test fails instead of hanging.
template <typename Work> auto runWithoutHanging(const QStringList& pipes, Work work, bool* hung)
{
    auto result = std::async(std::launch::async, std::move(work));
    *hung = result.wait_for(std::chrono::minutes(1)) != std::future_status::ready;
    while (result.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
        for (const QString& pipe : pipes)
            if (const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK); fd >= 0)
                ::close(fd);
    return result.get();
}

} // namespace NamedPipe
