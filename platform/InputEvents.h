#pragma once
// Key and mouse events in the terms the program's handlers take: Windows virtual-key
// codes, a shift state and a mouse button.

#include <QKeyEvent>
#include <QMouseEvent>

#include <cstdint>

// The shift state of an event, a set of these flags.
using TShiftState = std::uint8_t;
enum : TShiftState {
    ssShift = 1 << 0,
    ssAlt = 1 << 1,
    ssCtrl = 1 << 2,
    ssLeft = 1 << 3,
    ssRight = 1 << 4,
    ssMiddle = 1 << 5,
    ssDouble = 1 << 6,
};

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

// Virtual-key codes of the keys the program knows by name.
enum : std::uint16_t {
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
};

// The virtual-key code of a key event; 0 for a key that has none. Letter keys count
// by where they sit on the keyboard, as on a US keyboard, whatever layout is active
// and whatever Caps Lock, Ctrl or Alt make them type; an event without a native scan
// code (a synthetic one) counts by its key code instead.
std::uint16_t VirtualKeyOf(const QKeyEvent& event);
std::uint16_t VirtualKeyOf(int key, quint32 nativeScanCode);

TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);

// The button of a press or release; other buttons count as the middle one.
TMouseButton MouseButtonOf(Qt::MouseButton button);
