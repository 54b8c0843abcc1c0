/*
 * Checks that NaturalLess ranks runs of digits by value and still gives one fixed order to names
 * differing only in leading zeros or case.
 */
#include "NaturalOrder.h"

#include <gtest/gtest.h>

namespace {

TEST(NaturalOrder, NumbersCompareByValueAndTiesAreBroken) {
    struct Case {
        const char *before, *after;
    };
    // The frame numbers exceed a signed 64-bit integer and differ only in their last digit, so
    // digits must be compared without converting to that type.
    const Case cases[] = {
        {"walk_2.obj", "walk_10.obj"},
        {"walk_9.obj", "walk_10.obj"},
        {"walk_0009.obj", "walk_0010.obj"},
        {"a1b2", "a1b10"},
        {"walk.obj", "walk_1.obj"},
        {"walk_1.obj", "walk_01.obj"}, // same value: fewer zeros first
        {"a10", "b2"},
        {"frame99999999999999999998", "frame99999999999999999999"},
        {"A", "a"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(NaturalLess(c.before, c.after)) << c.before << " < " << c.after;
        // Asking the reverse too catches an order that holds both ways, which std::sort does not
        // allow.
        EXPECT_FALSE(NaturalLess(c.after, c.before)) << c.after << " !< " << c.before;
    }
    // A strict order never puts a name before itself.
    EXPECT_FALSE(NaturalLess("walk_7.obj", "walk_7.obj"));
}

} // namespace
