#include "GmsNumbers.h"

#include <charconv>

namespace {

int decimalDigitCount(std::uint64_t w) {
    int n = 1;
    for (; w >= 10; w /= 10)
        ++n;
    return n;
}

} // namespace

// Long mantissas, large exponents, near-midpoints and the subnormal range come here.
float ExactGmsReal(const char* digits, const char* stop, std::uint64_t w, std::int64_t exponent) {
    float value = 0.0f;
    const auto [end, error] = std::from_chars(digits, stop, value);
    (void)end;
    // from_chars leaves the value alone when the result leaves the Single range; w * 10^exponent
    // approximates the number well enough to tell an overflow from an underflow.
    if (error == std::errc::result_out_of_range)
        value = decimalDigitCount(w) + exponent > 0 ? std::numeric_limits<float>::infinity() : 0.0f;
    return value;
}
