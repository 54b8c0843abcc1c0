#pragma once
// The pace of the frame loop: one frame per refresh of the display. Where the buffer
// swap already waits for the vertical blank (a GPU), frames come a refresh apart by
// themselves and find nothing to wait for; where it does not (software GL, a virtual X
// server, a VM), the loop waits for the next refresh itself. Mesa's vblank_mode=0, which
// turns the swap's wait off for every GL program, turns this one off too.

#include <chrono>

class FramePace {
public:
    using Clock = std::chrono::steady_clock;

    // `refreshRate` in refreshes a second, 60 where it is unknown (0, negative or not a
    // number); `waits` false for a loop that never waits.
    FramePace(double refreshRate, bool waits);

    // How long a frame asked for at `now` waits before it is drawn: until the refresh
    // after the last frame's. A frame that comes later than that waits nothing, and the
    // refreshes count on from it when it is a whole refresh or more behind.
    Clock::duration WaitBeforeFrame(Clock::time_point now);

    Clock::duration Period() const { return period_; }

    // False when the environment turns the swap's wait off (vblank_mode=0).
    static bool WaitsInThisEnvironment();

private:
    Clock::duration period_;
    bool waits_;
    Clock::time_point due_{}; // the refresh the next frame waits for; none before the first
};
