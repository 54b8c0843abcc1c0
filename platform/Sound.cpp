/*
 * Refuses every request without reading the file name or flags.
 */
#include "Sound.h"

bool PlaySoundA(const std::string&, std::uint32_t) {
    return false;
}
