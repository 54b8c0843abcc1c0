// The two number forms: which tokens are numbers, and that reals round to the nearest
// Single exactly as a correct conversion does; and that a token too long for a window,
// taken in pieces, gives what the scan of the whole token gives.

#include "GmsNumbers.h"
#include "GmsLongNumber.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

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

// Random digits, with runs of zeros and nines where digit-run boundaries and carries lie.
class RandomDigits {
public:
    explicit RandomDigits(unsigned seed) : random_(seed) {}
    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    // Mostly zeros, mostly nines (any digit one time in `odds`), or any digits.
    std::string Digits(int count, int odds) {
        std::string text;
        const char style = "0912"[Below(4)];
        for (int i = 0; i < count; ++i)
            text += style >= '1' || Below(odds) == 0 ? static_cast<char>('0' + Below(10)) : style;
        return text;
    }

private:
    std::mt19937 random_;
};

// Decimal strings as nobody prints them: random digits, any number of them on either side
// of the point, and sometimes an exponent; every one against the reference.
TEST(GmsNumbers, RandomDecimalStringsRoundToTheNearestSingle) {
    RandomDigits random(7031);
    const auto below = [&random](int n) { return random.Below(n); };
    const auto digits = [&random](int count) { return random.Digits(count, 3); };
    for (int i = 0; i < 200000 && !HasFailure(); ++i) {
        std::string token = below(2) ? "-" : "";
        const int whole = below(11), fraction = below(19);
        token += digits(whole);
        if (fraction > 0 || whole == 0) token += '.' + digits(std::max(fraction, 1));
        if (below(4) == 0) token += 'e' + std::to_string(below(36) - 15);
        ExpectRoundsLikeTheReference(token);
    }
}

// ---- tokens taken in pieces -----------------------------------------------------------

// What the reader makes of a whole token: valid when the general scan takes all of it.
template <class Value>
std::optional<Value> WholeToken(const std::string& token,
                                NumberScan (*scan)(const char*, const char*, Value&)) {
    Value value{};
    const NumberScan result = scan(token.c_str(), token.c_str() + token.size(), value);
    if (!result.valid || result.stop != token.c_str() + token.size()) return std::nullopt;
    return value;
}

// The token fed to a GmsLongNumber in `pieces` (their sizes in turn, the last repeated).
template <class Value>
std::optional<Value> InPieces(const std::string& token, const std::vector<std::size_t>& pieces) {
    constexpr bool real = std::is_same_v<Value, float>;
    GmsLongNumber number(real ? GmsLongNumber::Form::Real : GmsLongNumber::Form::Integer);
    for (std::size_t at = 0, n = 0; at < token.size(); ++n) {
        const std::size_t size =
            std::min(pieces[std::min(n, pieces.size() - 1)], token.size() - at);
        // Each piece from a buffer of its own, with a byte after it that no scan may take.
        const std::string piece = token.substr(at, size) + "7";
        if (number.Take(piece.data(), piece.data() + size) != piece.data() + size) {
            ADD_FAILURE() << "a piece not taken whole";
            return std::nullopt;
        }
        at += size;
    }
    Value value{};
    bool valid;
    if constexpr (real)
        valid = number.Real(value);
    else
        valid = number.Integer(value);
    return valid ? std::optional<Value>(value) : std::nullopt;
}

template <class Value>
void ExpectSameInPieces(const std::string& token,
                        NumberScan (*scan)(const char*, const char*, Value&)) {
    const std::optional<Value> whole = WholeToken(token, scan);
    const auto same = [&](const std::optional<Value>& pieces) {
        return pieces.has_value() == whole.has_value() &&
               (!whole || std::memcmp(&*whole, &*pieces, sizeof(Value)) == 0);
    };
    const std::string shown = token.size() <= 80 ? token
                                                 : token.substr(0, 40) + "... (" +
                                                       std::to_string(token.size()) + " bytes)";
    for (const std::vector<std::size_t>& pieces : std::vector<std::vector<std::size_t>>{
             {token.size()}, {1}, {2}, {3}, {7}, {8}, {9}, {64}, {1000}, {5, 1}, {1, 8}})
        EXPECT_TRUE(same(InPieces<Value>(token, pieces)))
            << shown << ", pieces of " << pieces.back();
    // Cut in two at every byte.
    if (token.size() > 200) return;
    for (std::size_t cut = 1; cut < token.size(); ++cut)
        EXPECT_TRUE(same(InPieces<Value>(token, {cut, token.size()})))
            << shown << " cut at " << cut;
}

std::string Repeated(const std::string& part, int times) {
    std::string text;
    for (int i = 0; i < times; ++i)
        text += part;
    return text;
}

