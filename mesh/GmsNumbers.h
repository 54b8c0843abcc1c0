#pragma once
// The two number forms of a GMS file, scanned in place from the reader's buffer. They sit
// in this header so that the reader's loops inline them. Nothing here looks at the C
// library's locale: the full stop is the only decimal separator, whatever the user's
// environment says.
//
// Each scan takes the bytes [p, end) and starts at the first byte of a number; *end must
// be readable and stop every scan (the reader keeps a NUL there). A scan stops at the first
// byte that cannot continue its number; the caller decides whether the number ended its
// token there.

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

struct NumberScan {
    const char* stop; // first byte not taken
    bool valid;       // the bytes before stop form a number of the form scanned
};

// The exact conversion behind ScanGmsReal's fast path, for the rare numbers it leaves:
// [digits, stop) is the number without its sign, approximately w * 10^exponent.
float ExactGmsReal(const char* digits, const char* stop, std::uint64_t w, std::int64_t exponent);

namespace gms_numbers {

inline bool isDigit(char c) {
    return static_cast<unsigned char>(c - '0') < 10;
}

inline int hexDigit(char c) {
    if (isDigit(c)) return c - '0';
    const char lower = static_cast<char>(c | 0x20);
    if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
    return -1;
}

constexpr std::uint32_t kPowersOf10[] = {1,      10,      100,      1000,     10000,
                                         100000, 1000000, 10000000, 100000000};

// The run of up to 8 decimal digits at p, eight bytes at a time (the bytes are little-endian
// in a word): `count` digits of `value`. Needs 8 readable bytes at p.
struct DigitRun {
    std::uint32_t value;
    int count;
};

inline DigitRun digitRun(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    const std::uint64_t t = word ^ 0x3030303030303030; // digit bytes become 0 .. 9
    // A byte's top bit is set where t is above 9; the first such byte ends the run.
    const std::uint64_t nonDigit =
        (((t & 0x7F7F7F7F7F7F7F7F) + 0x7676767676767676) | t) & 0x8080808080808080;
    const int count = nonDigit ? __builtin_ctzll(nonDigit) / 8 : 8;
    if (count == 0) return {0, 0};
    // Move the run to the top bytes; the bytes after it fall out, and the zeros that come
    // in front are leading zeros.
    std::uint64_t v = t << (64 - 8 * count);
    v = v * 10 + (v >> 8);
    v = (((v & 0x000000FF000000FF) * (100 + (std::uint64_t{1000000} << 32))) +
         (((v >> 16) & 0x000000FF000000FF) * (1 + (std::uint64_t{10000} << 32)))) >>
        32;
    return {static_cast<std::uint32_t>(v), count};
}

// Powers of ten up to 10^22 are exact in a double; their reciprocals are correctly rounded.
constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr double kReciprocals[] = {1e-0,  1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,
                                   1e-8,  1e-9,  1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15,
                                   1e-16, 1e-17, 1e-18, 1e-19, 1e-20, 1e-21, 1e-22};
constexpr std::int64_t kMaxPower = 22;

// True when a double lies within 4 units in its last place of a midpoint between two
// Singles of the normal range: a double has 29 more fraction bits than a Single, and a
// midpoint has exactly the top one of them set.
inline bool nearSingleMidpoint(double q) {
    constexpr std::uint64_t kMidpoint = std::uint64_t{1} << 28;
    const std::uint64_t low = std::bit_cast<std::uint64_t>(q) & ((kMidpoint << 1) - 1);
    return low - kMidpoint + 4 <= 8; // one comparison, as unsigned
}

// w * 10^exponent for w below 2^53. The double q computed here lies within 2 units in its
// last place of the exact value (one rounding of an exact product, or a product of w and a
// rounded reciprocal). A double has 29 more fraction bits than a Single, and the Single
// rounding changes only at midpoints, whose low 29 bits are exactly 1 followed by zeros:
// when q is more than a few units away from such a pattern, the exact value rounds to the
// same Single as q. Near a midpoint, and outside the normal Single range, the exact path
// takes over.
inline bool fastReal(std::uint64_t w, std::int64_t exponent, float& out) {
    if (w >= (std::uint64_t{1} << 53) || exponent < -kMaxPower || exponent > kMaxPower)
        return false;
    const double q =
        static_cast<double>(w) * (exponent < 0 ? kReciprocals[-exponent] : kPowers[exponent]);
    if (q < std::numeric_limits<float>::min() || q > std::numeric_limits<float>::max())
        return false;
    if (nearSingleMidpoint(q)) return false;
    out = static_cast<float>(q);
    return true;
}

// Takes the digits at p into w while it has room; `taken` counts the digits that went
// into w, `dropped` those that did not fit. Returns the end of the digits. Runs of digits
// go eight at a time when `wide`, one at a time otherwise (cheaper for the usual single
// digit in front of a point).
template <bool wide>
[[gnu::always_inline]] inline const char* takeDigits(const char* p, const char* end,
                                                     std::uint64_t& w, std::int64_t& taken,
                                                     std::int64_t& dropped) {
    constexpr std::uint64_t kRoomFor8 = 100'000'000'000; // w * 10^8 + 99999999 < 2^64
    if constexpr (wide) {
        while (end - p >= 8 && w < kRoomFor8) {
            const DigitRun run = digitRun(p);
            w = w * kPowersOf10[run.count] + run.value;
            taken += run.count;
            p += run.count;
            if (run.count < 8) return p;
        }
    }
    constexpr std::uint64_t kRoomFor1 = (std::numeric_limits<std::uint64_t>::max() - 9) / 10;
    for (; isDigit(*p); ++p) {
        if (w <= kRoomFor1) {
            w = w * 10 + static_cast<unsigned>(*p - '0');
            ++taken;
        } else {
            ++dropped;
        }
    }
    return p;
}

// The usual form of a real, [-]digits[.digits] with at most 15 digits and no exponent, in
// one sweep of word-wide digit runs. nullptr leaves the number to the general scan. Needs
// 32 readable bytes at p.
[[gnu::always_inline]] inline const char* plainReal(const char* p, float& value) {
    const bool negative = *p == '-';
    p += negative;
    // In front of the point there is mostly a single digit.
    std::uint64_t w;
    int wholeCount;
    if (isDigit(p[0]) && p[1] == '.') {
        w = static_cast<unsigned>(p[0] - '0');
        wholeCount = 1;
        ++p;
    } else {
        const DigitRun whole = digitRun(p);
        if (whole.count == 0 || whole.count == 8) return nullptr;
        w = whole.value;
        wholeCount = whole.count;
        p += wholeCount;
    }
    int fraction = 0;
    if (*p == '.') {
        ++p;
        DigitRun run = digitRun(p);
        for (int runs = 0; run.count > 0; ++runs) {
            // Wraps harmlessly past 19 digits: such numbers are refused just below.
            w = w * kPowersOf10[run.count] + run.value;
            fraction += run.count;
            p += run.count;
            // Most fractions end within the first run, or right after a full one.
            if (run.count < 8 || runs == 1 || !isDigit(*p)) break;
            run = digitRun(p);
        }
        if (wholeCount + fraction > 15 || isDigit(*p)) return nullptr;
    }
    if ((*p | 0x20) == 'e') return nullptr;
    // As in fastReal, but with at most 15 digits and no exponent the value lies between
    // 1e-15 and 1e15 (or is 0), well inside the normal Single range.
    const double q = static_cast<double>(w) * kReciprocals[fraction];
    if (nearSingleMidpoint(q)) return nullptr;
    const auto magnitude = static_cast<float>(q);
    value = std::bit_cast<float>(std::bit_cast<std::uint32_t>(magnitude) |
                                 static_cast<std::uint32_t>(negative) << 31);
    return p;
}

} // namespace gms_numbers

