/*
 * Advises the kernel to back a buffer's whole 2 MB blocks with huge pages.
 */
#include "platform/core/LargePages.h"

#include <cstdint>

#include <sys/mman.h>

namespace LargePages {

void prefer(void* data, size_t size)
{
#ifdef MADV_HUGEPAGE
    constexpr uintptr_t block = uintptr_t(2) << 20;
    if (!data || size < 2 * block)
        return;
    // The start rounds up and the end down: 6 MB at address 3 MB gives 4 to 8 MB.
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + block - 1) & ~(block - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size) & ~(block - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin,
                  MADV_HUGEPAGE); // only advice: failure is harmless
#else
    (void)data;
    (void)size;
#endif
}

} // namespace LargePages