TEST(GmsLongNumber, RealsInPiecesAsWhole) {
    const std::string zeros(3000, '0');
    const std::string nines(3000, '9');
    const std::string midpoint = "1.000000059604644775390625"; // between 1 and the next Single
    const std::string tokens[] = {
        // Short ones, every form.
        "1.5",
        "-2",
        "+0.25",
        "1e2",
        "1E+2",
        "25e-2",
        ".5",
        "1.",
        "-0.0",
        "3.4028235e38",
        "340282356779733661637539395458142568448",
        "1e-45",
        "1e-46",
        "16777217",
        "0.1",
        // Long whole parts and fractions, past the kept digits.
        "1" + zeros,
        "7" + nines + nines,
        Repeated("123456789", 200) + "e-1790",
        "0." + Repeated("1", 3000),
        "3." + Repeated("14159265358979", 150),
        "-" + Repeated("9", 900) + "." + Repeated("9", 900) + "e-900",
        // Leading zeros, in front of the point, behind it and in the exponent.
        zeros + "1.5",
        "-" + zeros + "." + zeros + "15e3002",
        "1e" + zeros + "5",
        "1e-" + zeros + "45",
        "0." + zeros + "1e3001",
        zeros,
        "-" + zeros + "." + zeros,
        "0e" + nines,
        // Near midpoints: zeros then a nonzero digit tips the rounding; nines just below.
        midpoint + zeros,
        midpoint + zeros + "1",
        midpoint + zeros + "1e0",
        "1.000000059604644775390624" + nines,
        "1.000000059604644775390624" + nines + "e-0",
        "16777217" + zeros.substr(0, 20) + "." + zeros + "1",
        "0." + zeros + "16777217" + zeros + "e3008",
        "0." + zeros + "16777217" + zeros + "1e3008",
        // The smallest steps, and the threshold below them.
        "1."
        "401298464324817070923729583289916131280261941876515771757068283889791082685860601486638188"
        "36212158203125e-45",
        "7.006492321624085354618647916449580656401309709382578858785341419448955413429303e-46" +
            zeros,
        "7.006492321624085354618647916449580656401309709382578858785341419448955413429303e-46" +
            zeros + "1",
        // Huge exponents, either way, and exponents that the digits make up for.
        "1e" + nines,
        "1e-" + nines,
        "1e" + zeros + "39",
        "-1e" + Repeated("123456789", 20),
        "0." + zeros + "1e3000",
        "1" + zeros + "e-3040",
        // Not numbers: the first bad byte early, late, or at the end.
        "1.5x",
        "x1.5",
        "1" + zeros + "x",
        "1." + zeros + ".",
        "1e",
        "1e+",
        "1e-" + zeros + "x",
        "-",
        "+",
        "--1",
        "1e5e5",
        ".",
        ".e5",
        "e5",
        "1.5.2",
        "0x10",
        "nan",
        "inf",
        Repeated("x", 3000),
        "1" + zeros + "e",
        zeros + "e+",
        "-" + zeros + "-",
    };
    for (const std::string& token : tokens)
        ExpectSameInPieces<float>(token, ScanGeneralGmsReal);

    // Midpoints with the most significant digits (up to 112, near the smallest normal
    // Single), exact, then with a nonzero digit far behind them.
    for (const std::uint32_t bits : {0x00000001u, 0x007FFFFEu, 0x007FFFFFu, 0x00800000u,
                                     0x00FFFFFFu, 0x3F800000u, 0x7F7FFFFEu}) {
        const float f = std::bit_cast<float>(bits);
        const std::string exact =
            Printed("%.*e", 140, (static_cast<double>(f) + std::nextafter(f, kInf)) / 2);
        const std::string mantissa = exact.substr(0, exact.find('e'));
        const std::string exponent = exact.substr(exact.find('e'));
        for (const std::string& tail : {std::string(), zeros, zeros + "1", zeros + "0001"})
            ExpectSameInPieces<float>(mantissa + tail + exponent, ScanGeneralGmsReal);
    }
}

TEST(GmsLongNumber, IntegersInPiecesAsWhole) {
    const std::string zeros(3000, '0');
    const std::string tokens[] = {
        "0",
        "7",
        "+7",
        "-7",
        "-0",
        "2147483647",
        "-2147483648",
        "2147483648",
        "-2147483649",
        "$1f",
        "$7FFFFFFF",
        "-$80000000",
        "$80000000",
        "0x1F",
        "0X10",
        "-0x10",
        "0x",
        "$",
        "0xg",
        "$-1",
        "1.0",
        "1e2",
        "12a",
        "--1",
        "+",
        "-",
        "00x1",
        // Leading zeros, decimal and hexadecimal, then the largest magnitudes.
        zeros + "1",
        "-" + zeros + "2147483648",
        zeros + "2147483648",
        "$" + zeros + "7fffffff",
        "-0x" + zeros + "80000000",
        "0x" + zeros + "80000000",
        "0x" + zeros,
        "$" + zeros,
        zeros,
        // Too large early, with the token going on.
        Repeated("9", 3000),
        "$" + Repeated("f", 3000),
        "1" + zeros + "x",
        zeros + "x",
    };
    for (const std::string& token : tokens)
        ExpectSameInPieces<std::int32_t>(token, ScanGeneralGmsInteger);
}

// Random long tokens: runs of zeros, nines and any digits, of lengths around the digits
// kept, on either side of the point, with long exponents now and then.
TEST(GmsLongNumber, RandomLongRealsInPiecesAsWhole) {
    RandomDigits random(1812);
    const auto below = [&random](int n) { return random.Below(n); };
    const auto digits = [&random](int count) { return random.Digits(count, 50); };
    const int lengths[] = {0, 1, 20, 100, 790, 800, 801, 805, 1700};
    for (int i = 0; i < 3000 && !HasFailure(); ++i) {
        std::string token = below(2) ? "-" : "";
        token += digits(lengths[below(9)]);
        if (below(2)) token += '.' + digits(std::max(lengths[below(9)], 1));
        if (token.empty() || token == "-") token += '0';
        if (below(3) == 0)
            token += "e" + std::string(below(2) ? "-" : "") + std::string(below(900), '0') +
                     std::to_string(below(1800));
        ExpectSameInPieces<float>(token, ScanGeneralGmsReal);
    }
}

} // namespace
