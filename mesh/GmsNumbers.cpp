#include "GmsNumbers.h"

#include <charconv>
#include <limits>

using namespace gms_numbers;

namespace {

int HexDigit(char c) {
    if (IsDigit(c)) return c - '0';
    const char lower = static_cast<char>(c | 0x20);
    if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
    return -1;
}

// Powers of ten up to 10^22 are exact in a double (their reciprocals are in the header).
constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr std::int64_t kMaxPower = 22;

// w * 10^exponent for w below 2^53. The double q computed here lies within 2 units in its
// last place of the exact value (one rounding of an exact product, or a product of w and a
// rounded reciprocal). A double has 29 more fraction bits than a Single, and the Single
// rounding changes only at midpoints, whose low 29 bits are exactly 1 followed by zeros:
// when q is more than a few units away from such a pattern, the exact value rounds to the
// same Single as q. Near a midpoint, and outside the normal Single range, the exact path
// takes over.
bool FastReal(std::uint64_t w, std::int64_t exponent, float& out) {
    if (w >= (std::uint64_t{1} << 53) || exponent < -kMaxPower || exponent > kMaxPower)
        return false;
    const double q =
        static_cast<double>(w) * (exponent < 0 ? kReciprocals[-exponent] : kPowers[exponent]);
    if (q < std::numeric_limits<float>::min() || q > std::numeric_limits<float>::max())
        return false;
    if (NearSingleMidpoint(q)) return false;
    out = static_cast<float>(q);
    return true;
}

// Takes the digits at p into w while it has room; `taken` counts the digits that went
// into w, `dropped` those that did not fit. Returns the end of the digits. Runs of digits
// go eight at a time when `wide`, one at a time otherwise (cheaper for the usual single
// digit in front of a point).
template <bool wide>
const char* TakeDigits(const char* p, const char* end, std::uint64_t& w, std::int64_t& taken,
                       std::int64_t& dropped) {
    constexpr std::uint64_t kRoomFor8 = 100'000'000'000; // w * 10^8 + 99999999 < 2^64
    if constexpr (wide) {
        while (end - p >= 8 && w < kRoomFor8) {
            const DigitRun run = ScanDigitRun(p);
            w = w * kPowersOf10[run.count] + run.value;
            taken += run.count;
            p += run.count;
            if (run.count < 8) return p;
        }
    }
    constexpr std::uint64_t kRoomFor1 = (std::numeric_limits<std::uint64_t>::max() - 9) / 10;
    for (; IsDigit(*p); ++p) {
        if (w <= kRoomFor1) {
            w = w * 10 + static_cast<unsigned>(*p - '0');
            ++taken;
        } else {
            ++dropped;
        }
    }
    return p;
}

int DecimalDigitCount(std::uint64_t w) {
    int n = 1;
    for (; w >= 10; w /= 10)
        ++n;
    return n;
}

// Long mantissas, large exponents, near-midpoints and the subnormal range come here:
// [digits, stop) is the number without its sign, approximately w * 10^exponent.
float ExactReal(const char* digits, const char* stop, std::uint64_t w, std::int64_t exponent) {
    float value = 0.0f;
    const auto [end, error] = std::from_chars(digits, stop, value);
    (void)end;
    // from_chars leaves the value alone when the result leaves the Single range; w * 10^exponent
    // approximates the number well enough to tell an overflow from an underflow.
    if (error == std::errc::result_out_of_range)
        value = DecimalDigitCount(w) + exponent > 0 ? std::numeric_limits<float>::infinity() : 0.0f;
    return value;
}

} // namespace

NumberScan ScanGeneralGmsInteger(const char* p, const char* end, std::int32_t& value) {
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';

    // The largest magnitude the sign allows.
    const std::uint64_t limit = negative ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1;
    std::uint64_t magnitude = 0;
    const char* first;
    if (*p == '$' || (p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))) {
        p += *p == '$' ? 1 : 2;
        first = p;
        for (int d; (d = HexDigit(*p)) >= 0; ++p) {
            magnitude = magnitude * 16 + static_cast<unsigned>(d);
            if (magnitude > limit) return {p, false};
        }
    } else {
        first = p;
        for (;;) {
            if (end - p >= 8) {
                const DigitRun run = ScanDigitRun(p);
                magnitude = magnitude * kPowersOf10[run.count] + run.value;
                p += run.count;
                if (magnitude > limit) return {p, false};
                if (run.count < 8) break;
            } else {
                if (!IsDigit(*p)) break;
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

NumberScan ScanGeneralGmsReal(const char* p, const char* end, float& value) {
    // Signs are as likely as not: no branch on them.
    const bool negative = *p == '-';
    p += negative | (*p == '+');
    const char* digits = p;

    // The mantissa as an integer w and a power of ten. Digits that no longer fit in w
    // still count toward the power in front of the point; they leave the number to the
    // exact path.
    std::uint64_t w = 0;
    std::int64_t wholeTaken = 0, wholeDropped = 0, fractionTaken = 0, fractionDropped = 0;
    p = TakeDigits<false>(p, end, w, wholeTaken, wholeDropped);
    if (*p == '.') p = TakeDigits<true>(p + 1, end, w, fractionTaken, fractionDropped);
    if (wholeTaken + wholeDropped + fractionTaken + fractionDropped == 0) return {p, false};
    std::int64_t exponent = wholeDropped - fractionTaken;
    const bool truncated = wholeDropped + fractionDropped > 0;

    if (*p == 'e' || *p == 'E') {
        ++p;
        bool negativeExponent = false;
        if (*p == '+' || *p == '-') negativeExponent = *p++ == '-';
        if (!IsDigit(*p)) return {p, false};
        // Clamped far beyond any digit count a file can hold, so that millions of zeros in
        // the mantissa still count against the exponent, and the sum below cannot overflow.
        constexpr std::int64_t kExponentCap = 1'000'000'000'000'000;
        std::int64_t e = 0;
        for (; IsDigit(*p); ++p)
            if (e < kExponentCap) e = e * 10 + (*p - '0');
        exponent += negativeExponent ? -e : e;
    }

    float magnitude;
    if (w == 0)
        magnitude = 0.0f;
    else if (truncated || !FastReal(w, exponent, magnitude))
        magnitude = ExactReal(digits, p, w, exponent);
    value = std::bit_cast<float>(std::bit_cast<std::uint32_t>(magnitude) |
                                 static_cast<std::uint32_t>(negative) << 31);
    return {p, true};
}
