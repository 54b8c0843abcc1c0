// Text from inside a file printed to a terminal: its controls shown, the rest as it is.

#include "VisibleText.h"

#include <gtest/gtest.h>

TEST(VisibleText, ShowsControlsAndKeepsTheRest) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"legs.tga", "legs.tga"},
        {"tab\tand\nline", "tab\tand\nline"},       // kept: they lay text out
        {"t\x1b[2Jx.png", "t\\x1b[2Jx.png"},        // clear the screen
        {"\x1b]0;title\x07", "\\x1b]0;title\\x07"}, // set the window's title
        {std::string("a\0b", 3), "a\\x00b"},        // a zero byte
        {"\r\x7f", "\\x0d\\x7f"},                   // carriage return, DEL
        {"\xc2\x9b"
         "31m",
         "\\xc2\\x9b31m"},                                          // CSI as a C1 control in UTF-8
        {"\xc2\xa0\xc3\xa9 \xd0\x97", "\xc2\xa0\xc3\xa9 \xd0\x97"}, // other UTF-8 kept
        {"\xc2", "\xc2"},                                           // a lone lead byte at the end
    };
    for (const auto& c : cases)
        EXPECT_EQ(VisibleText(c.in), c.out) << c.in;
}
