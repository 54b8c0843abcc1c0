#pragma once
// A GMS file as the mesh reader walks it: one pass over a buffered byte stream with the
// format's line and number rules. Lines end with LF or CR LF and every CR is dropped from
// a line's text; a last Ctrl-Z is not part of the file. Reading at the end of the file is
// no error: a line read there is empty, a number is 0, and skipping does nothing.

#include "MeshTypes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class GmsReader {
public:
    // Opens the file; EInOutError with the program's message when it cannot be opened.
    explicit GmsReader(const std::string& path);
    // Releases the file if Close was not reached (a load that stopped on a failure).
    ~GmsReader();
    GmsReader(const GmsReader&) = delete;
    GmsReader& operator=(const GmsReader&) = delete;

    // Releases the file; EInOutError when the system reports a failure.
    void close();

    // True when no byte is left.
    bool atEnd();

    // Consumes one line; true when its text is exactly `text`.
    bool readLineIs(std::string_view text);
    void skipLines(int count);

    // Records: each number may stand after any run of bytes of code 32 or less, line ends
    // included; after the last number the rest of its line is skipped. A number that is
    // not valid as a whole fails with "Invalid numeric input" once that line is skipped.
    void readIntegers(std::int32_t* values, int count);
    TVertex readRealTriple();

private:
    bool refill(const char* keepFrom);
    std::size_t readSome(char* to, std::size_t room);
    bool skipBlanks();
    void skipLine();
    template <class Value> Value readNumber();
    void endRecord();

    int fd_ = -1;
    std::vector<char> buffer_; // chunk of the file, one NUL after the data
    const char* pos_ = nullptr;
    const char* end_ = nullptr;
    // The last byte read is held back until the file is known to go on past it, so a
    // final Ctrl-Z can be dropped.
    char held_ = 0;
    bool hasHeld_ = false;
    bool eof_ = false;
    bool badNumber_ = false; // a number of the current record did not convert
};
