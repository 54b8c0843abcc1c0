#include "ReadAhead.h"

#include <cerrno>
#include <unistd.h>

ReadAhead::ReadAhead(int fd) : fd_(fd), reader_(&ReadAhead::run, this) {}

ReadAhead::~ReadAhead() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    reader_.join();
}

// Fills the slots in turn, each once the caller has given it back, and ends after the end
// of the file or a failure, which its slot then reports.
void ReadAhead::run() {
    for (std::size_t next = 0;; next = (next + 1) % slots_.size()) {
        Slot& slot = slots_[next];
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stop_ || !slot.full; });
            if (stop_) return;
        }
        // A slot that is not full is this thread's alone.
        ssize_t got;
        do
            got = ::read(fd_, slot.data(), kChunkSize);
        while (got < 0 && errno == EINTR);
        const int error = got < 0 ? errno : 0;
        {
            const std::lock_guard lock(mutex_);
            slot.size = got > 0 ? static_cast<std::size_t>(got) : 0;
            slot.error = error;
            slot.full = true;
        }
        changed_.notify_all();
        if (got <= 0) return;
    }
}

ReadAhead::Chunk ReadAhead::next() {
    if (handedOut_ >= 2) {
        {
            const std::lock_guard lock(mutex_);
            slots_[(handedOut_ - 2) % slots_.size()].full = false;
        }
        changed_.notify_all();
    }
    Slot& slot = slots_[handedOut_ % slots_.size()];
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return slot.full; });
    }
    ++handedOut_;
    // A full slot is the caller's alone until it is given back.
    return {slot.data(), slot.size, slot.error};
}
