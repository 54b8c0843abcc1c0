#pragma once
// A progress bar on standard error for long imports and batches, drawn only when standard
// error is a terminal, so scripts and logs get none.

#include <cstddef>

// Redraws the bar for `done` of `total` frames; the last step ends its line.
void ShowProgress(std::size_t done, std::size_t total);
// The same counted in `unit` ("files").
void ShowProgressIn(const char* unit, std::size_t done, std::size_t total);

// Takes the bar off its line, so that a message can be written there; it is drawn again at
// the next step.
void ClearProgress();
