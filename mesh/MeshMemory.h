#pragma once
// The raw allocator behind a frame's arrays: the four arrays of a frame share one block.
// Blocks come zero-filled, and large ones come straight from the kernel as untouched
// pages, so a file that claims far more elements than it holds costs address space, not
// memory: only the pages the reader writes are ever committed.

#include <cstddef>

// A zero-filled block of `bytes`, or nullptr for 0. `willBeFilled` tells that the file
// is large enough to fill most of it: the block then asks for huge pages, which take one
// page fault per 2 MiB instead of one per 4 KiB (after parsing, the largest cost of loading
// a big mesh). Throws EOutOfMemory when the block cannot be had.
void* AllocateBlock(std::size_t bytes, bool willBeFilled);

// Releases a block from AllocateBlock; `bytes` must be the size it was taken with.
void FreeBlock(void* block, std::size_t bytes);
