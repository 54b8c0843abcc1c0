#pragma once
// The raw allocator behind a frame's arrays: the four arrays of a frame share one block.
// Blocks come zero-filled, and large ones come straight from the kernel as untouched
// pages, so a file that claims far more elements than it holds costs address space, not
// memory: only the pages the reader writes are ever committed.

#include <cstddef>
#include <thread>

// A zero-filled block of `bytes`, or nullptr for 0. `willBeFilled` tells that the file
// is large enough to fill most of it: the block then asks for huge pages, which take one
// page fault per 2 MiB instead of one per 4 KiB (after parsing, the largest cost of loading
// a big mesh). Throws EOutOfMemory when the block cannot be had.
void* AllocateBlock(std::size_t bytes, bool willBeFilled);

// Releases a block from AllocateBlock; `bytes` must be the size it was taken with.
void FreeBlock(void* block, std::size_t bytes);

// Has the kernel commit and clear every page of a large block that the file can fill, on a
// thread of its own, so that work overlaps the reading instead of waiting in the reader's
// first write to each page. Gives no thread for a small block. The thread must end (the
// returned object be gone) before the block is released.
std::jthread PrefaultBlock(void* block, std::size_t bytes);
