#include "FramePipeline.h"

FramePipeline::FramePipeline(std::size_t frameBytes, std::size_t depth, Consumer consume)
    : ring_(depth, std::vector<std::uint8_t>(frameBytes)), consume_(std::move(consume)),
      worker_([this] { ConsumeAll(); }) {}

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

std::uint8_t* FramePipeline::NextBuffer() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return failure_ || submitted_ - consumed_ < ring_.size(); });
    RethrowFailure();
    return ring_[submitted_ % ring_.size()].data();
}

void FramePipeline::Submit() {
    {
        std::lock_guard lock(mutex_);
        ++submitted_;
    }
    changed_.notify_all();
}

void FramePipeline::Finish() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return failure_ || consumed_ == submitted_; });
    RethrowFailure();
}

void FramePipeline::ConsumeAll() {
    for (;;) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return stopping_ || consumed_ < submitted_; });
        if (stopping_) return;
        const std::uint8_t* frame = ring_[consumed_ % ring_.size()].data();
        lock.unlock();
        try {
            consume_(frame);
        } catch (...) {
            lock.lock();
            failure_ = std::current_exception();
            changed_.notify_all();
            return;
        }
        lock.lock();
        ++consumed_;
        changed_.notify_all();
    }
}
