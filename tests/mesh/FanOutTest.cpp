// Work shared out over threads: each item once, the lowest failure, and the work done all
// the same where no thread can be had.

#include "FanOut.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// How often each item ran, and on which worker it last did.
struct Runs {
    std::vector<std::atomic<int>> times;
    std::vector<std::atomic<int>> worker;
    explicit Runs(std::size_t count) : times(count), worker(count) {}
    void Note(std::size_t item, int on) {
        ++times[item];
        worker[item] = on;
    }
};

TEST(FanOut, RunsEveryItemOnceOnItsThreads) {
    struct Case {
        std::size_t count;
        int threads;
    };
    for (const Case c : {Case{0, 4}, Case{1, 4}, Case{3, 8}, Case{200, 4}, Case{50, 1}}) {
        SCOPED_TRACE(std::to_string(c.count) + " items on " + std::to_string(c.threads));
        const FanOut fan(c.threads);
        EXPECT_EQ(fan.Threads(), c.threads);
        Runs runs(c.count);
        fan.Run(c.count, [&](std::size_t item, int worker) { runs.Note(item, worker); });
        for (std::size_t i = 0; i < c.count; ++i) {
            EXPECT_EQ(runs.times[i], 1) << i;
            EXPECT_GE(runs.worker[i], 0);
            EXPECT_LT(runs.worker[i], std::min<int>(c.threads, static_cast<int>(c.count)));
        }
    }
    EXPECT_EQ(FanOut().Threads(), FanOut::AvailableCores());
    EXPECT_GE(FanOut::AvailableCores(), 1);
}

TEST(FanOut, ThrowsTheLowestItemsFailureAfterAllBelowItRan) {
    const FanOut fan(4);
    Runs runs(300);
    try {
        fan.Run(300, [&](std::size_t item, int worker) {
            runs.Note(item, worker);
            if (item == 250 || item == 17 || item == 90)
                throw std::runtime_error(std::to_string(item));
        });
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "17");
    }
    for (std::size_t i = 0; i <= 17; ++i)
        EXPECT_EQ(runs.times[i], 1) << i;
}

// Every thread is asked for a stack larger than any address space, so none can be had.
// Exits with 0 when this thread ran every item once.
[[noreturn]] void RunWithoutThreads() {
    pthread_attr_t huge;
    pthread_attr_init(&huge);
    if (pthread_attr_setstacksize(&huge, std::size_t{1} << 48) != 0 ||
        pthread_setattr_default_np(&huge) != 0)
        _exit(2);
    Runs runs(100);
    try {
        FanOut(8).Run(100, [&](std::size_t item, int worker) { runs.Note(item, worker); });
    } catch (...) {
        _exit(3);
    }
    for (std::size_t i = 0; i < 100; ++i)
        if (runs.times[i] != 1 || runs.worker[i] != 0) _exit(1);
    _exit(0);
}

TEST(FanOut, WithoutThreadsThisOneRunsEveryItem) {
    EXPECT_EXIT(RunWithoutThreads(), ::testing::ExitedWithCode(0), "");
}

} // namespace
