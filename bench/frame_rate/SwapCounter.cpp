// Preloaded into the viewer by the frame-rate benchmark: counts the frames the program
// shows (its buffer swaps) from the first one on and keeps the longest gap between two
// of them; after KORVELDWARF_FRAME_RATE_SECONDS it writes "frames seconds longest-gap-ms
// width height" (the size of the drawable it swapped last, for the floor to match) to the
// file named by KORVELDWARF_FRAME_RATE_OUT and ends the program. With
// KORVELDWARF_FRAME_RATE_AFTER, the count starts that many seconds after the first frame,
// once a figure the program opens has loaded.

#include <GL/glx.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

namespace {

using Clock = std::chrono::steady_clock;
using SwapFunction = void (*)(Display*, GLXDrawable);

struct Counter {
    SwapFunction swap = reinterpret_cast<SwapFunction>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
    double seconds = std::getenv("KORVELDWARF_FRAME_RATE_SECONDS")
                         ? std::atof(std::getenv("KORVELDWARF_FRAME_RATE_SECONDS"))
                         : 5.0;
    double after = std::getenv("KORVELDWARF_FRAME_RATE_AFTER")
                       ? std::atof(std::getenv("KORVELDWARF_FRAME_RATE_AFTER"))
                       : 0.0;
    Clock::time_point start = Clock::now(), first{}, last{};
    long frames = 0;
    double longestGap = 0.0;
    unsigned width = 0, height = 0;

    void Swapped(Display* display, GLXDrawable drawable) {
        const Clock::time_point now = Clock::now();
        if (std::chrono::duration<double>(now - start).count() < after) return;
        if (frames++ == 0) first = now;
        longestGap = std::max(longestGap, std::chrono::duration<double>(now - last).count());
        if (frames == 1) longestGap = 0.0; // no gap before the first frame
        last = now;
        const double elapsed = std::chrono::duration<double>(now - first).count();
        if (elapsed >= seconds) {
            glXQueryDrawable(display, drawable, GLX_WIDTH, &width);
            glXQueryDrawable(display, drawable, GLX_HEIGHT, &height);
            Report(elapsed);
        }
    }

    [[noreturn]] void Report(double elapsed) {
        if (const char* out = std::getenv("KORVELDWARF_FRAME_RATE_OUT")) {
            if (std::FILE* file = std::fopen(out, "w")) {
                // Frames after the first, as the floor counts them.
                std::fprintf(file, "%ld %.6f %.3f %u %u\n", frames - 1, elapsed,
                             longestGap * 1000.0, width, height);
                std::fclose(file);
            }
        }
        // Straight out: exit's handlers would tear Qt down in the middle of its paint.
        std::_Exit(0);
    }
};

} // namespace

extern "C" void glXSwapBuffers(Display* display, GLXDrawable drawable) {
    static Counter counter;
    counter.swap(display, drawable);
    counter.Swapped(display, drawable);
}
