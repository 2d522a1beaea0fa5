#pragma once

// Memory the program has freed but the allocator still holds: after a phase that allocates and frees
// much (the load's decoding, the search records' making), giving it back lowers the resident peak of
// the phases that follow, which would otherwise stack their own memory on top of it.
namespace FreedMemory {

// Returns the free pages of every allocator arena to the system (glibc); nothing elsewhere.
void giveBack();

} // namespace FreedMemory
