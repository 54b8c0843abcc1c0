// The ring of frames between drawing and encoding: every frame consumed once, in order,
// never more than the ring ahead, and a consumer's failure reaching the drawing side.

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
            std::uint8_t* buffer = pipeline.NextBuffer();
            *reinterpret_cast<int*>(buffer) = i;
            pipeline.Submit();
            ++submitted;
        }
        pipeline.Finish();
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
            *pipeline.NextBuffer() = static_cast<std::uint8_t>(i);
            pipeline.Submit();
        }
        pipeline.Finish();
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
            pipeline.NextBuffer();
            pipeline.Submit();
        }
    }
    EXPECT_LE(consumed.load(), 3);
}

} // namespace
