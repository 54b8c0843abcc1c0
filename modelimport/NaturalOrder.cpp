/*
 * Walks two names in step, weighing digit runs as numbers and other characters as unsigned bytes;
 * the first difference decides, and leading zeros matter once the rest ties.
 */
#include "NaturalOrder.h"

#include <cstddef>

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The digit run starting at `at`, without its leading zeros.
struct DigitRun {
    std::string_view value;
    std::size_t zeros;
    std::size_t end;
};

DigitRun ScanDigitRun(std::string_view s, std::size_t at) {
    std::size_t end = at;
    while (end < s.size() && IsDigit(s[end]))
        ++end;
    std::size_t first = at;
    // Stops at the last digit, so "000" gives the value "0" with two zeros, not an empty value.
    while (first + 1 < end && s[first] == '0')
        ++first;
    return {s.substr(first, end - first), first - at, end};
}

} // namespace

bool NaturalLess(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    int zerosOrder = 0; // the first difference in leading zeros, for a tie
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            const DigitRun x = ScanDigitRun(a, i), y = ScanDigitRun(b, j);
            // Without leading zeros the longer run is the larger number, so nothing is converted
            // or can overflow: 10 beats 9 by length, 12 beats 10 by characters.
            if (x.value.size() != y.value.size()) return x.value.size() < y.value.size();
            if (x.value != y.value) return x.value < y.value;
            if (zerosOrder == 0 && x.zeros != y.zeros) zerosOrder = x.zeros < y.zeros ? -1 : 1;
            i = x.end;
            j = y.end;
            continue;
        }
        if (a[i] != b[j])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
        ++i;
        ++j;
    }
    if ((a.size() - i) != (b.size() - j)) return a.size() - i < b.size() - j;
    if (zerosOrder != 0) return zerosOrder < 0;
    return a < b;
}
