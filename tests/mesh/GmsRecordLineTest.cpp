// The record lines read many at a time: every value they give is the one the number scan
// gives for its token, and a line of any other form is left to the general path.

#include "GmsRecordLine.h"
#include "GmsNumbers.h"

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

// The text in a buffer with room in front and behind, as a reader's window has it.
struct Lines {
    explicit Lines(const std::string& text) : bytes(16, '\n') {
        bytes += text;
        bytes += std::string(96, '\0');
    }
    const char* Begin() const { return bytes.data(); }
    const char* Text() const { return bytes.data() + 16; }
    const char* End() const { return bytes.data() + bytes.size() - 32; }
    std::string bytes;
};

// How many of the lines of `text` are read; their values go to `values`.
int Read(const std::string& text, std::vector<float>& values, int most = 1000) {
    const Lines lines(text);
    values.assign(3 * static_cast<std::size_t>(most), 0.0f);
    const char* p = lines.Text();
    const int read = ReadRealLines(p, lines.Begin(), lines.End(), values.data(), most);
    values.resize(3 * static_cast<std::size_t>(read));
    return read;
}

float Scanned(const std::string& token) {
    const std::string padded = token + ' ' + std::string(40, '\0');
    float value = 0.0f;
    const NumberScan scan = ScanGmsReal(padded.c_str(), padded.c_str() + padded.size(), value);
    EXPECT_TRUE(scan.valid && scan.stop == padded.c_str() + token.size()) << token;
    return value;
}

bool VectorCode() {
    std::vector<float> values;
    return Read("1.5 -2.25 0.125\n", values) == 1;
}

// Tokens of every length the form allows, near midpoints between Singles, with zeros and
// nines where the digit groups meet, each line read against the scan of each of its tokens.
TEST(GmsRecordLine, ValuesAreTheScansValues) {
    if (!VectorCode()) GTEST_SKIP() << "this processor reads lines one number at a time";
    std::mt19937 random(20261225);
    const auto below = [&random](int n) {
        return std::uniform_int_distribution<int>(0, n - 1)(random);
    };
    std::uniform_real_distribution<float> unit(-9.9f, 9.9f);
    const auto token = [&] {
        char text[64];
        const float f = unit(random);
        switch (below(4)) {
        case 0:
            std::snprintf(text, sizeof text, "%.*f", 1 + below(14), static_cast<double>(f));
            break;
        case 1: { // a midpoint between two Singles, where rounding twice goes wrong
            const double midpoint = (static_cast<double>(f) + std::nextafter(f, 10.0f)) / 2;
            std::snprintf(text, sizeof text, "%.*f", 8 + below(7), midpoint);
            break;
        }
        default: {
            std::string t = below(2) ? "-" : "";
            t += static_cast<char>('0' + below(10));
            t += '.';
            const char style = "0912"[below(4)];
            for (int n = 1 + below(14); n > 0; --n)
                t += style >= '1' || below(3) == 0 ? static_cast<char>('0' + below(10)) : style;
            return t;
        }
        }
        return std::string(text);
    };
    for (int round = 0; round < 20000 && !HasFailure(); ++round) {
        std::string text, tokens[3];
        for (std::string& t : tokens)
            t = token();
        text = tokens[0] + ' ' + tokens[1] + (below(2) ? "\t" : "  ") + tokens[2] +
               (below(2) ? "\r\n" : "\n");
        std::vector<float> values;
        if (Read(text, values) != 1) continue; // a midpoint, or a line of another form
        for (int k = 0; k < 3; ++k) {
            const float expected = Scanned(tokens[k]);
            EXPECT_EQ(std::memcmp(&values[static_cast<std::size_t>(k)], &expected, sizeof expected),
                      0)
                << tokens[k];
        }
    }
}

// The usual lines are read, in a run up to the first of another form; lines of another form
// are not read at all.
TEST(GmsRecordLine, OtherFormsStopTheRun) {
    if (!VectorCode()) GTEST_SKIP() << "this processor reads lines one number at a time";
    struct Case {
        const char* text;
        int read;
    };
    const Case cases[] = {
        {"1.5 2.5 3.5\n0.25 -0.5 0.75\n", 2},
        {"  1.5 2.5 3.5 and more\n", 1},    // the rest of a line is not read
        {"-0.0 0.5 9.99999999999999\n", 1}, // 14 digits of fraction
        {"1.5 2.5 3.5\n1 2.5 3.5\n", 1},    // no point
        {"1.5 2.5 3.5\n12.5 2.5 3.5\n", 1}, // two digits in front of the point
        {"1.5 2.5 3.999999999999999\n", 0}, // 15 digits of fraction
        {"1.5 2.5 3.5e1\n", 0},             // an exponent
        {"1.5 2.5 3.\n", 0},                // no fraction
        {"1.5 2.5 +3.5\n", 0},              // a plus sign
        {"1.5 2.5 3,5\n", 0},               // a comma
        {"1.5 2.5\n3.5\n", 0},              // a record over two lines
        {"\n1.5 2.5 3.5\n", 0},             // an empty line in front
        {"1.5 2.5 3.5", 0},                 // no line feed
        {"1.5                                                          2.5 3.5\n",
         0}, // over 64 bytes
        {"1.5 2.5 3.5                                                            \n", 0},
    };
    for (const Case& c : cases) {
        std::vector<float> values;
        EXPECT_EQ(Read(c.text, values), c.read) << c.text;
    }
    std::vector<float> values;
    EXPECT_EQ(Read("1.5 2.5 3.5\n1.5 2.5 3.5\n1.5 2.5 3.5\n", values, 2), 2); // at most `most`
}

// Lines of three face corners: plain digits within the frame's vertices are read, as the
// integer scan reads them; anything else is left to the general path.
TEST(GmsRecordLine, IntegerLinesWithinTheFrame) {
    if (!VectorCode()) GTEST_SKIP() << "this processor reads lines one number at a time";
    struct Case {
        const char* text;
        int read;
        std::int32_t first[3];
    };
    constexpr std::int32_t kLimit = 2000000;
    const Case cases[] = {
        {"1 257 258\n", 1, {1, 257, 258}},
        {"  0001999999 12 3\r\n", 0, {}}, // more than 7 digits
        {"001 0012 1999999\n", 1, {1, 12, 1999999}},
        {"1 2 2000000 and more\n", 1, {1, 2, 2000000}},
        {"1 2 2000001\n", 0, {}}, // beyond the frame's vertices
        {"0 2 3\n", 0, {}},       // no vertex 0
        {"1 -2 3\n", 0, {}},
        {"1 +2 3\n", 0, {}},
        {"1 $2 3\n", 0, {}},
        {"1 2.0 3\n", 0, {}},
        {"1 2\n3\n", 0, {}},
        {"1 2 3\n4 5 6\n7 8 x\n", 2, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        const Lines lines(c.text);
        std::int32_t values[3 * 8] = {};
        const char* p = lines.Text();
        EXPECT_EQ(ReadIntegerLines(p, lines.Begin(), lines.End(), values, 8, kLimit), c.read)
            << c.text;
        if (c.read > 0) {
            EXPECT_EQ(values[0], c.first[0]) << c.text;
            EXPECT_EQ(values[1], c.first[1]) << c.text;
            EXPECT_EQ(values[2], c.first[2]) << c.text;
        }
    }
}

} // namespace
