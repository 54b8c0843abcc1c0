#include "FramePace.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr double kUnknownRefreshRate = 60.0;

} // namespace

FramePace::FramePace(double refreshRate, bool waits)
    : period_(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
          1.0 /
          (refreshRate > 0.0 && std::isfinite(refreshRate) ? refreshRate : kUnknownRefreshRate)))),
      waits_(waits) {}

FramePace::Clock::duration FramePace::WaitBeforeFrame(Clock::time_point now) {
    if (!waits_) return Clock::duration::zero();
    if (due_ == Clock::time_point{} || now - due_ >= period_) {
        due_ = now + period_;
        return Clock::duration::zero();
    }
    // On the refreshes' count, so that waits rounded by the timer keep the rate.
    const Clock::time_point frame = now > due_ ? now : due_;
    const Clock::duration wait = frame - now;
    due_ += period_;
    return wait;
}

// Mesa reads vblank_mode as a number: 0 never waits for the vertical blank.
bool FramePace::WaitsInThisEnvironment() {
    const char* mode = std::getenv("vblank_mode");
    if (!mode || !*mode) return true;
    char* end = nullptr;
    const long value = std::strtol(mode, &end, 10);
    return !(end != mode && value == 0);
}
