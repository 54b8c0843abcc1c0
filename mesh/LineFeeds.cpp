#include "LineFeeds.h"

#include <algorithm>
#include <cstddef>

namespace {

// Whole blocks are counted into a byte: a loop compilers turn into vector instructions,
// several times as fast as counting byte by byte or a word at a time with a population
// count (which, without the processor's own instruction asked for, is a call each word).
template <std::ptrdiff_t kBlock> // whose count fits a byte
std::int64_t LineFeedsInBlocks(const char*& p, const char* end) {
    std::int64_t count = 0;
    for (; end - p >= kBlock; p += kBlock) {
        unsigned char inBlock = 0;
        for (std::ptrdiff_t i = 0; i < kBlock; ++i)
            inBlock += p[i] == '\n';
        count += inBlock;
    }
    return count;
}

} // namespace

std::int64_t CountLineFeeds(const char* begin, const char* end) {
    const char* p = begin;
    const std::int64_t count = LineFeedsInBlocks<128>(p, end);
    return count + LineFeedsInBlocks<16>(p, end) + std::count(p, end, '\n');
}
