// Locks as a home folder on NFS has them: loaded into a program with LD_PRELOAD, flock on a folder
// fails with EBADF (the Linux NFS client turns flock into a byte-range lock, which needs a descriptor
// open for writing, and a folder cannot be opened so); flock on anything else is passed on.

#include <dlfcn.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

extern "C" int flock(int fd, int operation)
{
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        errno = EBADF;
        return -1;
    }
    using Flock = int (*)(int, int);
    static const auto next = reinterpret_cast<Flock>(::dlsym(RTLD_NEXT, "flock"));
    return next(fd, operation);
}
