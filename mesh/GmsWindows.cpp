#include "GmsWindows.h"

#include "GmsFile.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

constexpr char kEndOfFileMark = 26; // Ctrl-Z

} // namespace

GmsWindowSource::GmsWindowSource(int fd, bool positioned, std::int64_t offset,
                                 std::size_t chunkBytes)
    : fd_(fd), positioned_(positioned), readOffset_(offset),
      buffer_((chunkBytes > 0 ? chunkBytes : 1) + 1), bufferOffset_(offset) {}

std::size_t GmsWindowSource::readSome(char* to, std::size_t room) {
    for (;;) {
        const ssize_t got = positioned_ ? ::pread(fd_, to, room, readOffset_)
                                        : ::read(fd_, to, room);
        if (got >= 0) {
            readOffset_ += got;
            return static_cast<std::size_t>(got);
        }
        if (errno != EINTR) FailGmsRead(errno);
    }
}

bool GmsWindowSource::next(GmsWindow& window) {
    if (ended_) return false;
    // The partial line left over goes to the front; new bytes come behind it.
    std::memmove(buffer_.data(), buffer_.data() + handedOut_, size_ - handedOut_);
    bufferOffset_ += static_cast<std::int64_t>(handedOut_);
    size_ -= handedOut_;
    handedOut_ = 0;
    for (std::size_t searched = size_;;) {
        if (size_ == buffer_.size() - 1) buffer_.resize(2 * size_ + 1); // a line longer than that
        const std::size_t got = readSome(buffer_.data() + size_, buffer_.size() - 1 - size_);
        if (got == 0) {
            ended_ = true;
            if (size_ > 0 && buffer_[size_ - 1] == kEndOfFileMark) --size_;
            buffer_[size_] = '\0';
            handedOut_ = size_;
            window = {buffer_.data(), buffer_.data() + size_, bufferOffset_};
            return size_ > 0;
        }
        size_ += got;
        // Only the new bytes can hold a line end: the carried ones had none.
        const void* lineEnd = ::memrchr(buffer_.data() + searched, '\n', size_ - searched);
        if (lineEnd) {
            handedOut_ = static_cast<std::size_t>(static_cast<const char*>(lineEnd) + 1 -
                                                  buffer_.data());
            window = {buffer_.data(), buffer_.data() + handedOut_, bufferOffset_};
            return true;
        }
        searched = size_;
    }
}
