#pragma once
// A progress bar on standard error for long imports, drawn only when standard error is a
// terminal, so scripts and logs get none.

#include <cstddef>

// Redraws the bar for `done` of `total` steps; the last step ends its line.
void ShowProgress(std::size_t done, std::size_t total);
