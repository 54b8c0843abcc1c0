/*
 * Draws a bar of fixed width over itself on standard error, asking once whether that is a terminal
 * and keeping the answer for later calls.
 */
#include "Progress.h"

#include <cstdio>
#include <unistd.h>

namespace {

bool OnTerminal() {
    static const bool terminal = isatty(STDERR_FILENO) == 1;
    return terminal;
}

} // namespace

void ShowProgress(std::size_t done, std::size_t total) {
    ShowProgressIn("frames", done, total);
}

void ShowProgressIn(const char* unit, std::size_t done, std::size_t total) {
    if (!OnTerminal() || total < 2) return;
    constexpr std::size_t kWidth = 40;
    // 3 of 8 gives 3 * 40 / 8 = 15 marks and 25 dots. The return above keeps total from being 0
    // here.
    const std::size_t filled = done * kWidth / total;
    char bar[kWidth + 1];
    for (std::size_t i = 0; i < kWidth; ++i)
        bar[i] = i < filled ? '#' : '.';
    bar[kWidth] = '\0';
    std::fprintf(stderr, "\r[%s] %zu/%zu %s", bar, done, total, unit);
    if (done >= total) std::fputc('\n', stderr);
    std::fflush(stderr);
}

void ClearProgress() {
    if (OnTerminal()) std::fputs("\r\033[K", stderr);
}
