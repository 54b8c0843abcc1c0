// Keys and the mouse drag: the window's key event and its four handlers.

#include "korveldwarf.h"

#include "Application.h"

void TfrmGL::keyPressEvent(QKeyEvent* event) {
    std::uint16_t Key = VirtualKeyOf(*event);
    const TShiftState Shift = ShiftStateOf(event->modifiers(), QGuiApplication::mouseButtons());
    Guarded([&] { FormKeyDown(this, Key, Shift); });
}

void TfrmGL::FormKeyDown(QObject*, std::uint16_t&, TShiftState) {}

void TfrmGL::FormMouseDown(QObject*, TMouseButton, TShiftState, int, int) {}

void TfrmGL::FormMouseMove(QObject*, TShiftState, int, int) {}

void TfrmGL::FormMouseUp(QObject*, TMouseButton, TShiftState, int, int) {}
