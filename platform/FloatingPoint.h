#pragma once
// The floating-point environment of the whole run, set once before anything else:
// every exception masked, so that a division by zero yields an infinity and an
// invalid operation a NaN, and neither raises a signal.

// On x86 the x87 control word becomes 0x133F (all six exceptions masked, 64-bit
// precision, round to nearest, infinity control set); on every processor all
// exceptions of the C floating-point environment are masked as well.
void SetFloatingPointControl();

// The x87 control word now in force, or 0 where the processor has none.
unsigned FloatingPointControlWord();
