#include "GmsRecordLine.h"

#include "GmsNumbers.h"

#if defined(__x86_64__) && defined(__GNUC__)

#include <array>
#include <cstring>
#include <immintrin.h>
#include <type_traits>

namespace {

using namespace gms_numbers;

#define KORVELDWARF_VECTOR_CODE [[gnu::target("avx2,bmi,bmi2"), gnu::always_inline]] inline

// The bytes a line's reading looks at from its start: its 64, and the first 4 of a token
// that starts in them.
constexpr std::ptrdiff_t kReach = 68;

// 16 bytes of 0 and 16 of 0xFF: the 16 read from byte n keep their last n.
alignas(32) constexpr unsigned char kLastBytes[32] = {
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};

// The token at p, `length` bytes, of the form [-]d.fraction with 1 to 14 digits of fraction.
struct TokenForm {
    bool valid;
    bool negative;
    int fraction; // digits
};

KORVELDWARF_VECTOR_CODE TokenForm FormOf(const char* p, int length) {
    std::uint32_t head; // the token's first bytes, the first in the low byte
    std::memcpy(&head, p, 4);
    const bool negative = (head & 0xFF) == '-';
    // The digit in front of the point and the point, as one number.
    const std::uint32_t front = (head >> (8 * negative)) & 0xFFFF;
    const int fraction = length - negative - 2;
    const bool valid = (front - ('.' << 8 | '0') <= 9) & (static_cast<unsigned>(fraction - 1) < 14);
    return {valid, negative, fraction};
}

// The 16 bytes that end at `stop` less '0', all but the last `count` cleared: the digits of
// a token of `count` digits, at the end.
KORVELDWARF_VECTOR_CODE __m128i LastDigits(const char* stop, int count) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(stop - 16));
    const __m128i keep = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLastBytes + count));
    return _mm_and_si128(_mm_sub_epi8(bytes, _mm_set1_epi8('0')), keep);
}

// For each length of fraction n (1 to 14), the bytes of d.fraction that end 16 bytes read
// at the token's end as one run of n + 1 digits at the end: the fraction's bytes stay, the
// digit in front of the point moves up into the point's place, and the bytes before are
// cleared (an index with its top bit set).
constexpr std::array<std::array<unsigned char, 16>, 15> kRealDigitOrder = [] {
    std::array<std::array<unsigned char, 16>, 15> order{};
    for (int n = 1; n <= 14; ++n)
        for (int j = 0; j < 16; ++j)
            order[n][j] = j >= 16 - n   ? static_cast<unsigned char>(j)
                          : j == 15 - n ? static_cast<unsigned char>(j - 1)
                                        : 0x80;
    return order;
}();

// The digits of a token of that form, the one in front of the point included, as LastDigits
// gives them.
KORVELDWARF_VECTOR_CODE __m128i RealDigits(const char* stop, int fraction) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(stop - 16));
    const __m128i order =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(kRealDigitOrder[fraction].data()));
    return _mm_shuffle_epi8(_mm_sub_epi8(bytes, _mm_set1_epi8('0')), order);
}

// In each 16 bytes of digits, pairs of digits, then fours, then eights: the first eight
// digits and the last eight in the two words of the lane's low quadword.
KORVELDWARF_VECTOR_CODE __m256i Eights(__m256i digits) {
    const __m256i pairs = _mm256_maddubs_epi16(digits, _mm256_set1_epi16(0x010A));
    const __m256i fours = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00010064));
    return _mm256_madd_epi16(_mm256_packus_epi32(fours, fours), _mm256_set1_epi32(0x00012710));
}

