#include "GmsWindows.h"

#include "Errors.h"
#include "GmsFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr char kEndOfFileMark = 26; // Ctrl-Z
constexpr std::size_t kPage = 4096;

// Whether one of the eight bytes at p is a blank (below '!'): exact as a whole, though not
// byte by byte.
bool HoldsBlank(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    return ((word - 0x2121212121212121) & ~word & 0x8080808080808080) != 0;
}

} // namespace

const char* FirstGmsBlank(const char* p, const char* end) {
    while (end - p >= 8 && !HoldsBlank(p))
        p += 8;
    while (p != end && static_cast<unsigned char>(*p) > ' ')
        ++p;
    return p;
}

const char* LastGmsBlank(const char* p, const char* end) {
    while (end - p >= 8 && !HoldsBlank(end - 8))
        end -= 8;
    while (end != p)
        if (static_cast<unsigned char>(*--end) <= ' ') return end;
    return nullptr;
}

GmsBuffer::~GmsBuffer() {
    if (data_) ::munmap(data_, size_);
}

GmsBuffer::GmsBuffer(GmsBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

GmsBuffer& GmsBuffer::operator=(GmsBuffer&& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    return *this;
}

void GmsBuffer::Reserve(std::size_t bytes) {
    if (bytes <= size_) return;
    if (bytes > std::numeric_limits<std::size_t>::max() - kPage) throw EOutOfMemory();
    const std::size_t pages = (bytes + kPage - 1) / kPage * kPage;
    void* grown =
        ::mmap(nullptr, pages, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (grown == MAP_FAILED) throw EOutOfMemory();
    if (data_) {
        std::memcpy(grown, data_, size_);
        ::munmap(data_, size_);
    }
    data_ = static_cast<char*>(grown);
    size_ = pages;
}

GmsWindowSource::GmsWindowSource(int fd, bool positioned, std::int64_t offset,
                                 std::size_t chunkBytes, GmsBuffer buffer)
    : fd_(fd), positioned_(positioned), chunkBytes_(chunkBytes > 0 ? chunkBytes : 1),
      readOffset_(offset), buffer_(std::move(buffer)), bufferOffset_(offset) {
    buffer_.Reserve(chunkBytes_ + 1);
}

std::size_t GmsWindowSource::ReadSome(char* to, std::size_t room) {
    if (positioned_ && endAt_ >= 0)
        room = static_cast<std::size_t>(
            std::clamp<std::int64_t>(endAt_ - readOffset_, 0, static_cast<std::int64_t>(room)));
    if (room == 0) return 0;
    for (;;) {
        const ssize_t got =
            positioned_ ? ::pread(fd_, to, room, readOffset_) : ::read(fd_, to, room);
        if (got >= 0) {
            readOffset_ += got;
            return static_cast<std::size_t>(got);
        }
        if (errno != EINTR) FailGmsRead(errno);
    }
}

bool GmsWindowSource::Next(GmsWindow& window) {
    if (ended_) return false;
    // The partial line left over goes to the front; new bytes come behind it.
    std::memmove(buffer_.data(), buffer_.data() + handedOut_, size_ - handedOut_);
    bufferOffset_ += static_cast<std::int64_t>(handedOut_);
    size_ -= handedOut_;
    handedOut_ = 0;
    // Just past the last blank held, the last byte not counted (0: none), and where the
    // bytes not yet searched for one begin.
    std::size_t blankEnd = 0, blankFrom = 0;
    for (std::size_t searched = size_;;) {
        if (size_ == buffer_.size() - 1) { // a line longer than that
            if (lineLimit_ > 0 && size_ >= lineLimit_) {
                lineTooLong_ = ended_ = true;
                return false;
            }
            buffer_.Reserve(2 * size_ + 1);
        }
        // Each read brings the bytes held up to a chunk (reads of a whole chunk each, at
        // offsets a chunk apart, measured a quarter slower in the kernel's copy), or a
        // chunk more while a line goes on.
        const std::size_t room = size_ < chunkBytes_
                                     ? chunkBytes_ - size_
                                     : std::min(chunkBytes_, buffer_.size() - 1 - size_);
        const std::size_t got = ReadSome(buffer_.data() + size_, room);
        if (got == 0) {
            ended_ = true;
            if (size_ > 0 && buffer_.data()[size_ - 1] == kEndOfFileMark) --size_;
            buffer_.data()[size_] = '\0';
            handedOut_ = size_;
            window = {buffer_.data(), buffer_.data() + size_, bufferOffset_};
            return size_ > 0;
        }
        size_ += got;
        // Only the new bytes can hold a line end: the carried ones had none.
        const void* lineEnd = ::memrchr(buffer_.data() + searched, '\n', size_ - searched);
        if (lineEnd) {
            handedOut_ =
                static_cast<std::size_t>(static_cast<const char*>(lineEnd) + 1 - buffer_.data());
            window = {buffer_.data(), buffer_.data() + handedOut_, bufferOffset_};
            return true;
        }
        // A long line goes out up to its last blank, a long token without one in pieces;
        // the last byte stays behind, in case it is a final Ctrl-Z. Only the new bytes are
        // searched for that blank.
        if (cutLimit_ > 0) {
            if (const char* blank =
                    LastGmsBlank(buffer_.data() + blankFrom, buffer_.data() + size_ - 1))
                blankEnd = static_cast<std::size_t>(blank + 1 - buffer_.data());
            blankFrom = size_ - 1;
            if (size_ >= cutLimit_) {
                handedOut_ = blankEnd > 0 ? blankEnd : size_ - 1;
                window = {buffer_.data(), buffer_.data() + handedOut_, bufferOffset_, true,
                          blankEnd == 0};
                return true;
            }
        }
        searched = size_;
    }
}
