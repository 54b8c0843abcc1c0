#pragma once
// Places in a GMS file as compilers print them, FILE:LINE:COLUMN (both from 1, the column
// in bytes), from the byte offsets the reader reports. Lines end at LF, as the reader's do.
// The file is never held: the places of many offsets are found together in one pass over
// it, so a tool's memory grows with the places it asks for, not with the file.

#include <cstdint>
#include <string>
#include <vector>

class FilePlaces {
public:
    explicit FilePlaces(const std::string& path);

    struct LineColumn {
        std::int64_t line, column;
    };
    // The line and column of each offset, in the order given; an offset of -1 (past the
    // end), or one beyond the file, is the end of the file (but a last Ctrl-Z, as the
    // reader reads it). An unreadable file gives 1:1 for every place.
    std::vector<LineColumn> LinesAndColumns(const std::vector<std::int64_t>& offsets) const;
    // "PATH:LINE:COLUMN".
    std::string Place(std::int64_t offset) const;
    const std::string& Path() const { return path_; }

    // The text from `offset` to the end of its line, without the CR LF: a record as
    // written, its first kLongestLine bytes and "..." for a longer one.
    static constexpr std::size_t kLongestLine = 200;
    std::string LineFrom(std::int64_t offset) const;

    // True when the file holds nothing but maybe a Ctrl-Z (or cannot be read).
    bool empty() const;

private:
    std::string path_;
};