// The values of three runs of at most 16 digits, each at the end of its 16 bytes, in the
// first three quadword lanes; false when a run holds a byte that is not a digit.
KORVELDWARF_VECTOR_CODE bool ThreeRuns(__m128i run0, __m128i run1, __m128i run2, __m256i& values) {
    const __m256i first = _mm256_inserti128_si256(_mm256_castsi128_si256(run0), run1, 1);
    const __m256i last = _mm256_zextsi128_si256(run2);
    const __m256i nine = _mm256_set1_epi8(9);
    const __m256i digitsOnly =
        _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_max_epu8(first, nine), nine),
                         _mm256_cmpeq_epi8(_mm256_max_epu8(last, nine), nine));
    if (_mm256_movemask_epi8(digitsOnly) != -1) return false;
    // The three runs' quadwords side by side, the fourth lane spare.
    const __m256i ofFirst = _mm256_permute4x64_epi64(Eights(first), _MM_SHUFFLE(3, 3, 2, 0));
    const __m256i ofLast = _mm256_permute4x64_epi64(Eights(last), _MM_SHUFFLE(0, 0, 0, 0));
    const __m256i both = _mm256_blend_epi32(ofFirst, ofLast, 0x30);
    values = _mm256_add_epi64(_mm256_mul_epu32(both, _mm256_set1_epi64x(100000000)),
                              _mm256_srli_epi64(both, 32));
    return true;
}

// Three tokens of that form, converted as PlainReal converts (GmsNumbers.h): the same
// integer of all the digits, the same power of ten, the same double product and the same
// rounding to a Single, the three side by side in vector lanes. False where a fraction
// holds a byte that is not a digit, and near a midpoint between two Singles.
KORVELDWARF_VECTOR_CODE bool ThreeReals(const char* const stop[3], const TokenForm form[3],
                                        float* values) {
    __m256i w;
    if (!ThreeRuns(RealDigits(stop[0], form[0].fraction), RealDigits(stop[1], form[1].fraction),
                   RealDigits(stop[2], form[2].fraction), w))
        return false;
    // w is below 2^52: put in a double's fraction bits under the exponent of 2^52, it is
    // 2^52 + w exactly.
    const __m256d twoTo52 = _mm256_set1_pd(4503599627370496.0);
    const __m256d exact = _mm256_sub_pd(
        _mm256_castsi256_pd(_mm256_or_si256(w, _mm256_castpd_si256(twoTo52))), twoTo52);
    const __m256d q = _mm256_mul_pd(exact, _mm256_set_pd(1.0, kReciprocals[form[2].fraction],
                                                         kReciprocals[form[1].fraction],
                                                         kReciprocals[form[0].fraction]));
    // NearSingleMidpoint for each lane: the low 29 bits within 4 of 2^28.
    const __m256i low = _mm256_and_si256(_mm256_castpd_si256(q), _mm256_set1_epi64x((1 << 29) - 1));
    const __m256i offset = _mm256_sub_epi64(low, _mm256_set1_epi64x((1 << 28) - 4));
    const __m256i near = _mm256_andnot_si256(_mm256_cmpgt_epi64(offset, _mm256_set1_epi64x(8)),
                                             _mm256_cmpgt_epi64(offset, _mm256_set1_epi64x(-1)));
    if ((_mm256_movemask_pd(_mm256_castsi256_pd(near)) & 7) != 0) return false;
    const __m128i signs =
        _mm_slli_epi32(_mm_set_epi32(0, form[2].negative, form[1].negative, form[0].negative), 31);
    const __m128 singles = _mm_or_ps(_mm256_cvtpd_ps(q), _mm_castsi128_ps(signs));
    _mm_storel_pi(reinterpret_cast<__m64*>(values), singles);
    _mm_store_ss(values + 2, _mm_movehl_ps(singles, singles));
    return true;
}

// Three tokens of 1 to 7 plain digits, as the integer scan reads them (GmsNumbers.h), each
// from 1 to `limit`; false for any other.
KORVELDWARF_VECTOR_CODE bool ThreeIntegers(const char* const stop[3], const int length[3],
                                           std::int32_t limit, std::int32_t* values) {
    if ((static_cast<unsigned>(length[0] - 1) >= 7) | (static_cast<unsigned>(length[1] - 1) >= 7) |
        (static_cast<unsigned>(length[2] - 1) >= 7))
        return false;
    __m256i runs;
    if (!ThreeRuns(LastDigits(stop[0], length[0]), LastDigits(stop[1], length[1]),
                   LastDigits(stop[2], length[2]), runs))
        return false;
    // Seven digits or fewer fit in the low doubleword of each lane; 1 .. limit is 0 .. limit - 1
    // after a subtraction of 1, as signed numbers.
    const __m128i three = _mm256_castsi256_si128(
        _mm256_permutevar8x32_epi32(runs, _mm256_setr_epi32(0, 2, 4, 6, 6, 6, 6, 6)));
    const __m128i belowOne = _mm_sub_epi32(three, _mm_set1_epi32(1));
    const __m128i outside = _mm_or_si128(_mm_cmpgt_epi32(_mm_setzero_si128(), belowOne),
                                         _mm_cmpgt_epi32(belowOne, _mm_set1_epi32(limit - 1)));
    if ((_mm_movemask_ps(_mm_castsi128_ps(outside)) & 7) != 0) return false;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(values), three);
    values[2] = _mm_extract_epi32(three, 2);
    return true;
}