// An optional sign, then decimal digits, or hexadecimal digits after "$" or "0x", within
// the signed 32-bit range.
[[gnu::always_inline]] inline NumberScan ScanGmsInteger(const char* p, const char* end,
                                                        std::int32_t& value) {
    using namespace gms_numbers;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';

    // The largest magnitude the sign allows.
    const std::uint64_t limit = negative ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1;
    std::uint64_t magnitude = 0;
    const char* first;
    if (*p == '$' || (p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))) {
        p += *p == '$' ? 1 : 2;
        first = p;
        for (int d; (d = hexDigit(*p)) >= 0; ++p) {
            magnitude = magnitude * 16 + static_cast<unsigned>(d);
            if (magnitude > limit) return {p, false};
        }
    } else {
        first = p;
        for (;;) {
            if (end - p >= 8) {
                const DigitRun run = digitRun(p);
                magnitude = magnitude * kPowersOf10[run.count] + run.value;
                p += run.count;
                if (magnitude > limit) return {p, false};
                if (run.count < 8) break;
            } else {
                if (!isDigit(*p)) break;
                magnitude = magnitude * 10 + static_cast<unsigned>(*p++ - '0');
                if (magnitude > limit) return {p, false};
            }
        }
    }
    if (p == first) return {p, false};
    const auto signedValue = static_cast<std::int64_t>(magnitude);
    value = static_cast<std::int32_t>(negative ? -signedValue : signedValue);
    return {p, true};
}

