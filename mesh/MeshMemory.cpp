#include "MeshMemory.h"

#include "Errors.h"

#include <cstdlib>
#include <limits>
#include <sys/mman.h>

namespace {

// From this size on a block is a private anonymous mapping whose pages stay the kernel's
// shared zero page until written; below it calloc is cheaper, and the mapping's rounding
// to whole pages would waste more than a sixteenth.
constexpr std::size_t kMappedFrom = 64 * 1024;

void* MapZeroed(std::size_t bytes) {
    // No swap reservation: pages are committed one by one as the reader fills them.
    void* block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
}

} // namespace

bool FrameBlockBytes(std::int32_t vertexCount, std::int32_t faceCount, unsigned addressBits,
                     std::size_t& bytes) {
    const auto elements = [](std::int32_t n) { return n > 0 ? std::uint64_t(n) : 0; };
    // At most 24 * 2 * (2^31 - 1): no overflow in 64 bits.
    const std::uint64_t total = 24 * (elements(vertexCount) + elements(faceCount));
    const std::uint64_t largest = addressBits >= 64 ? std::numeric_limits<std::uint64_t>::max()
                                                    : (std::uint64_t{1} << addressBits) - 1;
    if (total > largest || total > std::numeric_limits<std::size_t>::max()) return false;
    bytes = static_cast<std::size_t>(total);
    return true;
}

void* AllocateBlock(std::size_t bytes) {
    if (bytes == 0) return nullptr;
    void* block = bytes < kMappedFrom ? std::calloc(1, bytes) : MapZeroed(bytes);
    if (!block) throw EOutOfMemory();
    return block;
}

void FreeBlock(void* block, std::size_t bytes) {
    if (!block) return;
    if (bytes < kMappedFrom)
        std::free(block);
    else
        ::munmap(block, bytes);
}
