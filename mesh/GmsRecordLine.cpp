#include "GmsRecordLine.h"

#include "GmsNumbers.h"

#if defined(__x86_64__) && defined(__GNUC__)

#include <immintrin.h>

namespace {

using namespace gms_numbers;

#define KORVELDWARF_VECTOR_CODE [[gnu::target("avx2,bmi,bmi2"), gnu::always_inline]] inline

// 16 bytes of 0 and 16 of 0xFF: the 16 read from byte n keep their last n.
alignas(32) constexpr unsigned char kLastBytes[32] = {
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};

constexpr std::uint64_t kWidePowersOf10[] = {1,
                                             10,
                                             100,
                                             1000,
                                             10000,
                                             100000,
                                             1000000,
                                             10000000,
                                             100000000,
                                             1000000000,
                                             10000000000,
                                             100000000000,
                                             1000000000000,
                                             10000000000000,
                                             100000000000000};

// The token of `length` bytes at p as [-]d.fraction, converted as PlainReal converts
// (GmsNumbers.h): the same integer of all the digits, the same power of ten, the same
// double and the same rounding to a Single. False for any other token, and near a midpoint.
KORVELDWARF_VECTOR_CODE bool TokenReal(const char* p, int length, float& value) {
    const bool negative = *p == '-';
    const char* const digit = p + negative;
    const int fraction = length - negative - 2;
    const auto whole = static_cast<unsigned>(digit[0] - '0');
    if ((whole > 9) | (digit[1] != '.') | (static_cast<unsigned>(fraction - 1) >= 14)) return false;
    // The 16 bytes that end with the token: its fraction's digits are their last bytes.
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + length - 16));
    const __m128i keep = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLastBytes + fraction));
    const __m128i digits = _mm_and_si128(_mm_sub_epi8(bytes, _mm_set1_epi8('0')), keep);
    const __m128i nine = _mm_set1_epi8(9);
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(digits, nine), nine)) != 0xFFFF) return false;
    // Pairs of digits, then fours, then eights: the first eight and the last eight.
    const __m128i pairs = _mm_maddubs_epi16(digits, _mm_set1_epi16(0x010A));
    const __m128i fours = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00010064));
    const __m128i eights = _mm_madd_epi16(_mm_packus_epi32(fours, fours), _mm_set1_epi32(0x00012710));
    const auto both = static_cast<std::uint64_t>(_mm_cvtsi128_si64(eights));
    const std::uint64_t w =
        whole * kWidePowersOf10[fraction] + (both & 0xFFFFFFFF) * 100000000 + (both >> 32);
    return PlainValue(w, fraction, negative, value);
}

// Bit i set where byte i of the 64 at p is at most ' ', and where it is a line feed.
KORVELDWARF_VECTOR_CODE void LineMasks(const char* p, std::uint64_t& blanks, std::uint64_t& lineFeeds) {
    const __m256i space = _mm256_set1_epi8(' ');
    const __m256i lineFeed = _mm256_set1_epi8('\n');
    blanks = lineFeeds = 0;
    for (int half = 0; half < 2; ++half) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * half));
        // Unsigned: a byte is at most ' ' where the smaller of it and ' ' is itself.
        const __m256i blank = _mm256_cmpeq_epi8(_mm256_min_epu8(bytes, space), bytes);
        const auto shift = static_cast<unsigned>(32 * half);
        blanks |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(blank))} << shift;
        lineFeeds |= std::uint64_t{static_cast<std::uint32_t>(
                         _mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, lineFeed)))}
                     << shift;
    }
}

// One line at p: its line feed, or nullptr.
KORVELDWARF_VECTOR_CODE const char* ReadLine(const char* p, float* values) {
    std::uint64_t blanks, lineFeeds;
    LineMasks(p, blanks, lineFeeds);
    const std::uint64_t text = ~blanks;
    // Where tokens start (a byte that is not blank after one that is, or at p) and end (a
    // blank after one that is not). The top bit stands in for those past the 64 bytes.
    std::uint64_t starts = (text & ~(text << 1)) | std::uint64_t{1} << 63;
    std::uint64_t ends = (blanks & (text << 1)) | std::uint64_t{1} << 63;
    int at[3], stop[3];
    for (int k = 0; k < 3; ++k) {
        at[k] = static_cast<int>(_tzcnt_u64(starts));
        stop[k] = static_cast<int>(_tzcnt_u64(ends));
        starts = _blsr_u64(starts);
        ends = _blsr_u64(ends);
    }
    // The third token starts before the line feed, so all three end before it.
    const auto lineEnd = static_cast<int>(_tzcnt_u64(lineFeeds));
    if (lineFeeds == 0 || at[2] >= lineEnd) return nullptr;
    bool valid = true;
    for (int k = 0; k < 3; ++k)
        valid &= TokenReal(p + at[k], stop[k] - at[k], values[k]);
    return valid ? p + lineEnd : nullptr;
}

[[gnu::target("avx2,bmi,bmi2")]] int ReadLines(const char*& p, const char* begin, const char* end,
                                               float* values, int most) {
    int read = 0;
    const char* q = p;
    for (; read < most && end - q >= 64 && q - begin >= 16; ++read) {
        const char* lineFeed = ReadLine(q, values + 3 * read);
        if (!lineFeed) break;
        q = lineFeed + 1;
    }
    p = q;
    return read;
}

const bool kHasVectorCode = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                            __builtin_cpu_supports("bmi2");

} // namespace

int ReadRealLines(const char*& p, const char* begin, const char* end, float* values, int most) {
    return kHasVectorCode ? ReadLines(p, begin, end, values, most) : 0;
}

#else

int ReadRealLines(const char*&, const char*, const char*, float*, int) {
    return 0;
}

#endif
