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

constexpr std::size_t kPage = 4096;
constexpr std::size_t kHugePage = 2 * 1024 * 1024;

void* mapZeroed(std::size_t bytes) {
    // No swap reservation: pages are committed one by one as the reader fills them.
    void* block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
}

// Huge pages need 2 MiB alignment: map a little more and give back the unaligned ends.
void* mapHuge(std::size_t bytes) {
    if (bytes > std::numeric_limits<std::size_t>::max() - 2 * kHugePage) return nullptr;
    char* raw = static_cast<char*>(mapZeroed(bytes + kHugePage));
    if (!raw) return nullptr;
    const auto address = reinterpret_cast<std::uintptr_t>(raw);
    char* aligned = raw + ((kHugePage - address % kHugePage) % kHugePage);
    if (aligned != raw) ::munmap(raw, static_cast<std::size_t>(aligned - raw));
    const std::size_t pageBytes = (bytes + kPage - 1) / kPage * kPage;
    const auto tail = static_cast<std::size_t>(raw + kHugePage - aligned); // 4 KiB to 2 MiB
    ::munmap(aligned + pageBytes, tail);
    ::madvise(aligned, bytes, MADV_HUGEPAGE); // a hint: without it the block works all the same
    return aligned;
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

void* AllocateBlock(std::size_t bytes, bool willBeFilled) {
    if (bytes == 0) return nullptr;
    void* block = bytes < kMappedFrom                      ? std::calloc(1, bytes)
                  : willBeFilled && bytes >= 2 * kHugePage ? mapHuge(bytes)
                                                           : mapZeroed(bytes);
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