// An optional sign, digits with an optional fraction after a full stop, and an optional
// exponent (E or e, an optional sign, digits); rounded to the nearest Single. Values beyond
// the Single range round to an infinity, values below its smallest step to zero.
[[gnu::always_inline]] inline NumberScan ScanGmsReal(const char* p, const char* end, float& value) {
    using namespace gms_numbers;
    if (end - p >= 32)
        if (const char* stop = plainReal(p, value)) return {stop, true};

    // Signs are as likely as not: no branch on them.
    const bool negative = *p == '-';
    p += negative | (*p == '+');
    const char* digits = p;

    // The mantissa as an integer w and a power of ten. Digits that no longer fit in w
    // still count toward the power in front of the point; they leave the number to the
    // exact path.
    std::uint64_t w = 0;
    std::int64_t wholeTaken = 0, wholeDropped = 0, fractionTaken = 0, fractionDropped = 0;
    p = takeDigits<false>(p, end, w, wholeTaken, wholeDropped);
    if (*p == '.') p = takeDigits<true>(p + 1, end, w, fractionTaken, fractionDropped);
    if (wholeTaken + wholeDropped + fractionTaken + fractionDropped == 0) return {p, false};
    std::int64_t exponent = wholeDropped - fractionTaken;
    const bool truncated = wholeDropped + fractionDropped > 0;

    if (*p == 'e' || *p == 'E') {
        ++p;
        bool negativeExponent = false;
        if (*p == '+' || *p == '-') negativeExponent = *p++ == '-';
        if (!isDigit(*p)) return {p, false};
        // Clamped far beyond any digit count a file can hold, so that millions of zeros in
        // the mantissa still count against the exponent, and the sum below cannot overflow.
        constexpr std::int64_t kExponentCap = 1'000'000'000'000'000;
        std::int64_t e = 0;
        for (; isDigit(*p); ++p)
            if (e < kExponentCap) e = e * 10 + (*p - '0');
        exponent += negativeExponent ? -e : e;
    }

    float magnitude;
    if (w == 0)
        magnitude = 0.0f;
    else if (truncated || !fastReal(w, exponent, magnitude))
        magnitude = ExactGmsReal(digits, p, w, exponent);
    value = std::bit_cast<float>(std::bit_cast<std::uint32_t>(magnitude) |
                                 static_cast<std::uint32_t>(negative) << 31);
    return {p, true};
}
