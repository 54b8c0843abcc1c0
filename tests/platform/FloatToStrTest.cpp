/*
 * Compares the text FloatToStr gives for Single values with exact strings of at most 15
 * significant digits. The decimal separator is either passed in or, when left out, taken from the
 * default QLocale. That default is shared by the whole process, so the locale test restores it,
 * and the table passes its own point to hold in any locale.
 */
#include "FloatToStr.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(FloatToStrTest, GeneralFormatWithFifteenSignificantDigits) {
    // A value with up to 15 digits before the point stays fixed, as 999999986991104 does;
    // 1000000054099968 has 16 and takes an exponent. In the tie, 2.384185791015625 has 16 digits,
    // and the last 5 lifts 2.38418579101562 to 2.38418579101563.
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {0.1f, "0.100000001490116"},
        {-7.0f, "-7"},
        {1.4901161E-9f, "1.49011614158923E-9"},
        {1.3f, "1.29999995231628"},
        {0.0f, "0"},
        {-0.0f, "0"},
        {0.5f, "0.5"},
        {-0.2f, "-0.200000002980232"},
        {100.0f, "100"},
        {1e14f, "100000000376832"},
        {1e15f, "999999986991104"},                   // the Single nearest 10^15 lies below it
        {1000000054099968.0f, "1.00000005409997E15"}, // the next one is at least 10^15
        {1e16f, "1.00000002725642E16"},
        {0.00015f, "0.000150000007124618"}, // above 0.0001: fixed
        {0.0001f, "9.99999974737875E-5"},   // the Single nearest 0.0001 lies below it
        {-3e-20f, "-2.99999990479657E-20"}, // a minus only where the value has one
        {16777216.0f, "16777216"},
        {2.384185791015625e-7f, "2.38418579101563E-7"}, // a tie rounds away from zero
        {std::numeric_limits<float>::denorm_min(), "1.40129846432482E-45"},
        {std::numeric_limits<float>::infinity(), "INF"},
        {-std::numeric_limits<float>::infinity(), "-INF"},
        {std::numeric_limits<float>::quiet_NaN(), "NAN"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStr(c.value, QLatin1Char('.')).toStdString(), c.text) << c.text;
}

TEST(FloatToStrTest, WritesTheLocalesDecimalSeparator) {
    EXPECT_EQ(FloatToStr(0.1f, QLatin1Char(',')).toStdString(), "0,100000001490116");
    EXPECT_EQ(FloatToStr(1.4901161E-9f, QLatin1Char(',')).toStdString(), "1,49011614158923E-9");

    // Copies the current default for the restore below. The checks between are EXPECT, not ASSERT,
    // so a failure still reaches that restore.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FloatToStr(-1.5f).toStdString(), "-1,5");
    EXPECT_EQ(FloatToStr(-7.0f).toStdString(), "-7");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(FloatToStr(-1.5f).toStdString(), "-1.5");
    QLocale::setDefault(before);
}

} // namespace
