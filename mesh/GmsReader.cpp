#include "GmsReader.h"

#include "Errors.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

constexpr std::size_t kChunkSize = 256 * 1024;
constexpr char kEndOfFileMark = 26; // Ctrl-Z

[[noreturn]] void failIo(int error) {
    throw EInOutError("I/O error " + std::to_string(error));
}

// The system has one "no such file" for a missing file and a missing folder on the way;
// the program tells them apart, so look at the folder that should hold the file.
bool folderExists(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : path.substr(0, slash);
    struct stat info;
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

[[noreturn]] void failOpen(const std::string& path, int error) {
    switch (error) {
    case ENOENT:
        throw EInOutError(folderExists(path) ? "File not found" : "Invalid filename");
    case ENOTDIR:
        throw EInOutError("Invalid filename");
    case EMFILE:
    case ENFILE:
        throw EInOutError("Too many open files");
    case EACCES:
    case EPERM:
    case EISDIR:
        throw EInOutError("File access denied");
    default:
        failIo(error);
    }
}

} // namespace

GmsReader::GmsReader(const std::string& path) : buffer_(kChunkSize + 1) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) failOpen(path, errno);
    // A folder opens like a file here; the program refuses it as a file it may not read.
    struct stat info;
    const int error = ::fstat(fd_, &info) != 0 ? errno : S_ISDIR(info.st_mode) ? EISDIR : 0;
    if (error != 0) {
        ::close(fd_);
        failOpen(path, error);
    }
    if (S_ISREG(info.st_mode)) {
        fileSize_ = info.st_size;
        // Without a thread to spare the file is read as it is parsed, as any other file.
        try {
            readAhead_ = std::make_unique<ReadAhead>(fd_);
        } catch (const std::system_error&) {
        }
    }
    pos_ = end_ = buffer_.data();
    *buffer_.data() = '\0';
}

// The read-ahead thread stops before the descriptor it reads from is released.
GmsReader::~GmsReader() {
    readAhead_.reset();
    if (fd_ >= 0) ::close(fd_);
}

void GmsReader::close() {
    readAhead_.reset();
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) failIo(errno);
}

std::size_t GmsReader::readSome(char* to, std::size_t room) {
    for (;;) {
        const ssize_t got = ::read(fd_, to, room);
        if (got >= 0) {
            bytesRead_ += got;
            return static_cast<std::size_t>(got);
        }
        if (errno != EINTR) failIo(errno);
    }
}

// Brings in the next chunk behind the bytes from keepFrom on (a number cut by the end of
// the chunk). False when the file holds nothing more.
bool GmsReader::refill(const char* keepFrom) {
    if (readAhead_) return refillAhead(keepFrom);
    const std::size_t kept = static_cast<std::size_t>(end_ - keepFrom);
    std::memmove(buffer_.data(), keepFrom, kept);
    std::size_t size = kept;
    while (!eof_ && size == kept) {
        // Room for the held byte and at least one new one; only a number longer than a
        // chunk makes the buffer grow.
        if (buffer_.size() - 1 < size + 2) buffer_.resize(2 * (buffer_.size() - 1) + 1);
        const bool placedHeld = hasHeld_;
        if (placedHeld) buffer_[size++] = held_;
        hasHeld_ = false;
        const std::size_t got = readSome(buffer_.data() + size, buffer_.size() - 1 - size);
        if (got == 0) {
            eof_ = true;
            if (placedHeld && held_ == kEndOfFileMark) --size;
        } else {
            size += got - 1;
            held_ = buffer_[size];
            hasHeld_ = true;
        }
    }
    pos_ = buffer_.data();
    end_ = pos_ + size;
    buffer_[size] = '\0';
    return size > kept;
}

