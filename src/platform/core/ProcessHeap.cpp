#include "platform/core/ProcessHeap.h"

#include <array>
#include <cstdint>
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace ProcessHeap {

void prepare()
{
#if defined(__GLIBC__) && defined(M_ARENA_MAX) && defined(MADV_HUGEPAGE)
    // Under a limit on data or address space the reservation would count against it from the start
    // (and a load that runs out of memory reads as a damaged file): keep the default layout.
    for (const auto resource : std::array{RLIMIT_DATA, RLIMIT_AS}) {
        rlimit limit{};
        if (getrlimit(resource, &limit) != 0 || limit.rlim_cur != RLIM_INFINITY)
            return;
    }
    constexpr uintptr_t block = uintptr_t(2) << 20;
    // One heap for every thread: a thread's own heap grows a page at a time, never in 2 MB pages.
    mallopt(M_ARENA_MAX, 1);
    // Once the reservation is used up, blocks up to 32 MB still come from the heap.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    // Freed space at the end of the heap is kept for the next blocks: giving it back would shrink the
    // reservation, and the heap would grow again in small pages.
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * reserved));

    // Grow the heap once by the whole reservation: a block its free end cannot hold makes it grow by
    // the block and the padding. Written through a volatile pointer, so the block is really asked
    // for, not optimised away.
    const auto before = reinterpret_cast<uintptr_t>(sbrk(0));
    mallopt(M_TOP_PAD, static_cast<int>(reserved));
    auto* grown = static_cast<volatile char*>(std::malloc(block));
    if (grown)
        grown[0] = 0;
    std::free(const_cast<char*>(grown));
    mallopt(M_TOP_PAD, 64 << 20); // any later growth in steps of 64 MB
    const auto after = reinterpret_cast<uintptr_t>(sbrk(0));
    if (before == uintptr_t(-1) || after == uintptr_t(-1) || after <= before)
        return; // another allocator, or the heap could not grow in place: nothing to advise
    const uintptr_t begin = (before + block - 1) & ~(block - 1);
    const uintptr_t end = after & ~(block - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE); // only advice
#endif
}

} // namespace ProcessHeap
