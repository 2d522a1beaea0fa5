// Feeds arbitrary bytes to the library file reader. Whatever reads must also write and read back
// to the same bookmarks, so a file the reader accepts can never become unreadable at the next save.
#include "store/LibraryFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<LibrarySnapshot> snapshot = LibraryFile::decode(bytes);
    (void)LibraryFile::bookmarkCount(bytes);
    if (!snapshot)
        return 0;
    const std::optional<LibrarySnapshot> again = LibraryFile::decode(LibraryFile::encode(*snapshot));
    if (!again || again->bookmarks.size() != snapshot->bookmarks.size() || again->categories != snapshot->categories)
        std::abort();
    for (qsizetype i = 0; i < snapshot->bookmarks.size(); ++i) {
        const Bookmark& a = snapshot->bookmarks[i];
        const Bookmark& b = again->bookmarks[i];
        if (a.id != b.id || a.url != b.url || a.sources != b.sources || a.tags != b.tags ||
            a.dateAdded != b.dateAdded || a.openCount != b.openCount)
            std::abort();
    }
    return 0;
}
