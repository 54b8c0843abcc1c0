// The frame loop's pace, on a clock of the test's own: frames held back to the refreshes,
// frames that come late, the rate where the screen does not tell it, and vblank_mode.

#include "FramePace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Clock = FramePace::Clock;
using std::chrono::microseconds;
using std::chrono::milliseconds;

// Frames asked for `work` after each frame is drawn, as a loop asks for the next one at
// the end of a frame; returns when each of `frames` frames is drawn.
std::vector<Clock::time_point> RunLoop(FramePace& pace, Clock::duration work, int frames,
                                       Clock::time_point start = Clock::time_point{} +
                                                                 std::chrono::hours(1)) {
    std::vector<Clock::time_point> drawn;
    Clock::time_point now = start;
    for (int i = 0; i < frames; ++i) {
        now += pace.WaitBeforeFrame(now);
        drawn.push_back(now);
        now += work;
    }
    return drawn;
}

double Rate(const std::vector<Clock::time_point>& drawn) {
    const double seconds = std::chrono::duration<double>(drawn.back() - drawn.front()).count();
    return static_cast<double>(drawn.size() - 1) / seconds;
}

} // namespace

TEST(FramePace, QuickFramesComeOneARefresh) {
    FramePace pace(60.0, true);
    const auto drawn = RunLoop(pace, milliseconds(3), 61);
    EXPECT_NEAR(Rate(drawn), 60.0, 1e-4);
    for (std::size_t i = 1; i < drawn.size(); ++i)
        EXPECT_NEAR(std::chrono::duration<double>(drawn[i] - drawn[0]).count(), i / 60.0, 1e-6);
}

// The screen's rate where it has one; 60 where it is unknown.
TEST(FramePace, ThePeriodIsTheScreensRefresh) {
    for (const auto& [rate, hz] : {std::pair{144.0, 144.0},
                                   {59.94, 59.94},
                                   {0.0, 60.0},
                                   {-1.0, 60.0},
                                   {NAN, 60.0},
                                   {INFINITY, 60.0}}) {
        SCOPED_TRACE(rate);
        FramePace pace(rate, true);
        EXPECT_NEAR(std::chrono::duration<double>(pace.Period()).count(), 1.0 / hz, 1e-9);
        EXPECT_NEAR(Rate(RunLoop(pace, microseconds(100), 200)), hz, 1e-3);
    }
}

// Frames that already take a refresh or more, as where the swap waits for the vertical
// blank, are never held back.
TEST(FramePace, FramesThatTakeARefreshWaitNothing) {
    for (const auto work : {microseconds(16667), microseconds(16700), microseconds(40000)}) {
        FramePace pace(60.0, true);
        Clock::time_point now = Clock::time_point{} + std::chrono::hours(1);
        for (int i = 0; i < 100; ++i, now += work)
            ASSERT_EQ(pace.WaitBeforeFrame(now), Clock::duration::zero()) << "frame " << i;
    }
}

// A frame a little late keeps the count of refreshes, so the rate holds over a hiccup; one
// a refresh or more late starts the count again from itself instead of hurrying on.
TEST(FramePace, LateFrames) {
    FramePace pace(50.0, true); // 20 ms
    const Clock::time_point t0 = Clock::time_point{} + std::chrono::hours(1);
    EXPECT_EQ(pace.WaitBeforeFrame(t0), Clock::duration::zero());
    EXPECT_EQ(pace.WaitBeforeFrame(t0 + milliseconds(5)), milliseconds(15));          // to 20
    EXPECT_EQ(pace.WaitBeforeFrame(t0 + milliseconds(50)), Clock::duration::zero());  // 10 late
    EXPECT_EQ(pace.WaitBeforeFrame(t0 + milliseconds(52)), milliseconds(8));          // to 60
    EXPECT_EQ(pace.WaitBeforeFrame(t0 + milliseconds(200)), Clock::duration::zero()); // 120 late
    EXPECT_EQ(pace.WaitBeforeFrame(t0 + milliseconds(203)), milliseconds(17));        // to 220
}

TEST(FramePace, ALoopThatDoesNotWait) {
    FramePace pace(60.0, false);
    const auto drawn = RunLoop(pace, microseconds(100), 10);
    EXPECT_NEAR(std::chrono::duration<double>(drawn.back() - drawn.front()).count(), 9 * 100e-6,
                1e-9);
}

// Mesa's own switch: vblank_mode=0 turns the wait off; any other value leaves it on.
TEST(FramePace, VblankModeZeroTurnsTheWaitOff) {
    const char* before = std::getenv("vblank_mode");
    const std::optional<std::string> saved =
        before ? std::optional<std::string>(before) : std::nullopt;
    for (const auto& [value, waits] : {std::pair<const char*, bool>{nullptr, true},
                                       {"0", false},
                                       {"00", false},
                                       {"1", true},
                                       {"2", true},
                                       {"3", true},
                                       {"", true},
                                       {"off", true}}) {
        SCOPED_TRACE(value ? value : "(unset)");
        if (value)
            setenv("vblank_mode", value, 1);
        else
            unsetenv("vblank_mode");
        EXPECT_EQ(FramePace::WaitsInThisEnvironment(), waits);
    }
    if (saved)
        setenv("vblank_mode", saved->c_str(), 1);
    else
        unsetenv("vblank_mode");
}
