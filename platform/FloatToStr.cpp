#include "FloatToStr.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int kDigits = 15;

// The decimal digits of a value rounded to 15 significant digits, half away from
// zero, and the power of ten of the first one.
struct Decimal {
    char digits[kDigits];
    int count; // digits left after dropping trailing zeros, at least 1
    int exponent;
};

Decimal RoundTo15(double magnitude) {
    // Every float has a finite decimal expansion; 120 digits after the point hold it
    // exactly, so the rounding below sees the true value.
    char exact[160];
    const auto result =
        std::to_chars(exact, exact + sizeof exact, magnitude, std::chars_format::scientific, 120);
    const char* e = std::find(exact, result.ptr, 'e');

    // exact is "d.ddd...e±xx": the digits are exact[0] and exact[2 .. e).
    Decimal d{};
    d.exponent = std::atoi(e + 1);
    d.digits[0] = exact[0];
    for (int i = 1; i < kDigits; ++i)
        d.digits[i] = exact[i + 1];
    if (exact[kDigits + 1] >= '5') {
        int i = kDigits - 1;
        while (i >= 0 && d.digits[i] == '9')
            d.digits[i--] = '0';
        if (i >= 0) {
            ++d.digits[i];
        } else {
            d.digits[0] = '1';
            ++d.exponent;
        }
    }
    d.count = kDigits;
    while (d.count > 1 && d.digits[d.count - 1] == '0')
        --d.count;
    return d;
}

// The text is put together in a buffer on the stack and copied into a QString once,
// so a conversion costs that string's one allocation.
class TextBuffer {
public:
    void Put(char c) { chars_[size_++] = QLatin1Char(c); }
    void Put(QChar c) { chars_[size_++] = c; }
    void Put(const char* digits, int count) {
        for (int i = 0; i < count; ++i)
            Put(digits[i]);
    }
    void PutInteger(int value) {
        char digits[12];
        const auto result = std::to_chars(digits, digits + sizeof digits, value);
        Put(digits, static_cast<int>(result.ptr - digits));
    }
    QString ToString() const { return QString(chars_, size_); }

private:
    QChar chars_[48];
    int size_ = 0;
};

void PutFixed(TextBuffer& text, const Decimal& d, QChar separator) {
    if (d.exponent < 0) {
        text.Put('0');
        text.Put(separator);
        for (int i = 0; i < -d.exponent - 1; ++i)
            text.Put('0');
        text.Put(d.digits, d.count);
        return;
    }
    const int whole = d.exponent + 1;
    for (int i = 0; i < whole; ++i)
        text.Put(i < d.count ? d.digits[i] : '0');
    if (d.count > whole) {
        text.Put(separator);
        text.Put(d.digits + whole, d.count - whole);
    }
}

void PutScientific(TextBuffer& text, const Decimal& d, QChar separator) {
    text.Put(d.digits[0]);
    if (d.count > 1) {
        text.Put(separator);
        text.Put(d.digits + 1, d.count - 1);
    }
    text.Put('E');
    text.PutInteger(d.exponent);
}

} // namespace

QString FloatToStr(float value, QChar decimalSeparator) {
    if (std::isnan(value)) return QStringLiteral("NAN");
    if (std::isinf(value)) return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (value == 0.0f) return QStringLiteral("0");

    const Decimal d = RoundTo15(std::fabs(static_cast<double>(value)));
    TextBuffer text;
    if (value < 0) text.Put('-');
    if (d.exponent >= -4 && d.exponent < kDigits)
        PutFixed(text, d, decimalSeparator);
    else
        PutScientific(text, d, decimalSeparator);
    return text.ToString();
}

QString FloatToStr(float value) {
    const QString point = QLocale().decimalPoint();
    return FloatToStr(value, point.isEmpty() ? QLatin1Char('.') : point.front());
}
