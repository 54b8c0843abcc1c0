#pragma once
// What a load saw on its way through a GMS file, for tools that point at places in it
// (`gms check`, `gms info`). The viewer asks for none and pays nothing for it. Offsets
// are bytes from the start of the file; a tool turns them into lines and columns.

#include <cstdint>
#include <string>
#include <vector>

// A block's sections of records, in file order.
enum GmsSection { kGmsVertices, kGmsFaces, kGmsFaceNormals, kGmsVertexNormals };

struct GmsBlockReport {
    std::int64_t Start = -1;        // the block's "New object" line
    std::int64_t CountsLine = -1;   // its "numverts numfaces" line; -1 when the file ended first
    std::int64_t End = -1;          // just past the last byte the block consumed
    std::int64_t CountsOffset = -1; // the first of the two counts; -1 past the end of the file
    std::int32_t VertexCount = 0;   // as the counts line gave them
    std::int32_t FaceCount = 0;
    bool Truncated = false; // the file ended before the block did (a record, a line or the counts)
    // Lines the block consumed after its own "New object" line (while looking for its
    // counts, or as records and ignored lines) included another "New object" line, which
    // therefore opened no block of its own.
    bool RanIntoNextBlock = false;
    // Where each section's records begin (the line after its ignored lines; -1 when the
    // file ended first), and how many records the file gave it: a record the file ended
    // inside counts, those after the end do not (they read as 0).
    std::int64_t SectionStart[4] = {-1, -1, -1, -1};
    std::int64_t RecordsRead[4] = {0, 0, 0, 0};

    bool operator==(const GmsBlockReport&) const = default;
};

struct GmsDroppedFace {
    std::int32_t Frame = 0;   // the block's index in the file
    std::int32_t Face = 0;    // the face record's index within its block
    std::int64_t Offset = -1; // the record's first number; -1 past the end of the file
    // Faces dropped from Face on. More than 1 only for the faces the file ended before
    // (Offset -1): a count of two billion faces in a short file is one entry, not two billion.
    std::int32_t Count = 1;

    bool operator==(const GmsDroppedFace&) const = default;
};

struct GmsLoadReport {
    std::vector<GmsBlockReport> Blocks; // every block begun, in file order; a failing one last
    std::vector<GmsDroppedFace> DroppedFaces;
    std::int64_t FailureOffset = -1; // first byte of the number (or record) that failed
    std::string FailureText;         // that number's text as the file holds it, e.g. "1,5"

    bool operator==(const GmsLoadReport&) const = default;
};
