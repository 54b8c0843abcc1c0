#pragma once
// The two number forms of a GMS file, scanned in place from the reader's buffer.
// Nothing here looks at the C library's locale: the full stop is the only decimal
// separator, whatever the user's environment says.
//
// Each scan starts at the first byte of a number and stops at the first byte that cannot
// continue it; the text must be followed by a byte that stops every scan (the reader keeps
// a NUL after its data). The caller decides whether the number ended its token there.

#include <cstdint>

struct NumberScan {
    const char* stop; // first byte not taken
    bool valid;       // the bytes before stop form a number of the form scanned
};

// An optional sign, then decimal digits, or hexadecimal digits after "$" or "0x", within
// the signed 32-bit range.
NumberScan ScanGmsInteger(const char* p, std::int32_t& value);

// An optional sign, digits with an optional fraction after a full stop, and an optional
// exponent (E or e, an optional sign, digits); rounded to the nearest Single. Values beyond
// the Single range round to an infinity, values below its smallest step to zero.
NumberScan ScanGmsReal(const char* p, float& value);
