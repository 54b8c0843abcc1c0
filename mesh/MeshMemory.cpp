#include "MeshMemory.h"

#include "Errors.h"

#include <cstdlib>
#include <sys/mman.h>

namespace {

constexpr std::size_t kElementSize = 12;

// From this size on a block is a private anonymous mapping. Its pages stay the kernel's
// shared zero page until written; below it calloc is cheaper and the waste is bounded.
constexpr std::size_t kMappedFrom = 4096;

} // namespace

void* AllocateElements(std::int64_t count) {
    if (count <= 0) return nullptr;
    // Counts are 32-bit, so the size always fits; the kernel decides whether it is had.
    const std::size_t bytes = static_cast<std::size_t>(count) * kElementSize;
    void* block;
    if (bytes < kMappedFrom) {
        block = std::calloc(1, bytes);
    } else {
        // No swap reservation: pages are committed one by one as the reader fills them.
        block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (block == MAP_FAILED) block = nullptr;
    }
    if (!block) throw EOutOfMemory();
    return block;
}

void FreeElements(void* block, std::int64_t count) {
    if (!block) return;
    const std::size_t bytes = static_cast<std::size_t>(count) * kElementSize;
    if (bytes < kMappedFrom)
        std::free(block);
    else
        ::munmap(block, bytes);
}
