#pragma once
// Frames handed from the threads that draw them to a thread that encodes them, through a
// fixed ring of frame buffers: drawing and encoding overlap, and memory stays the ring's
// whatever the number of frames. Frames are numbered from 0; frame n goes into slot
// n % depth, so several threads can draw frames side by side, and the consumer takes them
// in their order. A drawing side blocks while the slot of its frame is still in use.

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

    // `consume` runs on a thread of its own, once per frame, in the frames' order.
    FramePipeline(std::size_t frameBytes, std::size_t depth, Consumer consume);
    // Stops the consumer at the frame it is on; frames not yet consumed are dropped.
    ~FramePipeline();
    FramePipeline(const FramePipeline&) = delete;
    FramePipeline& operator=(const FramePipeline&) = delete;

    // The buffer to fill with `frame`; waits until every frame `depth` or more before it is
    // consumed. Rethrows a failure of the consumer or of another drawing side.
    std::uint8_t* BufferFor(std::size_t frame);
    // Hands over `frame`, filled in the buffer BufferFor gave.
    void Submit(std::size_t frame);
    // A drawing side's failure: every wait of the others, and Finish, rethrow it.
    void Fail(std::exception_ptr failure);
    // Waits until the frames 0 to `count` - 1 are consumed. Rethrows a failure.
    void Finish(std::size_t count);

private:
    void ConsumeAll();
    void RethrowFailure();

    std::vector<std::vector<std::uint8_t>> ring_;
    std::vector<std::size_t> held_; // per slot: the frame it holds, plus 1; 0 for none
    Consumer consume_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t consumed_ = 0; // frames so far
    bool stopping_ = false;
    std::exception_ptr failure_;
    std::thread worker_;
};
