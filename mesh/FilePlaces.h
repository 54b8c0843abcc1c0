#pragma once
// Places in a GMS file as compilers print them, FILE:LINE:COLUMN (both from 1, the column
// in bytes), from the byte offsets the reader reports. Lines end at LF, as the reader's do.
// The file is never held: places asked for in file order are found in one pass over it,
// each going on from the one before, so a tool's time grows with the file, not with the
// places it asks for, and its memory is a buffer.

#include <cstdint>
#include <string>
#include <vector>

class FilePlaces {
public:
    explicit FilePlaces(const std::string& path);
    ~FilePlaces();
    FilePlaces(const FilePlaces&) = delete;
    FilePlaces& operator=(const FilePlaces&) = delete;

    struct LineColumn {
        std::int64_t line, column;
    };
    // The line and column of `offset`; an offset of -1 (past the end), or one beyond the
    // file, is the end of the file (but a last Ctrl-Z, as the reader reads it). One before
    // the last asked for starts the pass again from the file's start. An unreadable file
    // gives 1:1 for every place.
    LineColumn At(std::int64_t offset);
    // "PATH:LINE:COLUMN".
    std::string Place(std::int64_t offset);
    const std::string& Path() const { return path_; }
    // The size of the file's text: a last Ctrl-Z is no part of it. 0 when it cannot be read.
    std::int64_t TextSize() const { return size_; }

    // The text from `offset` to the end of its line, without the CR LF: a record as
    // written, its first kLongestLine bytes and "..." for a longer one.
    static constexpr std::size_t kLongestLine = 200;
    std::string LineFrom(std::int64_t offset) const;

    // True when the file holds nothing but maybe a Ctrl-Z (or cannot be read).
    bool empty() const;

private:
    // Up to `size` bytes at `offset`; fewer at the end of the file or on an error.
    std::size_t Read(char* into, std::size_t size, std::int64_t offset) const;

    std::string path_;
    int fd_;            // -1 when the file cannot be opened
    std::int64_t size_; // TextSize()
    // The pass: bytes counted so far, and the line that holds the last of them.
    std::int64_t at_ = 0, line_ = 1, lineStart_ = 0;
    std::vector<char> chunk_;         // read ahead of at_
    std::size_t held_ = 0, used_ = 0; // bytes in chunk_, and how many of them are counted
};
