/*
 * Turns byte offsets into lines and columns by counting line feeds through one buffer. At keeps
 * its position between calls, so rising offsets continue the count and a smaller one restarts it.
 * Read takes explicit offsets, so LineFrom and empty leave that count undisturbed.
 */
#include "FilePlaces.h"

#include "LineFeeds.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kEndOfFileMark = 26; // Ctrl-Z, which the reader does not count
constexpr std::size_t kChunk = 64 * 1024;

} // namespace

FilePlaces::FilePlaces(const std::string& path)
    : path_(path), fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)), size_(0) {
    struct stat info;
    // Leaves size_ at 0, which makes At clamp every offset to 0 and answer 1:1.
    if (fd_ < 0 || ::fstat(fd_, &info) != 0 || info.st_size <= 0) return;
    char last = 0;
    const bool mark = Read(&last, 1, info.st_size - 1) == 1 && last == kEndOfFileMark;
    size_ = info.st_size - (mark ? 1 : 0);
}

FilePlaces::~FilePlaces() {
    if (fd_ >= 0) ::close(fd_);
}

std::size_t FilePlaces::Read(char* into, std::size_t size, std::int64_t offset) const {
    std::size_t got = 0;
    // pread may return fewer bytes than asked, so it repeats until the request is full, the file
    // ends or an error comes.
    while (fd_ >= 0 && got < size) {
        const ssize_t n =
            ::pread(fd_, into + got, size - got, offset + static_cast<std::int64_t>(got));
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

FilePlaces::LineColumn FilePlaces::At(std::int64_t offset) {
    const std::int64_t target = offset < 0 ? size_ : std::min(offset, size_);
    if (target < at_) {
        at_ = lineStart_ = 0;
        line_ = 1;
        // The buffered bytes belong to the old position and must not be counted from the start.
        held_ = used_ = 0;
    }
    if (chunk_.empty()) chunk_.resize(kChunk);
    while (at_ < target) {
        if (used_ == held_) {
            const auto room =
                std::min<std::int64_t>(static_cast<std::int64_t>(kChunk), size_ - at_);
            held_ = Read(chunk_.data(), static_cast<std::size_t>(room), at_);
            used_ = 0;
            if (held_ == 0) break; // the file shrank
        }
        const std::size_t take = static_cast<std::size_t>(
            std::min<std::int64_t>(target - at_, static_cast<std::int64_t>(held_ - used_)));
        const char* const from = chunk_.data() + used_;
        line_ += CountLineFeeds(from, from + take);
        if (const void* last = ::memrchr(from, '\n', take))
            lineStart_ = at_ + (static_cast<const char*>(last) - from) + 1;
        used_ += take;
        at_ += static_cast<std::int64_t>(take);
    }
    return {line_, at_ - lineStart_ + 1};
}

std::string FilePlaces::Place(std::int64_t offset) {
    const LineColumn place = At(offset);
    return path_ + ":" + std::to_string(place.line) + ":" + std::to_string(place.column);
}

std::string FilePlaces::LineFrom(std::int64_t offset) const {
    if (offset < 0) return {};
    std::string text(kLongestLine + 2, '\0');
    text.resize(Read(text.data(), text.size(), offset));
    text = text.substr(0, text.find('\n'));
    if (text.size() > kLongestLine) return text.substr(0, kLongestLine) + "...";
    if (!text.empty() && text.back() == '\r') text.pop_back();
    return text;
}

bool FilePlaces::empty() const {
    // Two bytes are enough to tell a lone Ctrl-Z from one with more text after it.
    char start[2];
    const std::size_t got = Read(start, sizeof start, 0);
    return got == 0 || (got == 1 && start[0] == kEndOfFileMark);
}
