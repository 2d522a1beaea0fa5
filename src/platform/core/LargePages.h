#pragma once

#include <cstddef>

// A large buffer filled once from end to end (a file read whole, a document written whole, a
// parser's tables) is much cheaper to fill in 2 MB pages: on virtual machines the first touch of
// each 4 KB page is a costly fault, and a 40 MB buffer has ten thousand of them.
namespace LargePages {

// Asks the system for large pages over the whole 2 MB blocks inside [data, data + size). Changes
// nothing that the program can observe; does nothing for a small buffer or where the system has none.
void prefer(void* data, size_t size);

} // namespace LargePages
