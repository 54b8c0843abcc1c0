#pragma once
// The raw allocator behind a mesh's four arrays. Blocks come zero-filled, and large
// ones come straight from the kernel as untouched pages, so a file that claims far more
// elements than it holds costs address space, not memory: only the pages the reader
// actually writes are ever committed.

#include <cstdint>

// A zero-filled block of `count` 12-byte elements, or nullptr for a count of 0 or less.
// Throws EOutOfMemory when the block cannot be had.
void* AllocateElements(std::int64_t count);

// Releases a block from AllocateElements; `count` must be the one it was taken with.
void FreeElements(void* block, std::int64_t count);

template <class Element> Element* AllocateArray(std::int64_t count) {
    static_assert(sizeof(Element) == 12);
    return static_cast<Element*>(AllocateElements(count));
}
