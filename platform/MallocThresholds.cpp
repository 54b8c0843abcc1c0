#include "MallocThresholds.h"

#include <malloc.h>

namespace {

// glibc's largest dynamic mmap threshold on a 64-bit system, and twice it for the trim
// threshold, as glibc sets it when it raises the first.
constexpr int kLargestHeapBlock = 32 << 20;
constexpr int kKeptAtTop = 2 * kLargestHeapBlock;

} // namespace

void SteadyMallocThresholds() {
    mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
    mallopt(M_TRIM_THRESHOLD, kKeptAtTop);
}
