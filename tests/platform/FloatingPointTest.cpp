#include "FloatingPoint.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(FloatingPointTest, EveryExceptionIsMaskedSoDivisionByZeroGivesInfinity) {
    SetFloatingPointControl();
#if defined(__i386__) || defined(__x86_64__)
    // Bit 6 of the word is reserved; processors read it back as 1.
    EXPECT_EQ(FloatingPointControlWord() & ~0x40u, 0x133Fu);
#endif
    // volatile keeps the divisions at run time; an unmasked exception would end the
    // test with SIGFPE here.
    volatile double zero = 0.0;
    volatile float zeroSingle = 0.0f;
    volatile long double zeroExtended = 0.0L;
    EXPECT_TRUE(std::isinf(1.0 / zero));
    EXPECT_LT(-1.0 / zero, 0.0);
    EXPECT_TRUE(std::isnan(zero / zero));
    EXPECT_TRUE(std::isinf(1.0f / zeroSingle));
    EXPECT_TRUE(std::isinf(1.0L / zeroExtended));
}

} // namespace
