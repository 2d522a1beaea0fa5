// Name lookups that never end, as with a resolver that does not answer: loaded into a program with
// LD_PRELOAD, getaddrinfo blocks for good on every name under "stuck.test" (after writing the name as a
// line to the file named by $STUCK_LOOKUPS_MARK, so a test knows one is under way) and passes every
// other name on.

#include <dlfcn.h>
#include <fcntl.h>
#include <netdb.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

bool isStuck(const char* node)
{
    const char suffix[] = ".stuck.test";
    const size_t length = node ? std::strlen(node) : 0;
    return length >= sizeof suffix - 1 && std::strcmp(node + length - (sizeof suffix - 1), suffix) == 0;
}

void mark(const char* node)
{
    const char* file = std::getenv("STUCK_LOOKUPS_MARK");
    if (!file)
        return;
    const int fd = ::open(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    // The name and its line end in one write, so a reader never finds half a line.
    char line[1024];
    const size_t length = std::min(std::strlen(node), sizeof line - 1);
    std::memcpy(line, node, length);
    line[length] = '\n';
    [[maybe_unused]] const ssize_t written = ::write(fd, line, length + 1);
    ::close(fd);
}

} // namespace

extern "C" int getaddrinfo(const char* node, const char* service, const struct addrinfo* hints,
                           struct addrinfo** result)
{
    if (isStuck(node)) {
        mark(node);
        for (;;)
            ::pause();
    }
    using Lookup = int (*)(const char*, const char*, const struct addrinfo*, struct addrinfo**);
    static const auto next = reinterpret_cast<Lookup>(::dlsym(RTLD_NEXT, "getaddrinfo"));
    return next(node, service, hints, result);
}
