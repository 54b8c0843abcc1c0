#include "FloatingPoint.h"

#include <cfenv>

#if defined(__i386__) || defined(__x86_64__)
#include <fpu_control.h>
#define KORVELDWARF_HAS_X87 1
#endif

namespace {
#ifdef KORVELDWARF_HAS_X87
constexpr fpu_control_t kControlWord = 0x133F;
#endif
} // namespace

void SetFloatingPointControl() {
    // fedisableexcept also writes the x87 mask bits, so the word is set after it.
    fedisableexcept(FE_ALL_EXCEPT);
#ifdef KORVELDWARF_HAS_X87
    fpu_control_t word = kControlWord;
    _FPU_SETCW(word);
#endif
}

unsigned FloatingPointControlWord() {
#ifdef KORVELDWARF_HAS_X87
    fpu_control_t word = 0;
    _FPU_GETCW(word);
    return word;
#else
    return 0;
#endif
}
