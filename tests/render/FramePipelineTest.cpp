// The ring of frames between drawing and encoding: every frame consumed once, in order,
// never more than the ring ahead, from one drawing thread or several, and a failure on
// either side reaching the other.

#include "FramePipeline.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

TEST(FramePipeline, ConsumesEveryFrameInOrderAndStaysWithinItsRing) {
    constexpr std::size_t kDepth = 3;
    std::vector<int> seen;
    std::atomic<int> submitted{0};
    int mostAhead = 0;
    {
        FramePipeline pipeline(sizeof(int), kDepth, [&](const std::uint8_t* frame) {
            // A slow consumer, so the drawing side has to wait for free buffers.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            mostAhead = std::max(mostAhead, submitted.load() - static_cast<int>(seen.size()));
            seen.push_back(*reinterpret_cast<const int*>(frame));
        });
        for (int i = 0; i < 200; ++i) {
            std::uint8_t* buffer = pipeline.BufferFor(i);
            *reinterpret_cast<int*>(buffer) = i;
            pipeline.Submit(i);
            ++submitted;
        }
        pipeline.Finish(200);
        ASSERT_EQ(seen.size(), 200u); // all of them by the time Finish returns
    }
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(seen[i], i);
    EXPECT_LE(mostAhead, static_cast<int>(kDepth));
}

TEST(FramePipeline, AConsumerFailureStopsTheDrawingSide) {
    FramePipeline pipeline(1, 2, [](const std::uint8_t* frame) {
        if (*frame == 5) throw std::runtime_error("disk full");
    });
    try {
        for (int i = 0; i < 1000; ++i) {
            *pipeline.BufferFor(i) = static_cast<std::uint8_t>(i);
            pipeline.Submit(i);
        }
        pipeline.Finish(1000);
        FAIL() << "no failure came through";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "disk full");
    }
}

// Dropped halfway (the drawing side failed): the consumer stops without the rest.
TEST(FramePipeline, EndsWithoutFinish) {
    std::atomic<int> consumed{0};
    {
        FramePipeline pipeline(1, 4, [&consumed](const std::uint8_t*) { ++consumed; });
        for (int i = 0; i < 3; ++i) {
            pipeline.BufferFor(i);
            pipeline.Submit(i);
        }
    }
    EXPECT_LE(consumed.load(), 3);
}

// Three drawing threads, each its own frames (n % 3), at uneven speeds: the consumer still
// takes every frame once, in order.
TEST(FramePipeline, SeveralDrawingThreadsInTurn) {
    constexpr int kFrames = 300, kThreads = 3;
    std::vector<int> seen;
    {
        FramePipeline pipeline(sizeof(int), 4, [&](const std::uint8_t* frame) {
            seen.push_back(*reinterpret_cast<const int*>(frame));
        });
        std::vector<std::thread> drawers;
        for (int t = 0; t < kThreads; ++t)
            drawers.emplace_back([&pipeline, t] {
                for (int i = t; i < kFrames; i += kThreads) {
                    std::uint8_t* buffer = pipeline.BufferFor(i);
                    std::this_thread::sleep_for(std::chrono::microseconds(50 * t));
                    *reinterpret_cast<int*>(buffer) = i;
                    pipeline.Submit(i);
                }
            });
        for (std::thread& d : drawers)
            d.join();
        pipeline.Finish(kFrames);
    }
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(kFrames));
    for (int i = 0; i < kFrames; ++i)
        ASSERT_EQ(seen[i], i);
}

// One drawing side fails: another waiting for its slot hears of it instead of waiting for
// ever, and so does Finish.
TEST(FramePipeline, ADrawingFailureStopsTheOthers) {
    FramePipeline pipeline(1, 2, [](const std::uint8_t*) {});
    std::thread failing([&pipeline] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        pipeline.Fail(std::make_exception_ptr(std::runtime_error("no context")));
    });
    // Frame 0 never comes, so frame 2's slot never frees.
    EXPECT_THROW(pipeline.BufferFor(2), std::runtime_error);
    failing.join();
    EXPECT_THROW(pipeline.Finish(3), std::runtime_error);
}

} // namespace
