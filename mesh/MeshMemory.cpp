#include "MeshMemory.h"

#include "Errors.h"

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <system_error>

namespace {

// From this size on a block is a private anonymous mapping whose pages stay the kernel's
// shared zero page until written; below it calloc is cheaper and the waste is bounded.
constexpr std::size_t kMappedFrom = 4096;

constexpr std::size_t kHugePage = 2 * 1024 * 1024;

void* mapZeroed(std::size_t bytes) {
    // No swap reservation: pages are committed one by one as the reader fills them.
    void* block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
}

// Huge pages need 2 MiB alignment: map a little more and give back the unaligned ends.
void* mapHuge(std::size_t bytes) {
    char* raw = static_cast<char*>(mapZeroed(bytes + kHugePage));
    if (!raw) return nullptr;
    const auto address = reinterpret_cast<std::uintptr_t>(raw);
    char* aligned = raw + ((kHugePage - address % kHugePage) % kHugePage);
    if (aligned != raw) ::munmap(raw, static_cast<std::size_t>(aligned - raw));
    const std::size_t pageBytes = (bytes + 4095) / 4096 * 4096;
    const auto tail = static_cast<std::size_t>(raw + kHugePage - aligned); // 4 KiB to 2 MiB
    ::munmap(aligned + pageBytes, tail);
    ::madvise(aligned, bytes, MADV_HUGEPAGE); // a hint: without it the block works all the same
    return aligned;
}

} // namespace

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

std::jthread PrefaultBlock(void* block, std::size_t bytes) {
    // Below this a thread costs more than the page faults it saves.
    constexpr std::size_t kWorthAThread = 2 * kHugePage;
    if (!block || bytes < kWorthAThread) return {};
    // Populating is a hint as well: where the kernel cannot, the reader's writes fault as usual.
    try {
        return std::jthread([block, bytes] { ::madvise(block, bytes, MADV_POPULATE_WRITE); });
    } catch (const std::system_error&) {
        return {}; // no thread to spare
    }
}
