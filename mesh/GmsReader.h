#pragma once
// A GMS file as the mesh reader walks it: one pass over a buffered byte stream with the
// format's line and number rules. Lines end with LF or CR LF and every CR is dropped from
// a line's text; a last Ctrl-Z is not part of the file. Reading at the end of the file is
// no error: a line read there is empty, a number is 0, and skipping does nothing.

#include "GmsNumbers.h"
#include "MeshTypes.h"
#include "ReadAhead.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class GmsReader {
public:
    // Opens the file; EInOutError with the program's message when it cannot be opened.
    explicit GmsReader(const std::string& path);
    // Releases the file if close() was not reached (a load that stopped on a failure).
    ~GmsReader();
    GmsReader(const GmsReader&) = delete;
    GmsReader& operator=(const GmsReader&) = delete;

    // Releases the file; EInOutError when the system reports a failure.
    void close();

    // About how many bytes of the file are still to be read (0 when its size is unknown).
    std::int64_t bytesLeft() const {
        const std::int64_t left = fileSize_ - bytesRead_ + (end_ - pos_) + (hasHeld_ ? 1 : 0);
        return left > 0 ? left : 0;
    }

    // True when no byte is left.
    bool atEnd() { return pos_ == end_ && !refill(end_); }

    // Consumes one line; true when its text is exactly `text`.
    bool readLineIs(std::string_view text);
    void skipLines(int count);

    // Records: each number may stand after any run of bytes of code 32 or less, line ends
    // included; after the last number the rest of its line is skipped. A number that is
    // not valid as a whole fails with "Invalid numeric input" once that line is skipped.
    void readIntegers(std::int32_t* values, int count);
    void readIntegerTriple(std::int32_t (&values)[3]) {
        if (!readPlainRecord<std::int32_t, 3>(values)) readIntegers(values, 3);
    }
    TVertex readRealTriple() {
        float v[3];
        return readPlainRecord<float, 3>(v) ? TVertex{v[0], v[1], v[2]} : readRealTripleSlowly();
    }

private:
    bool refill(const char* keepFrom);
    bool refillAhead(const char* keepFrom);
    std::size_t readSome(char* to, std::size_t room);
    bool skipBlanks();
    void skipLine();
    template <class Value> Value readNumber();
    TVertex readRealTripleSlowly();
    template <class Value, int count> bool readPlainRecord(Value* values);
    void endRecord();

    int fd_ = -1;
    // For a regular file, whose reads cannot block: the chunks are then parsed where the
    // read-ahead thread put them, and buffer_ only joins a number too long for their
    // front room, or holds the last bytes at the end of the file.
    std::unique_ptr<ReadAhead> readAhead_;
    std::int64_t fileSize_ = 0;  // as the file was opened
    std::int64_t bytesRead_ = 0; // handed over by the system so far
    std::vector<char> buffer_;   // chunk of the file, one NUL after the data
    const char* pos_ = nullptr;
    const char* end_ = nullptr;
    // The last byte read is held back until the file is known to go on past it, so a
    // final Ctrl-Z can be dropped.
    char held_ = 0;
    bool hasHeld_ = false;
    bool eof_ = false;
    bool badNumber_ = false; // a number of the current record did not convert
};

// The common case in one sweep, inlined into the loops over a section: the numbers on one
// line, apart by spaces or tabs, the line ending soon after, all well inside the chunk.
// Anything else leaves the record to the general path, which reads it again from its start.
template <class Value, int count> bool GmsReader::readPlainRecord(Value* values) {
    constexpr std::ptrdiff_t kWindow = 256;
    if (end_ - pos_ < kWindow) return false;
    const char* p = pos_;
    for (int i = 0; i < count; ++i) {
        while (*p == ' ' || *p == '\t')
            ++p;
        NumberScan scan;
        if constexpr (std::is_same_v<Value, float>)
            scan = ScanGmsReal(p, end_, values[i]);
        else
            scan = ScanGmsInteger(p, end_, values[i]);
        if (!scan.valid || static_cast<unsigned char>(*scan.stop) > ' ' || scan.stop == end_)
            return false;
        p = scan.stop;
    }
    if (*p == '\n') {
        ++p;
    } else if (p[0] == '\r' && p[1] == '\n') {
        p += 2;
    } else {
        const void* lineEnd = std::memchr(p, '\n', static_cast<std::size_t>(end_ - p));
        if (!lineEnd) return false;
        p = static_cast<const char*>(lineEnd) + 1;
    }
    pos_ = p;
    return true;
}
