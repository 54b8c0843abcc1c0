/*
 * Overprints one line of standard error by returning to its start; the terminal check is made once
 * per process.
 */
#include "Progress.h"

#include <cstdio>
#include <unistd.h>

void ShowProgress(std::size_t done, std::size_t total) {
    static const bool terminal = isatty(STDERR_FILENO) == 1;
    if (!terminal || total < 2) return;
    constexpr std::size_t kWidth = 40;
    // Rounds down: 3 of 8 steps fill 3 * 40 / 8 = 15 marks.
    const std::size_t filled = done * kWidth / total;
    char bar[kWidth + 1];
    for (std::size_t i = 0; i < kWidth; ++i)
        bar[i] = i < filled ? '#' : '.';
    bar[kWidth] = '\0';
    std::fprintf(stderr, "\r[%s] %zu/%zu frames", bar, done, total);
    if (done >= total) std::fputc('\n', stderr);
    std::fflush(stderr);
}
