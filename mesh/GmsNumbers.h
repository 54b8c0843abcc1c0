#pragma once
// The two number forms of a GMS file, scanned in place from the reader's buffer. The usual
// short forms sit in this header so that the reader's loops inline them; everything else
// goes to the general scans in GmsNumbers.cpp, out of line, which keeps those loops small.
// Nothing here looks at the C library's locale: the full stop is the only decimal
// separator, whatever the user's environment says.
//
// Each scan takes the bytes [p, end) and starts at the first byte of a number; *end must
// be readable and stop every scan (the reader keeps a NUL there). A scan stops at the first
// byte that cannot continue its number; the caller decides whether the number ended its
// token there.

#include <bit>
#include <cstdint>
#include <cstring>

struct NumberScan {
    const char* stop; // first byte not taken
    bool valid;       // the bytes before stop form a number of the form scanned
};

// The general scans, for the forms the inline paths below leave.
NumberScan ScanGeneralGmsInteger(const char* p, const char* end, std::int32_t& value);
NumberScan ScanGeneralGmsReal(const char* p, const char* end, float& value);

namespace gms_numbers {

inline bool IsDigit(char c) {
    return static_cast<unsigned char>(c - '0') < 10;
}

constexpr std::uint32_t kPowersOf10[] = {1,      10,      100,      1000,     10000,
                                         100000, 1000000, 10000000, 100000000};

// The run of up to 8 decimal digits at p, eight bytes at a time (the bytes are little-endian
// in a word): `count` digits of `value`. Needs 8 readable bytes at p.
struct DigitRun {
    std::uint32_t value;
    int count;
};

inline DigitRun ScanDigitRun(const char* p) {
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

// Powers of ten down to 10^-22, correctly rounded.
constexpr double kReciprocals[] = {1e-0,  1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,
                                   1e-8,  1e-9,  1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15,
                                   1e-16, 1e-17, 1e-18, 1e-19, 1e-20, 1e-21, 1e-22};

// True when a double lies within 4 units in its last place of a midpoint between two
// Singles of the normal range: a double has 29 more fraction bits than a Single, and a
// midpoint has exactly the top one of them set.
inline bool NearSingleMidpoint(double q) {
    constexpr std::uint64_t kMidpoint = std::uint64_t{1} << 28;
    const std::uint64_t low = std::bit_cast<std::uint64_t>(q) & ((kMidpoint << 1) - 1);
    return low - kMidpoint + 4 <= 8; // one comparison, as unsigned
}

// The Single nearest w * 10^-fraction for at most 15 digits, with the sign; false near a
// midpoint between two Singles. As in the general scan's conversion through a double
// (GmsNumbers.cpp), but with at most 15 digits and no exponent the value lies between
// 1e-15 and 1e15 (or is 0), well inside the normal Single range.
[[gnu::always_inline]] inline bool PlainValue(std::uint64_t w, int fraction, bool negative,
                                              float& value) {
    // Below 10^15, w converts as a signed number: no test of its top bit.
    const double q = static_cast<double>(static_cast<std::int64_t>(w)) * kReciprocals[fraction];
    if (NearSingleMidpoint(q)) return false;
    const auto magnitude = static_cast<float>(q);
    value = std::bit_cast<float>(std::bit_cast<std::uint32_t>(magnitude) |
                                 static_cast<std::uint32_t>(negative) << 31);
    return true;
}

// The usual form of a real, [-]digits[.digits] with at most 15 digits and no exponent,
// followed by a blank, in one sweep of word-wide digit runs. nullptr leaves the number to
// the general scan. Needs 32 readable bytes at p.
[[gnu::always_inline]] inline const char* PlainReal(const char* p, float& value) {
    const bool negative = *p == '-';
    p += negative;
    // In front of the point there is mostly a single digit.
    std::uint64_t w;
    int wholeCount;
    if (IsDigit(p[0]) && p[1] == '.') {
        w = static_cast<unsigned>(p[0] - '0');
        wholeCount = 1;
        ++p;
    } else {
        const DigitRun whole = ScanDigitRun(p);
        if (whole.count == 0 || whole.count == 8) return nullptr;
        w = whole.value;
        wholeCount = whole.count;
        p += wholeCount;
    }
    int fraction = 0;
    if (*p == '.') {
        ++p;
        DigitRun run = ScanDigitRun(p);
        for (int runs = 0; run.count > 0; ++runs) {
            // Wraps harmlessly past 19 digits: such numbers are refused just below.
            w = w * kPowersOf10[run.count] + run.value;
            fraction += run.count;
            p += run.count;
            // Most fractions end within the first run, or right after a full one.
            if (run.count < 8 || runs == 1 || !IsDigit(*p)) break;
            run = ScanDigitRun(p);
        }
        if (wholeCount + fraction > 15) return nullptr;
    }
    // A blank ends the token: no further digit, no exponent, nothing else. The general
    // scan judges whatever follows instead.
    if (static_cast<unsigned char>(*p) > ' ') return nullptr;
    return PlainValue(w, fraction, negative, value) ? p : nullptr;
}

} // namespace gms_numbers

// An optional sign, then decimal digits, or hexadecimal digits after "$" or "0x", within
// the signed 32-bit range.
[[gnu::always_inline]] inline NumberScan ScanGmsInteger(const char* p, const char* end,
                                                        std::int32_t& value) {
    using namespace gms_numbers;
    // The usual form, up to 7 plain digits followed by a blank, cannot leave the range.
    if (end - p >= 8) {
        const DigitRun run = ScanDigitRun(p);
        if (static_cast<unsigned>(run.count - 1) < 7 &&
            static_cast<unsigned char>(p[run.count]) <= ' ') {
            value = static_cast<std::int32_t>(run.value);
            return {p + run.count, true};
        }
    }
    return ScanGeneralGmsInteger(p, end, value);
}

// An optional sign, digits with an optional fraction after a full stop, and an optional
// exponent (E or e, an optional sign, digits); rounded to the nearest Single. Values beyond
// the Single range round to an infinity, values below its smallest step to zero.
[[gnu::always_inline]] inline NumberScan ScanGmsReal(const char* p, const char* end, float& value) {
    if (end - p >= 32)
        if (const char* stop = gms_numbers::PlainReal(p, value)) return {stop, true};
    return ScanGeneralGmsReal(p, end, value);
}
