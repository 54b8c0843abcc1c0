// The two number forms: which tokens are numbers, and that reals round to the nearest
// Single exactly as a correct conversion does.

#include "GmsNumbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <random>
#include <string>

namespace {

// A token as the reader sees it: valid only when the scan takes all of it. Each token is
// scanned twice: alone, and with a long line after it, where the word-wide paths apply.
template <class Value>
std::optional<Value> Scan(const std::string& token,
                          NumberScan (*scan)(const char*, const char*, Value&)) {
    std::optional<Value> results[2];
    const std::string texts[2] = {token, token + ' ' + std::string(40, 'x')};
    for (int i = 0; i < 2; ++i) {
        Value value{};
        const char* text = texts[i].c_str();
        const NumberScan result = scan(text, text + texts[i].size(), value);
        if (result.valid && result.stop == text + token.size()) results[i] = value;
    }
    EXPECT_EQ(results[0].has_value(), results[1].has_value()) << token;
    if (results[0] && results[1]) {
        EXPECT_EQ(std::memcmp(&*results[0], &*results[1], sizeof(Value)), 0) << token;
    }
    return results[0];
}

std::optional<std::int32_t> Integer(const std::string& token) {
    return Scan<std::int32_t>(token, ScanGmsInteger);
}

std::optional<float> Real(const std::string& token) {
    return Scan<float>(token, ScanGmsReal);
}

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kMax = std::numeric_limits<float>::max();
constexpr float kTiny = std::numeric_limits<float>::denorm_min();

TEST(GmsNumbers, Integers) {
    const std::pair<const char*, std::int32_t> valid[] = {
        {"0", 0},
        {"7", 7},
        {"+7", 7},
        {"-7", -7},
        {"-0", 0},
        {"0007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"$1f", 31},
        {"$7FFFFFFF", 2147483647},
        {"-$80000000", -2147483647 - 1},
        {"0x1F", 31},
        {"0X10", 16},
        {"-0x10", -16},
        {"00000000000000000000000000001", 1},
    };
    for (const auto& [token, value] : valid)
        EXPECT_EQ(Integer(token), value) << token;

    for (const char* token :
         {"", "+", "-", "2147483648", "-2147483649", "99999999999999999999", "$80000000", "$", "0x",
          "0xg", "$-1", "1.0", "1e2", "12a", "1-", "--1", "x10", "٣"})
        EXPECT_EQ(Integer(token), std::nullopt) << token;
}

TEST(GmsNumbers, Reals) {
    const std::pair<const char*, float> valid[] = {
        {"1.5", 1.5f},
        {"-2", -2.0f},
        {"+0.25", 0.25f},
        {"1e2", 100.0f},
        {"1E2", 100.0f},
        {"1e+2", 100.0f},
        {"25e-2", 0.25f},
        {".5", 0.5f},
        {"1.", 1.0f},
        {"0.1", 0.1f},
        {"3.4028235e38", kMax},
        // Around the midpoint between the largest Single and the next power of two; at the
        // midpoint itself the even neighbour, the power of two, wins and overflows.
        {"340282356779733661637539395458142568447", kMax},
        {"340282356779733661637539395458142568448", kInf},
        {"1e39", kInf},
        {"-1e39", -kInf},
        {"1e999999999999999999999", kInf},
        {"1e-45", kTiny},
        {"1e-46", 0.0f},
        {"1e-99999999999999999999", 0.0f},
        {"1.17549435e-38", std::numeric_limits<float>::min()},
        {"16777217", 16777216.0f}, // halfway between two Singles: even wins
        {"16777219", 16777220.0f},
        {"0.000000000000000000000000000000000000000000000000000000000000000000001e70", 10.0f},
        {"100000000000000000000000000000000000000000000000000e-50", 1.0f},
    };
    for (const auto& [token, value] : valid)
        EXPECT_EQ(Real(token), value) << token;

    // Ten million zeros in the mantissa count against the exponent in full.
    const std::string zeros(10'000'000, '0');
    const std::pair<std::string, float> long_[] = {
        {"0." + zeros + "1e10000050", kInf},
        {"0." + zeros + "1e10000005", 10000.0f},
        {"1" + zeros + "e-10000050", 0.0f},
        {"1" + zeros + "e-9999990", 1e10f},
    };
    for (const auto& [token, value] : long_)
        EXPECT_EQ(Real(token), value) << token.substr(0, 12) << "... " << token.size();

    const std::optional<float> negativeZero = Real("-0.0");
    ASSERT_TRUE(negativeZero);
    EXPECT_TRUE(*negativeZero == 0.0f && std::signbit(*negativeZero));

    for (const char* token : {"", "1,5", ".", "-", "+", "e5", "1e", "1e+", "1.5.2", "1..2", "nan",
                              "inf", "-infinity", "0x1p3", "1.5f", "1e5x", "--1", "1 "})
        EXPECT_EQ(Real(token), std::nullopt) << token;
}

// The reference: the standard library's correctly rounded conversion.
float Reference(const std::string& token) {
    float value = 0;
    const char* digits = token.c_str() + (token[0] == '-' ? 1 : 0);
    const auto [end, error] = std::from_chars(digits, token.c_str() + token.size(), value);
    EXPECT_EQ(end, token.c_str() + token.size()) << token;
    EXPECT_EQ(error, std::errc()) << token;
    return token[0] == '-' ? -value : value;
}

void ExpectRoundsLikeTheReference(const std::string& token) {
    const std::optional<float> value = Real(token);
    ASSERT_TRUE(value) << token;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(*value), std::bit_cast<std::uint32_t>(Reference(token)))
        << token;
}

std::string Printed(const char* format, int precision, double value) {
    char text[512];
    std::snprintf(text, sizeof text, format, precision, value);
    return text;
}

// Random Singles written with every precision a writer may use, random doubles written in
// full, and the exact decimal midpoints between neighbouring Singles, where rounding twice
// through a double goes wrong if anything does.
TEST(GmsNumbers, RealsRoundToTheNearestSingle) {
    std::mt19937 random(20261222);
    std::uniform_int_distribution<std::uint32_t> bits;
    // Bit patterns of every magnitude, and values of the sizes coordinates have.
    std::uniform_real_distribution<float> moderate(-2000.0f, 2000.0f);
    for (int i = 0; i < 40000 && !HasFailure(); ++i) {
        const float f = i % 2 ? moderate(random) : std::bit_cast<float>(bits(random));
        if (!std::isfinite(f)) continue;
        for (int precision = 1; precision <= 9; ++precision)
            ExpectRoundsLikeTheReference(Printed("%.*g", precision, f));
        ExpectRoundsLikeTheReference(Printed("%.*e", 16, f * 1.000000123));

        // Fixed notation, as most writers give coordinates.
        if (std::fabs(f) >= 1e-3f && std::fabs(f) <= 1e5f)
            for (int precision = 1; precision <= 12; ++precision)
                ExpectRoundsLikeTheReference(Printed("%.*f", precision, f));

        const float next = std::nextafter(f, kInf);
        if (!std::isfinite(next) || std::fabs(f) > 1e30f || std::fabs(f) < 1e-30f) continue;
        const double midpoint = (static_cast<double>(f) + next) / 2;
        ExpectRoundsLikeTheReference(Printed("%.*e", 120, midpoint));
        ExpectRoundsLikeTheReference(Printed("%.*e", 15, midpoint));
        ExpectRoundsLikeTheReference(Printed("%.*e", 16, midpoint));
        if (std::fabs(f) >= 1e-3f && std::fabs(f) <= 1e5f)
            for (int precision = 8; precision <= 14; ++precision)
                ExpectRoundsLikeTheReference(Printed("%.*f", precision, midpoint));
    }
}

} // namespace