// As refill, with the chunks of the read-ahead thread: the bytes kept and the held byte
// go into the front room of the next chunk, which is then parsed in place.
bool GmsReader::refillAhead(const char* keepFrom) {
    if (eof_) {
        pos_ = keepFrom;
        return false;
    }
    std::size_t kept = static_cast<std::size_t>(end_ - keepFrom);
    for (;;) {
        const ReadAhead::Chunk chunk = readAhead_->next();
        if (chunk.error != 0) failIo(chunk.error);
        bytesRead_ += static_cast<std::int64_t>(chunk.size);
        if (hasHeld_ && chunk.size == 0 && held_ == kEndOfFileMark) hasHeld_ = false;
        const std::size_t front = kept + (hasHeld_ ? 1 : 0);
        char* start;
        if (chunk.size > 0 && front <= ReadAhead::kFrontRoom) {
            start = chunk.data - front;
            std::memcpy(start, keepFrom, kept);
        } else {
            // The bytes before the chunk may lie in buffer_ itself: join into a new one.
            std::vector<char> joined(front + chunk.size + 1);
            std::memcpy(joined.data(), keepFrom, kept);
            std::memcpy(joined.data() + front, chunk.data, chunk.size);
            buffer_.swap(joined);
            start = buffer_.data();
        }
        if (hasHeld_) start[kept] = held_;
        std::size_t size = front + chunk.size;
        hasHeld_ = chunk.size > 0;
        if (hasHeld_) held_ = start[--size];
        eof_ = chunk.size == 0;
        start[size] = '\0';
        pos_ = start;
        end_ = start + size;
        // Only a chunk of one byte brings nothing new: that byte is held in turn.
        if (size > kept || eof_) return size > kept;
        keepFrom = pos_;
        kept = size;
    }
}

bool GmsReader::readLineIs(std::string_view text) {
    std::size_t matched = 0;
    for (;;) {
        if (pos_ == end_ && !refill(end_)) break;
        const char c = *pos_++;
        if (c == '\n') break;
        if (c == '\r') continue;
        if (matched == text.size() || c != text[matched]) {
            skipLine();
            return false;
        }
        ++matched;
    }
    return matched == text.size();
}

void GmsReader::skipLine() {
    for (;;) {
        if (pos_ == end_ && !refill(end_)) return;
        const void* lineEnd = std::memchr(pos_, '\n', static_cast<std::size_t>(end_ - pos_));
        if (lineEnd) {
            pos_ = static_cast<const char*>(lineEnd) + 1;
            return;
        }
        pos_ = end_;
    }
}

void GmsReader::skipLines(int count) {
    for (int i = 0; i < count; ++i)
        skipLine();
}

bool GmsReader::skipBlanks() {
    for (;;) {
        while (static_cast<unsigned char>(*pos_) <= ' ' && pos_ != end_)
            ++pos_;
        if (pos_ != end_) return true;
        if (!refill(end_)) return false;
    }
}

template <class Value> Value GmsReader::readNumber() {
    Value value{};
    // After a bad number the record's other numbers are not read.
    if (badNumber_ || !skipBlanks()) return value;
    for (;;) {
        NumberScan scan;
        if constexpr (std::is_same_v<Value, float>)
            scan = ScanGmsReal(pos_, end_, value);
        else
            scan = ScanGmsInteger(pos_, end_, value);
        // A scan that ran into the end of the chunk may have more of its number to come.
        if (scan.stop == end_ && !eof_) {
            refill(pos_);
            continue;
        }
        pos_ = scan.stop;
        if (!scan.valid || static_cast<unsigned char>(*pos_) > ' ') {
            badNumber_ = true;
            value = Value{};
        }
        return value;
    }
}

void GmsReader::endRecord() {
    skipLine();
    if (badNumber_) throw EInOutError("Invalid numeric input");
}

// The common case in one sweep: the numbers on one line, apart by spaces or tabs, the line
// ending soon after, all well inside the chunk. Anything else leaves the record to the
// general path, which reads it again from its start.
void GmsReader::readIntegers(std::int32_t* values, int count) {
    for (int i = 0; i < count; ++i)
        values[i] = readNumber<std::int32_t>();
    endRecord();
}

TVertex GmsReader::readRealTripleSlowly() {
    TVertex v;
    v.x = readNumber<float>();
    v.y = readNumber<float>();
    v.z = readNumber<float>();
    endRecord();
    return v;
}
