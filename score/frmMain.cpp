/*
 * Holds the one definition of the counter, starting at 0.
 */
#include "frmMain.h"

std::int32_t ScoreCounter = 0;
