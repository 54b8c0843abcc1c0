#include "AddressSpace.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr std::uint64_t kMiB = 1 << 20;
// What llvmpipe takes with no thread of its own: the driver and LLVM mapped (200 MiB) and a
// first frame drawn (26 MiB), measured with one arena; with some room to spare.
constexpr std::uint64_t kRendererBytes = 256 * kMiB;
// The least room left for the frames and the picture beside it.
constexpr std::uint64_t kLeastWorkBytes = 64 * kMiB;
// A drawing thread besides its stack: LLVM's and the rasteriser's own.
constexpr std::uint64_t kThreadBytes = 8 * kMiB;
// The stack the C library gives a thread when the stack limit is unlimited.
constexpr std::uint64_t kUnlimitedStackBytes = 32 * kMiB;

// The limit on address space, 0 when there is none.
std::uint64_t AddressLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 0;
    return limit.rlim_cur;
}

// The address space the process takes now.
std::uint64_t AddressInUse() {
    unsigned long long pages = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%llu", &pages) != 1) pages = 0;
        std::fclose(statm);
    }
    return pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

// The room the limit leaves the process beyond what it takes now.
std::uint64_t RoomLeft(std::uint64_t limit) {
    const std::uint64_t used = AddressInUse();
    return limit > used ? limit - used : 0;
}

std::uint64_t OnlineCores() {
    return static_cast<std::uint64_t>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
}

std::uint64_t ThreadStackBytes() {
    rlimit stack{};
    if (getrlimit(RLIMIT_STACK, &stack) != 0 || stack.rlim_cur == RLIM_INFINITY)
        return kUnlimitedStackBytes;
    return stack.rlim_cur;
}

std::string MiB(std::uint64_t bytes) {
    return std::to_string(bytes / kMiB) + " MiB";
}

bool sharingCores = false;

} // namespace

void ShareMallocArenaUnderLimit() {
    if (AddressLimit() > 0) mallopt(M_ARENA_MAX, 1);
}

void FitRendererToAddressSpace() {
    const std::uint64_t limit = AddressLimit();
    const std::uint64_t room = limit > 0 ? RoomLeft(limit) : 0;
    if (limit > 0 && room < kRendererBytes + kLeastWorkBytes)
        throw std::runtime_error("the limit on address space (ulimit -v) of " + MiB(limit) +
                                 " leaves " + MiB(room) + " for drawing, which needs " +
                                 MiB(kRendererBytes + kLeastWorkBytes));
    if (std::getenv("LP_NUM_THREADS")) return;
    if (sharingCores) {
        setenv("LP_NUM_THREADS", "0", 1);
        return;
    }
    if (limit == 0) return;
    const std::uint64_t forThreads = room / 2 > kRendererBytes ? room / 2 - kRendererBytes : 0;
    const std::uint64_t threads =
        std::min(OnlineCores(), forThreads / (ThreadStackBytes() + kThreadBytes));
    setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 1);
}

void ShareCoresWithOtherRenderers() {
    sharingCores = true;
}

bool SharingCoresWithOtherRenderers() {
    return sharingCores;
}

int ThreadsThatFit(std::uint64_t bytesEach) {
    const std::uint64_t limit = AddressLimit();
    if (limit == 0) return 0;
    return static_cast<int>(std::clamp<std::uint64_t>(
        RoomLeft(limit) / 2 / (ThreadStackBytes() + bytesEach), 1, OnlineCores()));
}
