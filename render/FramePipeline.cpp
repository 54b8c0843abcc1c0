/*
 * Runs a bounded ring between producers and one worker, under one mutex and one condition
 * variable. A producer calls BufferFor, fills the slot outside the lock, then calls Submit; the
 * worker consumes it and advances consumed_, which frees the slot for the frame one ring later.
 * The first failure is kept and ends the waits in BufferFor and Finish.
 */
#include "FramePipeline.h"

FramePipeline::FramePipeline(std::size_t frameBytes, std::size_t depth, Consumer consume)
    : ring_(depth, std::vector<std::uint8_t>(frameBytes)), held_(depth, 0),
      consume_(std::move(consume)), worker_([this] { ConsumeAll(); }) {}

FramePipeline::~FramePipeline() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

void FramePipeline::RethrowFailure() {
    if (failure_) std::rethrow_exception(failure_);
}

std::uint8_t* FramePipeline::BufferFor(std::size_t frame) {
    std::unique_lock lock(mutex_);
    // With a depth of 4 and 2 frames consumed, frame 5 passes (5 < 6) but frame 6 waits, since
    // slot 2 still belongs to frame 2.
    changed_.wait(lock, [&] { return failure_ || frame < consumed_ + ring_.size(); });
    RethrowFailure();
    return ring_[frame % ring_.size()].data();
}

void FramePipeline::Submit(std::size_t frame) {
    {
        std::lock_guard lock(mutex_);
        held_[frame % ring_.size()] = frame + 1;
    }
    changed_.notify_all();
}

void FramePipeline::Fail(std::exception_ptr failure) {
    {
        std::lock_guard lock(mutex_);
        if (!failure_) failure_ = std::move(failure);
    }
    changed_.notify_all();
}

void FramePipeline::Finish(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return failure_ || consumed_ >= count; });
    RethrowFailure();
}

void FramePipeline::ConsumeAll() {
    for (;;) {
        std::unique_lock lock(mutex_);
        const std::size_t slot = consumed_ % ring_.size();
        changed_.wait(lock, [&] { return stopping_ || held_[slot] == consumed_ + 1; });
        if (stopping_) return;
        const std::uint8_t* frame = ring_[slot].data();
        // Unlocked, so drawing goes on meanwhile; the slot stays taken because consumed_ moves
        // only after consume_ returns.
        lock.unlock();
        try {
            consume_(frame);
        } catch (...) {
            lock.lock();
            if (!failure_) failure_ = std::current_exception();
            changed_.notify_all();
            return;
        }
        lock.lock();
        held_[slot] = 0;
        ++consumed_;
        changed_.notify_all();
    }
}