// Bit i set where byte i of the 64 at p is at most ' ', and where it is a line feed.
KORVELDWARF_VECTOR_CODE void LineMasks(const char* p, std::uint64_t& blanks,
                                       std::uint64_t& lineFeeds) {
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

// One line at p of three reals, or of three integers from 1 to `limit`: its line feed, or
// nullptr.
template <class Value>
KORVELDWARF_VECTOR_CODE const char* ReadLine(const char* p, Value* values, std::int32_t limit) {
    std::uint64_t blanks, lineFeeds;
    LineMasks(p, blanks, lineFeeds);
    const std::uint64_t text = ~blanks;
    // Where tokens start (a byte that is not blank after one that is, or at p) and end (a
    // blank after one that is not). The top bit stands in for those past the 64 bytes.
    std::uint64_t starts = (text & ~(text << 1)) | std::uint64_t{1} << 63;
    std::uint64_t ends = (blanks & (text << 1)) | std::uint64_t{1} << 63;
    int at[3], length[3];
    const char* tokenEnds[3];
#pragma GCC unroll 3
    for (int k = 0; k < 3; ++k) {
        at[k] = static_cast<int>(_tzcnt_u64(starts));
        const auto stop = static_cast<int>(_tzcnt_u64(ends));
        length[k] = stop - at[k];
        tokenEnds[k] = p + stop;
        starts = _blsr_u64(starts);
        ends = _blsr_u64(ends);
    }
    // The third token starts before the line feed, so all three end before it.
    const auto lineEnd = static_cast<int>(_tzcnt_u64(lineFeeds));
    if (lineFeeds == 0 || at[2] >= lineEnd) return nullptr;
    if constexpr (std::is_same_v<Value, float>) {
        TokenForm form[3];
#pragma GCC unroll 3
        for (int k = 0; k < 3; ++k)
            form[k] = FormOf(p + at[k], length[k]);
        if (!(form[0].valid & form[1].valid & form[2].valid)) return nullptr;
        return ThreeReals(tokenEnds, form, values) ? p + lineEnd : nullptr;
    } else {
        return ThreeIntegers(tokenEnds, length, limit, values) ? p + lineEnd : nullptr;
    }
}

template <class Value>
[[gnu::target("avx2,bmi,bmi2")]] int ReadLines(const char*& p, const char* begin, const char* end,
                                               Value* values, int most, std::int32_t limit) {
    int read = 0;
    const char* q = p;
    for (; read < most && end - q >= kReach && q - begin >= 16; ++read) {
        const char* lineFeed = ReadLine(q, values + 3 * read, limit);
        if (!lineFeed) break;
        q = lineFeed + 1;
    }
    p = q;
    return read;
}

// Asked while the program's statics are made, perhaps before the run time has asked the
// processor itself.
const bool kHasVectorCode = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
           __builtin_cpu_supports("bmi2");
}();

} // namespace

int ReadRealLines(const char*& p, const char* begin, const char* end, float* values, int most) {
    return kHasVectorCode ? ReadLines(p, begin, end, values, most, 0) : 0;
}

int ReadIntegerLines(const char*& p, const char* begin, const char* end, std::int32_t* values,
                     int most, std::int32_t limit) {
    return kHasVectorCode && limit > 0 ? ReadLines(p, begin, end, values, most, limit) : 0;
}

#else

int ReadRealLines(const char*&, const char*, const char*, float*, int) {
    return 0;
}

int ReadIntegerLines(const char*&, const char*, const char*, std::int32_t*, int, std::int32_t) {
    return 0;
}

#endif
