#pragma once
// Places in a GMS file as compilers print them, FILE:LINE:COLUMN (both from 1, the column
// in bytes), from the byte offsets the reader reports. Lines end at LF, as the reader's do.
// For warnings about one record, RecordOffset walks a block as the reader does to find
// where that record starts.

#include <cstdint>
#include <string>
#include <string_view>

class FilePlaces {
public:
    // Reads the whole file but a last Ctrl-Z, as the reader does; an unreadable file gives
    // no text, and every place is then 1:1.
    explicit FilePlaces(const std::string& path);

    std::string_view text() const { return text_; }

    // "PATH:LINE:COLUMN"; an offset of -1 (past the end) is the end of the file.
    std::string Place(std::int64_t offset) const;

    // The text from `offset` to the end of its line, without the CR LF: a record as written.
    std::string_view LineFrom(std::int64_t offset) const;

    // The sections of a block, in file order.
    enum Section { Vertices, Faces, FaceNormals, VertexNormals };

    // The offset of the first number of record `index` of `section` in the block whose
    // "numverts numfaces" line starts at `countsLine`, with the block's counts; -1 when the
    // file ends before it.
    std::int64_t RecordOffset(std::int64_t countsLine, std::int32_t vertexCount,
                              std::int32_t faceCount, Section section, std::int64_t index) const;

    // How many records of each section (in Section order) the file holds before it ends,
    // for a block the file ends inside; the reader takes the rest as 0.
    struct Supplied {
        std::int64_t counts[4];
    };
    Supplied SuppliedRecords(std::int64_t countsLine, std::int32_t vertexCount,
                             std::int32_t faceCount) const;

private:
    std::string path_;
    std::string text_;
};
