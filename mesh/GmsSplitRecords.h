#pragma once
// The records of one large block read on every core. A block's counts are known once its
// header is read; when every record stands on a line of its own, as writers write them,
// line n of the records is a known record of a known section, so the lines can be shared
// out among threads, each parsing the lines of its part of the file. Anything
// else (a record spread over lines, an empty line among records, a number that does not
// convert, a face that is dropped, a block that the file ends inside) is left to the one
// pass, which alone knows what it means; the frames and the report are the same either way.
// The lines are counted while the block starts are looked for, so the records are read once.

#include "FanOut.h"
#include "GmsParser.h"
#include "GmsWindows.h"

#include <vector>

// The line feeds of a file counted in consecutive ranges of its bytes, as the search for
// block starts counts them on its threads: they place each range's first line.
struct GmsLineCounts {
    std::vector<std::int64_t> rangeFrom; // each range's first byte: 0, then in order
    std::vector<std::int64_t> lineFeeds; // in each range, which goes on to the next one's start
};

// Reads the records of `parser`'s block, which stopped where they begin (AtRecords()), from
// `file`, up to `limit` at most (where the next block may begin), into its frame's arrays.
// `lineFeedsBefore` counts the line feeds in the file before the records. Each thread takes
// the lines that begin in a range of `lineCounts`. False, with the arrays in any state, where
// the block is not one this reading takes; the block is then to be read again in one pass.
// `buffers` holds one buffer per thread of `fan`.
bool ReadRecordsOnThreads(int fd, std::int64_t fileSize, std::int64_t limit, GmsParser& parser,
                          std::int64_t lineFeedsBefore, const GmsLineCounts& lineCounts,
                          const FanOut& fan, std::vector<GmsBuffer>& buffers,
                          GmsParser::Records& records);

// The blocks whose records were read on several threads in this process so far (the tests
// tell by it that a reading was not given up for the one pass).
std::int64_t GmsBlocksReadOnThreads();
