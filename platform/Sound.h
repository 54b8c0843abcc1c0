#pragma once
// Sounds played from WAV files, as the program's sound cues ask for them.

#include <cstdint>
#include <string>

constexpr std::uint32_t SND_ASYNC = 0x0001;
constexpr std::uint32_t SND_LOOP = 0x0008;

// Plays a WAV file; true when it plays. A looped sound must be played asynchronously:
// SND_LOOP without SND_ASYNC is refused, and nothing plays. This build has no sound
// output, so every other request is refused as well.
bool PlaySoundA(const std::string& file, std::uint32_t flags);
