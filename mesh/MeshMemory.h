#pragma once
// The raw allocator behind a frame's arrays: the four arrays of a frame share one block.
// Blocks come zero-filled, and large ones come straight from the kernel as untouched
// pages, so a file that claims far more elements than it holds costs address space, not
// memory: only the pages the reader writes are ever committed. Small ones come from the
// C library's heap, so a frame just over a page does not take two.

#include <cstddef>
#include <cstdint>

// The size of a frame's block, two arrays of 12-byte elements for each count above 0, in
// `bytes`. False when it does not fit in an address of `addressBits` bits (on a 32-bit
// build a count of 2^28 vertices would otherwise wrap round to a block too small).
bool FrameBlockBytes(std::int32_t vertexCount, std::int32_t faceCount, unsigned addressBits,
                     std::size_t& bytes);

// A zero-filled block of `bytes`, or nullptr for 0, in pages of the usual size: asked for
// huge pages, a fresh process's load was faster at the median but slower at the 90th
// percentile, now and then spending a fifth of a second in the kernel. Throws EOutOfMemory
// when the block cannot be had.
void* AllocateBlock(std::size_t bytes);

// Releases a block from AllocateBlock; `bytes` must be the size it was taken with.
void FreeBlock(void* block, std::size_t bytes);
