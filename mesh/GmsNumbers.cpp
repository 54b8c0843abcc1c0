#include "GmsNumbers.h"

#include <bit>
#include <charconv>
#include <limits>

namespace {

bool isDigit(char c) {
    return static_cast<unsigned char>(c - '0') < 10;
}

int hexDigit(char c) {
    if (isDigit(c)) return c - '0';
    const char lower = static_cast<char>(c | 0x20);
    if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
    return -1;
}

int decimalDigitCount(std::uint64_t w) {
    int n = 1;
    while (w >= 10) {
        w /= 10;
        ++n;
    }
    return n;
}

// Powers of ten that a double holds exactly.
constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr std::int64_t kMaxExactPower = 22;
constexpr std::uint64_t kMaxExactMantissa = std::uint64_t{1} << 53;

// w * 10^exponent for an exact w and an exact power is one correctly rounded double
// operation. Rounding that double to a Single is then correct as well, unless the double
// landed exactly on a midpoint between two Singles (the only case where rounding twice
// can differ from rounding once): there, and outside the normal Single range, we give up.
bool fastReal(std::uint64_t w, std::int64_t exponent, float& out) {
    if (w > kMaxExactMantissa || exponent < -kMaxExactPower || exponent > kMaxExactPower)
        return false;
    const double q = exponent < 0 ? static_cast<double>(w) / kExactPowers[-exponent]
                                  : static_cast<double>(w) * kExactPowers[exponent];
    if (q < std::numeric_limits<float>::min() || q > std::numeric_limits<float>::max())
        return false;
    // A double has 29 more fraction bits than a Single; a midpoint has exactly the top one set.
    constexpr std::uint64_t kLowBits = (std::uint64_t{1} << 29) - 1;
    if ((std::bit_cast<std::uint64_t>(q) & kLowBits) == (std::uint64_t{1} << 28)) return false;
    out = static_cast<float>(q);
    return true;
}

// The exact conversion for everything the fast path leaves: long mantissas, large
// exponents, midpoints and the subnormal range.
float exactReal(const char* digits, const char* stop, std::uint64_t w, std::int64_t exponent) {
    float value = 0.0f;
    const auto [end, error] = std::from_chars(digits, stop, value);
    (void)end;
    // from_chars leaves the value alone when the result leaves the Single range; w * 10^exponent
    // approximates the number well enough to tell an overflow from an underflow.
    if (error == std::errc::result_out_of_range)
        value = decimalDigitCount(w) + exponent > 0 ? std::numeric_limits<float>::infinity() : 0.0f;
    return value;
}

} // namespace

NumberScan ScanGmsInteger(const char* p, std::int32_t& value) {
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
        for (; isDigit(*p); ++p) {
            magnitude = magnitude * 10 + static_cast<unsigned>(*p - '0');
            if (magnitude > limit) return {p, false};
        }
    }
    if (p == first) return {p, false};
    const auto signedValue = static_cast<std::int64_t>(magnitude);
    value = static_cast<std::int32_t>(negative ? -signedValue : signedValue);
    return {p, true};
}

NumberScan ScanGmsReal(const char* p, float& value) {
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    const char* digits = p;

    // The mantissa as an integer w and a power of ten; past 19 digits w stops growing and
    // the exact path takes over.
    constexpr std::uint64_t kGrowLimit = (std::numeric_limits<std::uint64_t>::max() - 9) / 10;
    std::uint64_t w = 0;
    std::int64_t exponent = 0;
    bool truncated = false;
    bool anyDigit = false;
    for (; isDigit(*p); ++p) {
        anyDigit = true;
        if (w <= kGrowLimit) {
            w = w * 10 + static_cast<unsigned>(*p - '0');
        } else {
            truncated = true;
            ++exponent;
        }
    }
    if (*p == '.') {
        for (++p; isDigit(*p); ++p) {
            anyDigit = true;
            if (w <= kGrowLimit) {
                w = w * 10 + static_cast<unsigned>(*p - '0');
                --exponent;
            } else {
                truncated = true;
            }
        }
    }
    if (!anyDigit) return {p, false};

    if (*p == 'e' || *p == 'E') {
        ++p;
        bool negativeExponent = false;
        if (*p == '+' || *p == '-') negativeExponent = *p++ == '-';
        if (!isDigit(*p)) return {p, false};
        // Far beyond any Single; clamping keeps the sum below from overflowing.
        std::int64_t e = 0;
        for (; isDigit(*p); ++p)
            if (e < 1'000'000) e = e * 10 + (*p - '0');
        exponent += negativeExponent ? -e : e;
    }

    float magnitude;
    if (w == 0)
        magnitude = 0.0f;
    else if (truncated || !fastReal(w, exponent, magnitude))
        magnitude = exactReal(digits, p, w, exponent);
    value = negative ? -magnitude : magnitude;
    return {p, true};
}
