#include "InputEvents.h"

#include <string>

namespace {

// The letter rows of a US keyboard by XKB keycode, the native scan code that X11 and
// Wayland report (the kernel's evdev code + 8): Q is 24, A is 38, Z is 52.
struct LetterRow {
    quint32 firstKeycode;
    const char* letters;
};
constexpr LetterRow kLetterRows[] = {
    {24, "QWERTYUIOP"},
    {38, "ASDFGHJKL"},
    {52, "ZXCVBNM"},
};

// The letter whose place the key has, or 0 for a key that is no letter's place.
std::uint16_t LetterAt(quint32 keycode) {
    for (const LetterRow& row : kLetterRows) {
        const quint32 count = static_cast<quint32>(std::char_traits<char>::length(row.letters));
        if (keycode >= row.firstKeycode && keycode < row.firstKeycode + count)
            return static_cast<std::uint16_t>(row.letters[keycode - row.firstKeycode]);
    }
    return 0;
}

bool IsLetter(int key) {
    return key >= Qt::Key_A && key <= Qt::Key_Z;
}

} // namespace

std::uint16_t VirtualKeyOf(const QKeyEvent& event) {
    return VirtualKeyOf(event.key(), event.nativeScanCode());
}

std::uint16_t VirtualKeyOf(int key, quint32 nativeScanCode) {
    if (nativeScanCode != 0) {
        if (const std::uint16_t letter = LetterAt(nativeScanCode)) return letter;
        // Another key that types a letter in this layout is not that letter's key.
        if (IsLetter(key)) return 0;
    }
    // Letters and digits have their upper-case character as code, as in Qt.
    if (IsLetter(key) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return static_cast<std::uint16_t>(key);
    switch (key) {
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    default:
        return 0;
    }
}

TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
    TShiftState state = 0;
    if (modifiers & Qt::ShiftModifier) state |= ssShift;
    if (modifiers & Qt::AltModifier) state |= ssAlt;
    if (modifiers & Qt::ControlModifier) state |= ssCtrl;
    if (buttons & Qt::LeftButton) state |= ssLeft;
    if (buttons & Qt::RightButton) state |= ssRight;
    if (buttons & Qt::MiddleButton) state |= ssMiddle;
    return state;
}

TMouseButton MouseButtonOf(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton:
        return TMouseButton::mbLeft;
    case Qt::RightButton:
        return TMouseButton::mbRight;
    default:
        return TMouseButton::mbMiddle;
    }
}
