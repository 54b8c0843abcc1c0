#pragma once
// A number too long for the reader's window, taken in pieces as the file streams past, so
// that a token of any length costs a fixed few KiB. Of a real only the significant digits
// that can change its rounding to a Single are kept (a midpoint between two Singles has at
// most 113 of them); of the rest it is known whether any was not zero. The exponents
// saturate far beyond the Single range, as the general scan's do. For every token it gives
// what ScanGeneralGmsReal / ScanGeneralGmsInteger give for the token held whole.

#include <cstdint>

class GmsLongNumber {
public:
    enum class Form { Real, Integer };
    explicit GmsLongNumber(Form form) : form_(form) {}

    // Takes the token's bytes from p on, up to its first blank or `end`; returns where it
    // took them to (a blank, or end when the token may go on in the next piece).
    const char* Take(const char* p, const char* end);

    // Once the token has ended: whether it is a number of its form, and then its value.
    bool Real(float& value) const;
    bool Integer(std::int32_t& value) const;

    // Far more significant digits than a correct rounding to a Single can look at.
    static constexpr int kKeptDigits = 800;

private:
    enum class Part {
        Sign,
        Whole, // a real's digits in front of the point, or an integer's first byte
        Fraction,
        ExponentMark, // after the E
        ExponentSign,
        Exponent,
        LeadingZero, // an integer's first digit 0, which may begin "0x"
        Decimal,
        Hex,     // after "$" or "0x"
        Invalid, // the token cannot be a number any more
    };

    const char* TakeRealDigits(const char* p, const char* end);
    const char* TakeInteger(const char* p, const char* end);

    const Form form_;
    Part part_ = Part::Sign;
    bool negative_ = false;
    bool anyDigit_ = false;
    // A real: 0.kept_ x 10^(scale_ + the exponent), plus something below the last kept digit
    // when `dropped_`.
    char kept_[kKeptDigits];
    int keptCount_ = 0;
    bool dropped_ = false;
    std::int64_t scale_ = 0;
    bool negativeExponent_ = false;
    std::int64_t exponent_ = 0;
    // An integer's magnitude, until it leaves the range (the token is then invalid).
    std::uint64_t magnitude_ = 0;
};
