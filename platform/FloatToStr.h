#pragma once
// Number to text as the panel shows it: a Single widened exactly and written in the
// general format with 15 significant digits.

#include <QString>

// Fixed notation for magnitudes from 0.0001 to below 10^15, scientific outside it
// ("1.49011614158923E-9": one digit, the separator and the rest, then "E", a minus
// only for a negative exponent, no leading zeros). Trailing zeros are dropped; zero
// is "0"; infinities and NaN are "INF", "-INF" and "NAN".
QString FloatToStr(float value, QChar decimalSeparator);

// The same with the decimal separator of the user's locale (QLocale's default).
QString FloatToStr(float value);
