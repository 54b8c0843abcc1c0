#pragma once
// The one place where the reader meets the end of its buffer. A GmsWindowSource hands out
// a file's bytes as windows that end at a line end: the partial last line of each read is
// carried into the next window, and only a line longer than the buffer makes it grow. So a
// parser never meets a number or a line end cut in two. A source may also cut long lines
// (cutLines): a window then ends inside a line, after a blank, so that a line of any
// length costs a fixed buffer; a single token longer than that goes out in pieces, each a
// window of its own.

#include <cstddef>
#include <cstdint>
#include <utility>

// Memory for a source's bytes, straight from the kernel, so that releasing it gives it
// back at once: the C library's heap would keep a long line's memory after the load.
class GmsBuffer {
public:
    GmsBuffer() = default;
    ~GmsBuffer();
    GmsBuffer(GmsBuffer&& other) noexcept;
    GmsBuffer& operator=(GmsBuffer&& other) noexcept;

    char* data() const { return data_; }
    std::size_t size() const { return size_; }
    // At least `bytes`, the contents kept. EOutOfMemory when the memory cannot be had.
    void Reserve(std::size_t bytes);

private:
    char* data_ = nullptr;
    std::size_t size_ = 0; // whole pages
};

struct GmsWindow {
    const char* begin;
    const char* end;      // just past a line feed, or the end of the file for the last window
    std::int64_t offset;  // of begin, from the start of the file
    bool midLine = false; // ends after a blank inside a line, and holds no line feed
    // Ends inside a token, which goes on in the next window, and holds nothing but a piece
    // of that token (no blank). A midLine window too.
    bool midToken = false;
};

// The first blank (a byte up to ' ', a line feed too) in [p, end), or end; the last one, or
// nullptr. Eight bytes at a time, for long lines and tokens.
const char* FirstGmsBlank(const char* p, const char* end);
const char* LastGmsBlank(const char* p, const char* end);

class GmsWindowSource {
public:
    static constexpr std::size_t kChunkBytes = 256 * 1024;

    // Reads `fd` from `offset` on: with pread when `positioned` (a regular file that other
    // sources may read at the same time), else with read from wherever the descriptor is.
    // `chunkBytes` is the size of each read; tests make it a few bytes. `buffer` may be one
    // that an earlier source gave back (TakeBuffer), to be used again.
    GmsWindowSource(int fd, bool positioned, std::int64_t offset,
                    std::size_t chunkBytes = kChunkBytes, GmsBuffer buffer = {});

    // The buffer, for another source; this one is done.
    GmsBuffer TakeBuffer() { return std::move(buffer_); }

    // Makes Next() stop (return false, with LineTooLong() true) at a line longer than
    // `bytes`, instead of growing the buffer for it.
    void LimitLines(std::size_t bytes) { lineLimit_ = bytes; }
    // Makes Next() hand out a line longer than `bytes` in windows that end inside it, and a
    // token longer than that in pieces.
    void CutLines(std::size_t bytes) { cutLimit_ = bytes; }
    // Makes a positioned source end at `offset`, the file's size as it was opened: the
    // reader sizes its arrays by what the file can hold, and a file that grows while it is
    // read must not hand it more.
    void EndAt(std::int64_t offset) { endAt_ = offset; }
    bool LineTooLong() const { return lineTooLong_; }

    // The next window; false at the end of the file. The last window holds the file's last
    // line, without a final Ctrl-Z (which is not part of the file), and has a NUL after it.
    // A window stays valid until the next call. EInOutError when a read fails.
    bool Next(GmsWindow& window);

    // Where the file ended, once Next() has returned false.
    std::int64_t EndOffset() const { return bufferOffset_ + static_cast<std::int64_t>(size_); }

private:
    std::size_t ReadSome(char* to, std::size_t room);

    const int fd_;
    const bool positioned_;
    const std::size_t chunkBytes_;
    std::int64_t readOffset_;   // where the next pread reads
    GmsBuffer buffer_;          // the bytes read, and room for one more after them
    std::int64_t bufferOffset_; // of buffer_[0]
    std::size_t size_ = 0;      // bytes held
    std::size_t handedOut_ = 0; // of them, those in windows already handed out
    bool ended_ = false;
    std::size_t lineLimit_ = 0; // 0: none
    std::size_t cutLimit_ = 0;  // 0: none
    std::int64_t endAt_ = -1;   // -1: wherever the file ends
    bool lineTooLong_ = false;
};
