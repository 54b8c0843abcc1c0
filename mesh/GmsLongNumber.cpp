#include "GmsLongNumber.h"

#include "GmsNumbers.h"
#include "GmsWindows.h"

#include <algorithm>
#include <charconv>
#include <cstring>

using namespace gms_numbers;

namespace {

constexpr std::uint64_t kZeros = 0x3030303030303030; // "00000000"
// As the general scan's: far beyond any exponent that a Single or a file's digits can use.
constexpr std::int64_t kExponentCap = 1'000'000'000'000'000;

std::uint64_t Word(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    return word;
}

bool AllDigits(std::uint64_t word) {
    const std::uint64_t t = word ^ kZeros;
    return ((((t & 0x7F7F7F7F7F7F7F7F) + 0x7676767676767676) | t) & 0x8080808080808080) == 0;
}

int HexDigit(char c) {
    if (IsDigit(c)) return c - '0';
    const char lower = static_cast<char>(c | 0x20);
    if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
    return -1;
}

} // namespace

const char* GmsLongNumber::Take(const char* p, const char* end) {
    while (p != end) {
        const char c = *p;
        if (static_cast<unsigned char>(c) <= ' ') return p;
        switch (part_) {
        case Part::Sign:
            if (c == '+' || c == '-') {
                negative_ = c == '-';
                ++p;
            }
            part_ = Part::Whole;
            break;
        case Part::Whole:
        case Part::Fraction:
            if (form_ == Form::Integer) {
                if (c == '$') {
                    part_ = Part::Hex;
                    ++p;
                } else if (c == '0') {
                    part_ = Part::LeadingZero;
                    anyDigit_ = true;
                    ++p;
                } else {
                    part_ = IsDigit(c) ? Part::Decimal : Part::Invalid;
                }
            } else if (IsDigit(c)) {
                p = TakeRealDigits(p, end);
            } else if (c == '.' && part_ == Part::Whole) {
                part_ = Part::Fraction;
                ++p;
            } else if ((c == 'e' || c == 'E') && anyDigit_) {
                part_ = Part::ExponentMark;
                ++p;
            } else {
                part_ = Part::Invalid;
            }
            break;
        case Part::ExponentMark:
            if (c == '+' || c == '-') {
                negativeExponent_ = c == '-';
                part_ = Part::ExponentSign;
                ++p;
            } else {
                part_ = IsDigit(c) ? Part::Exponent : Part::Invalid;
            }
            break;
        case Part::ExponentSign:
            part_ = IsDigit(c) ? Part::Exponent : Part::Invalid;
            break;
        case Part::Exponent:
            if (!IsDigit(c)) {
                part_ = Part::Invalid;
                break;
            }
            // Leading zeros and the digits past the cap change nothing: eight at a time.
            while (end - p >= 8 && (exponent_ == 0 || exponent_ >= kExponentCap) &&
                   AllDigits(Word(p)) && (exponent_ != 0 || Word(p) == kZeros))
                p += 8;
            for (; p != end && IsDigit(*p); ++p)
                if (exponent_ < kExponentCap) exponent_ = exponent_ * 10 + (*p - '0');
            break;
        case Part::LeadingZero:
            if (c == 'x' || c == 'X') {
                part_ = Part::Hex;
                anyDigit_ = false;
                ++p;
            } else {
                part_ = IsDigit(c) ? Part::Decimal : Part::Invalid;
            }
            break;
        case Part::Decimal:
        case Part::Hex:
            p = TakeInteger(p, end);
            break;
        case Part::Invalid:
            return FirstGmsBlank(p, end);
        }
    }
    return p;
}

// A run of a real's digits. Leading zeros and the digits past those kept only move the
// point or set `dropped_`: they go eight at a time.
const char* GmsLongNumber::TakeRealDigits(const char* p, const char* end) {
    const bool whole = part_ == Part::Whole;
    anyDigit_ = true;
    for (;;) {
        if (keptCount_ == 0 || keptCount_ == kKeptDigits)
            for (std::uint64_t word; end - p >= 8 && AllDigits(word = Word(p)); p += 8) {
                if (keptCount_ == 0) {
                    if (word != kZeros) break;
                    if (!whole) scale_ -= 8;
                } else {
                    dropped_ = dropped_ || word != kZeros;
                    if (whole) scale_ += 8;
                }
            }
        if (p == end || !IsDigit(*p)) return p;
        const char digit = *p++;
        if (keptCount_ == 0 && digit == '0') {
            if (!whole) --scale_;
            continue;
        }
        if (keptCount_ < kKeptDigits)
            kept_[keptCount_++] = digit;
        else
            dropped_ = dropped_ || digit != '0';
        if (whole) ++scale_;
    }
}

// An integer's digits, decimal or hexadecimal, until the magnitude leaves the range the
// sign allows. Leading zeros go eight at a time.
const char* GmsLongNumber::TakeInteger(const char* p, const char* end) {
    const std::uint64_t limit = negative_ ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1;
    const bool hex = part_ != Part::Decimal;
    for (; p != end; ++p) {
        while (magnitude_ == 0 && end - p >= 8 && Word(p) == kZeros) {
            p += 8;
            anyDigit_ = true;
        }
        if (p == end) break;
        const int digit = hex ? HexDigit(*p) : (IsDigit(*p) ? *p - '0' : -1);
        if (digit < 0) {
            if (static_cast<unsigned char>(*p) > ' ') part_ = Part::Invalid;
            return p;
        }
        magnitude_ = magnitude_ * (hex ? 16 : 10) + static_cast<unsigned>(digit);
        anyDigit_ = true;
        if (magnitude_ > limit) {
            part_ = Part::Invalid;
            return p + 1;
        }
    }
    return p;
}

bool GmsLongNumber::Integer(std::int32_t& value) const {
    if (form_ != Form::Integer || !anyDigit_ || part_ == Part::Invalid) return false;
    const auto magnitude = static_cast<std::int64_t>(magnitude_);
    value = static_cast<std::int32_t>(negative_ ? -magnitude : magnitude);
    return true;
}

// The kept digits make a short token of the same value as far as a Single can tell, and
// the general scan converts that.
bool GmsLongNumber::Real(float& value) const {
    if (form_ != Form::Real || !anyDigit_ ||
        (part_ != Part::Whole && part_ != Part::Fraction && part_ != Part::Exponent))
        return false;
    char text[kKeptDigits + 32];
    char* t = text;
    if (negative_) *t++ = '-';
    *t++ = '0';
    if (keptCount_ > 0) {
        *t++ = '.';
        t = std::copy(kept_, kept_ + keptCount_, t);
        // Any nonzero digit dropped lies strictly between the kept digits and the next
        // step of the last of them: so does a 1 just below them.
        if (dropped_) *t++ = '1';
        *t++ = 'e';
        t = std::to_chars(t, text + sizeof text - 1,
                          scale_ + (negativeExponent_ ? -exponent_ : exponent_))
                .ptr;
    }
    *t = '\0';
    return ScanGeneralGmsReal(text, t, value).valid;
}
