#pragma once
// Frames handed from the thread that draws them to a thread that encodes them, through a
// fixed ring of frame buffers: drawing and encoding overlap, and memory stays the ring's
// whatever the number of frames. The drawing side blocks while every buffer is full.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class FramePipeline {
public:
    using Consumer = std::function<void(const std::uint8_t* frame)>;

    // `consume` runs on a thread of its own, once per submitted frame, in order.
    FramePipeline(std::size_t frameBytes, std::size_t depth, Consumer consume);
    // Stops the consumer at the frame it is on; frames not yet consumed are dropped.
    ~FramePipeline();
    FramePipeline(const FramePipeline&) = delete;
    FramePipeline& operator=(const FramePipeline&) = delete;

    // The buffer to fill next; waits for one. Rethrows a failure of the consumer.
    std::uint8_t* NextBuffer();
    // Hands over the buffer NextBuffer gave.
    void Submit();
    // Waits until every submitted frame is consumed. Rethrows a failure of the consumer.
    void Finish();

private:
    void ConsumeAll();
    void RethrowFailure();

    std::vector<std::vector<std::uint8_t>> ring_;
    Consumer consume_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t submitted_ = 0, consumed_ = 0; // frames so far; slot = count % ring size
    bool stopping_ = false;
    std::exception_ptr failure_;
    std::thread worker_;
};
