/*
 * Checks how Qt's keys, modifiers and mouse buttons become the virtual-key codes and shift-state
 * bits the program works with. VirtualKeyOf takes a key with its scan code, or a whole QKeyEvent,
 * and gives 0 when there is no code. ShiftStateOf joins modifiers and buttons in one value.
 */
#include "InputEvents.h"

#include <gtest/gtest.h>

namespace {

// Qt names a letter key by its upper-case character: Ц is 0x0426.
constexpr int kKeyTse = 0x0426, kKeyEf = 0x0424;

TEST(VirtualKeyTest, LettersCountByTheirPlaceWhenTheEventHasOne) {
    // The scan codes are X11 keycodes. Ц with scan code 25 gives 'W' by its place; with 0 there is
    // no place to go by, and Ц itself has no code. S at 47 gives 0, since that place holds no
    // letter in a US layout. Digits, arrows and Space go by the Qt key.
    const struct {
        const char* what;
        int key;
        quint32 scanCode;
        std::uint16_t virtualKey;
    } cases[] = {
        {"W in a US layout", Qt::Key_W, 25, 'W'},
        {"the key of W in a Cyrillic layout", kKeyTse, 25, 'W'},
        {"the key of A in a Cyrillic layout", kKeyEf, 38, 'A'},
        {"the key of Q in a French layout, which types A", Qt::Key_A, 24, 'Q'},
        {"the key of M", Qt::Key_M, 58, 'M'},
        {"a key beside the letters that types S (Dvorak)", Qt::Key_S, 47, 0},
        {"Escape", Qt::Key_Escape, 9, VK_ESCAPE},
        {"Space", Qt::Key_Space, 65, VK_SPACE},
        {"Up", Qt::Key_Up, 111, VK_UP},
        {"Down", Qt::Key_Down, 116, VK_DOWN},
        {"a digit", Qt::Key_1, 10, '1'},
        {"a synthetic W", Qt::Key_W, 0, 'W'},
        {"a synthetic Ц", kKeyTse, 0, 0},
        {"a synthetic Left", Qt::Key_Left, 0, VK_LEFT},
        {"a synthetic Right", Qt::Key_Right, 0, VK_RIGHT},
        {"a key the program has no code for", Qt::Key_F1, 67, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VirtualKeyOf(c.key, c.scanCode), c.virtualKey) << c.what;
}

TEST(VirtualKeyTest, ModifiersDoNotChangeTheKey) {
    for (Qt::KeyboardModifiers modifiers :
         {Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier}) {
        // 25 is the native scan code; the native virtual key after it is 0, so 'W' can come only
        // from the place.
        const QKeyEvent event(QEvent::KeyPress, kKeyTse, modifiers, 25, 0, 0);
        EXPECT_EQ(VirtualKeyOf(event), 'W');
    }
}

TEST(ShiftStateTest, HoldsTheModifiersAndButtons) {
    EXPECT_EQ(ShiftStateOf(Qt::ShiftModifier | Qt::AltModifier, Qt::RightButton),
              ssShift | ssAlt | ssRight);
    EXPECT_EQ(ShiftStateOf(Qt::ControlModifier, Qt::LeftButton | Qt::MiddleButton),
              ssCtrl | ssLeft | ssMiddle);
    EXPECT_EQ(ShiftStateOf(Qt::NoModifier, Qt::NoButton), 0);
}

} // namespace
