#pragma once
// Unit frmMain: the points counter that the score window shows.

#include <cstdint>

extern std::int32_t ScoreCounter;
