#include "FilePlaces.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <numeric>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kEndOfFileMark = 26; // Ctrl-Z, which the reader does not count

// A descriptor for reading, closed at the end of its scope; -1 when the file cannot be opened.
class ReadOnly {
public:
    explicit ReadOnly(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~ReadOnly() {
        if (fd_ >= 0) ::close(fd_);
    }
    ReadOnly(const ReadOnly&) = delete;
    ReadOnly& operator=(const ReadOnly&) = delete;
    // The size of the file's text: a last Ctrl-Z is no part of it. 0 when it cannot be read.
    std::int64_t TextSize() const {
        struct stat info;
        if (fd_ < 0 || ::fstat(fd_, &info) != 0 || info.st_size <= 0) return 0;
        char last = 0;
        const bool mark = Read(&last, 1, info.st_size - 1) == 1 && last == kEndOfFileMark;
        return info.st_size - (mark ? 1 : 0);
    }

    // Up to `size` bytes at `offset`; fewer at the end of the file or on an error.
    std::size_t Read(char* into, std::size_t size, std::int64_t offset) const {
        std::size_t got = 0;
        while (fd_ >= 0 && got < size) {
            const ssize_t n = ::pread(fd_, into + got, size - got, offset + static_cast<std::int64_t>(got));
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        return got;
    }

private:
    int fd_;
};

} // namespace

FilePlaces::FilePlaces(const std::string& path) : path_(path) {}

std::vector<FilePlaces::LineColumn>
FilePlaces::LinesAndColumns(const std::vector<std::int64_t>& offsets) const {
    constexpr std::int64_t kEnd = std::numeric_limits<std::int64_t>::max();
    // The offsets in file order, so that one pass counts the lines before each of them.
    std::vector<std::size_t> order(offsets.size());
    std::iota(order.begin(), order.end(), 0);
    const auto key = [&](std::size_t i) { return offsets[i] < 0 ? kEnd : offsets[i]; };
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return key(a) < key(b); });

    const ReadOnly file(path_);
    const std::int64_t size = file.TextSize();
    std::vector<LineColumn> places(offsets.size());
    std::int64_t line = 1, lineStart = 0; // of the line that holds `at`
    std::int64_t at = 0;                  // bytes counted so far
    std::vector<char> chunk(1 << 20);
    std::size_t held = 0, used = 0; // bytes in chunk, and how many of them are counted
    for (const std::size_t i : order) {
        const std::int64_t target = std::min(key(i), size);
        while (at < target) {
            if (used == held) {
                const auto room = std::min<std::int64_t>(static_cast<std::int64_t>(chunk.size()), size - at);
                held = file.Read(chunk.data(), static_cast<std::size_t>(room), at);
                used = 0;
                if (held == 0) break; // the file shrank
            }
            const std::size_t take = static_cast<std::size_t>(
                std::min<std::int64_t>(target - at, static_cast<std::int64_t>(held - used)));
            const char* const from = chunk.data() + used;
            line += std::count(from, from + take, '\n');
            if (const void* last = ::memrchr(from, '\n', take))
                lineStart = at + (static_cast<const char*>(last) - from) + 1;
            used += take;
            at += static_cast<std::int64_t>(take);
        }
        places[i] = {line, at - lineStart + 1};
    }
    return places;
}

std::string FilePlaces::Place(std::int64_t offset) const {
    const LineColumn place = LinesAndColumns({offset}).front();
    return path_ + ":" + std::to_string(place.line) + ":" + std::to_string(place.column);
}

std::string FilePlaces::LineFrom(std::int64_t offset) const {
    if (offset < 0) return {};
    std::string text(kLongestLine + 2, '\0');
    text.resize(ReadOnly(path_).Read(text.data(), text.size(), offset));
    text = text.substr(0, text.find('\n'));
    if (text.size() > kLongestLine) return text.substr(0, kLongestLine) + "...";
    if (!text.empty() && text.back() == '\r') text.pop_back();
    return text;
}

bool FilePlaces::empty() const {
    char start[2];
    const std::size_t got = ReadOnly(path_).Read(start, sizeof start, 0);
    return got == 0 || (got == 1 && start[0] == kEndOfFileMark);
}
