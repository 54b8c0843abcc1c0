#pragma once
// The one place where the reader meets the end of its buffer. A GmsWindowSource hands out
// a file's bytes as windows that end at a line end: the partial last line of each read is
// carried into the next window, and only a line longer than the buffer makes it grow. So a
// parser never meets a line, a number or a line end cut in two.

#include <cstddef>
#include <cstdint>
#include <vector>

struct GmsWindow {
    const char* begin;
    const char* end;     // just past a line feed, or the end of the file for the last window
    std::int64_t offset; // of begin, from the start of the file
};

class GmsWindowSource {
public:
    static constexpr std::size_t kChunkBytes = 256 * 1024;

    // Reads `fd` from `offset` on: with pread when `positioned` (a regular file that other
    // sources may read at the same time), else with read from wherever the descriptor is.
    // `chunkBytes` is the size of each read; tests make it a few bytes.
    GmsWindowSource(int fd, bool positioned, std::int64_t offset,
                    std::size_t chunkBytes = kChunkBytes);

    // The next window; false at the end of the file. The last window holds the file's last
    // line, without a final Ctrl-Z (which is not part of the file), and has a NUL after it.
    // A window stays valid until the next call. EInOutError when a read fails.
    bool next(GmsWindow& window);

    // Where the file ended, once next() has returned false.
    std::int64_t endOffset() const { return bufferOffset_ + static_cast<std::int64_t>(size_); }

private:
    std::size_t readSome(char* to, std::size_t room);

    const int fd_;
    const bool positioned_;
    std::int64_t readOffset_;    // where the next pread reads
    std::vector<char> buffer_;   // the bytes read, one more byte after them
    std::int64_t bufferOffset_;  // of buffer_[0]
    std::size_t size_ = 0;       // bytes held
    std::size_t handedOut_ = 0;  // of them, those in windows already handed out
    bool ended_ = false;
};
