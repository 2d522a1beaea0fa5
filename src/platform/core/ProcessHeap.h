#pragma once

#include <cstddef>

// How the process's heap is laid out, set once at the very start of main(), before any thread.
//
// A large library is read into hundreds of thousands of small blocks (texts, list nodes, index
// tables) on a few threads. By default each thread takes its own heap that grows one 4 KB page at a
// time, and on virtual machines the first touch of each fresh page is a costly fault: tens of
// thousands of them are most of a start-up. Here every thread shares the one heap, which reserves
// its address space once and asks for 2 MB pages over it; blocks up to 32 MB come from that heap.
// Freed space stays with the heap for the blocks that follow (a later import reuses it): the
// resident memory after start-up is some 30 MB above the same work in small pages, and the process
// starts in about half the time.
namespace ProcessHeap {

// The address space reserved up front (untouched memory costs nothing until used).
inline constexpr size_t reserved = size_t(256) << 20;

// Lays the heap out as above. Changes nothing the program can observe but speed and resident memory;
// does nothing under a limit on data or address space (ulimit -d / -v) or where the allocator is
// not glibc's (sanitizers); without large pages only the shared heap remains.
void prepare();

} // namespace ProcessHeap
