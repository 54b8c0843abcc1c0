#include "GmsLoad.h"

#include "FanOut.h"
#include "GmsParser.h"
#include "GmsSplitRecords.h"
#include "GmsWindows.h"
#include "LineFeeds.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <limits>

// A GMS file's blocks are independent once their starts are known: a block read from the
// line after its "New object" line gives the same frame, end and failure wherever the
// reading came from. So the parallel reading finds every exact "New object" line, reads
// each block on its own, and then walks them in file order as the sequential reading
// would: a block whose "New object" line lies inside the lines an earlier block consumed
// (its counts or its content ran on into it) is not a block there, and is thrown away;
// the first block that failed ends the load with its failure. The frames, the failure
// and the report are then exactly the sequential ones.

namespace {

// Each reading thread takes at least this much of the file: below that, starting it costs
// more than it saves (a file under twice this is read in one pass).
constexpr std::int64_t kBytesPerThread = 256 * 1024;
// Each thread looking for block starts takes at least this many reads of the file.
constexpr std::int64_t kReadsPerSearchRange = 4;
// The longest line a thread of a split load holds, in reads (1 MiB); a longer one is left
// to a single pass, so that it is held once, not once on every thread.
constexpr std::size_t kReadsInLongestSharedLine = 4;
// A block of at least this many reads, larger than a thread's share of the file, has its
// records read on every thread (4 MiB).
constexpr std::size_t kReadsInSplitBlock = 16;
// A file whose blocks are smaller than this on average (say a file of "New object" lines)
// is read in one pass: blocks so small gain nothing from threads, and their starts alone
// would take more memory than the file.
constexpr std::int64_t kSmallestAverageBlock = 256;

void ReadSequentially(const GmsFile& file, std::vector<TGLMesh*>& frames,
                      const GmsParseSettings& settings, std::size_t chunkBytes) {
    GmsWindowSource source(file.Fd(), file.Regular(), 0, chunkBytes);
    if (file.Regular()) source.EndAt(file.size());
    source.CutLines(kReadsInLongestSharedLine * chunkBytes);
    GmsParser parser(frames, settings);
    GmsWindow window;
    while (source.Next(window))
        parser.Parse(window);
    parser.Finish(source.EndOffset());
}

struct BlockStart {
    std::int64_t marker;    // the "New object" line
    std::int64_t body;      // the line after it
    std::int64_t lineFeeds; // before the marker: in its search range, then in the file
};

// Each search range's line feeds are counted in this many parts, so that a large block's
// lines can be shared out in parts smaller than the ranges: a thread that is through with
// its part takes another, and a slow core holds the others up less.
constexpr int kCountedParts = 4;

// The exact "New object" lines that begin in [from, to) of the file, and the line feeds in
// those bytes, in the parts that begin at partFrom[0] = from, ..., partFrom[kCountedParts -
// 1], which place every line of a block read on several threads. A line with a CR in it
// may still be one, so every line that holds an "N" is looked at whole. False when there
// are more than `most`, or a line too long for a thread to hold.
bool FindBlockStartsIn(GmsWindowSource& source, std::int64_t from, std::int64_t to,
                       std::size_t most, std::vector<BlockStart>& found,
                       const std::int64_t* partFrom, std::int64_t* partFeeds) {
    bool atLineStart = from == 0;
    std::int64_t lineFeeds = 0; // in [from, the bytes counted)
    int part = 0;
    GmsWindow window;
    while (source.Next(window) && window.offset < to) {
        const char* p = window.begin;
        const char* const end = window.end;
        // The window's bytes in [from, to), counted up to each marker found and then on.
        const auto at = [&window](std::int64_t offset) {
            return window.begin +
                   std::clamp<std::int64_t>(offset - window.offset, 0, window.end - window.begin);
        };
        const char* counted = at(from);
        const char* const countEnd = at(to);
        const auto countTo = [&](const char* q) {
            const std::int64_t offset = window.offset + (q - window.begin);
            for (; part + 1 < kCountedParts && partFrom[part + 1] <= offset; ++part) {
                const char* const partEnd = at(partFrom[part + 1]);
                const std::int64_t feeds = CountLineFeeds(counted, partEnd);
                partFeeds[part] += feeds;
                lineFeeds += feeds;
                counted = partEnd;
            }
            const std::int64_t feeds = CountLineFeeds(counted, q);
            partFeeds[part] += feeds;
            lineFeeds += feeds;
            counted = q;
        };
        // The line that holds byte from - 1 belongs to the range before.
        if (!atLineStart) {
            p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
            if (!p) {
                countTo(countEnd);
                continue;
            }
            ++p;
            atLineStart = true;
        }
        const char* const lineStart = p;
        bool pastRange = false;
        while ((
            p = static_cast<const char*>(std::memchr(p, 'N', static_cast<std::size_t>(end - p))))) {
            const char* begin = p;
            while (begin != lineStart && begin[-1] == '\r')
                --begin;
            const std::int64_t offset = window.offset + (begin - window.begin);
            if ((pastRange = offset >= to)) break;
            const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
            const char* lineEnd = lf ? static_cast<const char*>(lf) : end;
            const char* next = lf ? lineEnd + 1 : end;
            if ((begin == lineStart || begin[-1] == '\n') &&
                GmsLineIs(begin, lineEnd, kGmsBlockMarker)) {
                if (found.size() == most) return false;
                countTo(begin);
                found.push_back({offset, window.offset + (next - window.begin), lineFeeds});
            }
            p = next;
        }
        countTo(countEnd);
        if (pastRange) return true;
    }
    return !source.LineTooLong();
}

// The same, read into `buffer`, which it gives back.
bool FindBlockStarts(int fd, std::int64_t fileSize, std::int64_t from, std::int64_t to,
                     std::size_t most, std::size_t chunkBytes, GmsBuffer& buffer,
                     std::vector<BlockStart>& found, const std::int64_t* partFrom,
                     std::int64_t* partFeeds) {
    GmsWindowSource source(fd, true, from > 0 ? from - 1 : 0, chunkBytes, std::move(buffer));
    source.EndAt(fileSize);
    source.LimitLines(kReadsInLongestSharedLine * chunkBytes);
    const bool fewEnough = FindBlockStartsIn(source, from, to, most, found, partFrom, partFeeds);
    buffer = source.TakeBuffer();
    return fewEnough;
}

struct BlockRead {
    std::unique_ptr<TGLMesh> frame;
    std::int64_t end = 0;
    std::exception_ptr failure;
    GmsLoadReport report; // this block's part, when a report is wanted
    bool ranOn = false;   // not read: it goes on past the next block start, or holds a
                          // line too long for a thread of a split load
};

// Reads the block at `start` into a buffer used again for every block a thread reads, in
// reads no larger than the block. When it would go on past `next` (the next block start),
// it is left unread: only the sequential reading knows whether that start is a block, and
// blocks that each ran on to the end of the file would take time quadratic in its size.
BlockRead ReadBlock(const GmsFile& file, const BlockStart& start, std::int64_t next,
                    GmsParseSettings settings, std::size_t chunkBytes, GmsBuffer& buffer) {
    constexpr std::int64_t kSmallestRead = 4096;
    const auto expected = std::max(std::min(next, file.size()) - start.body, kSmallestRead);
    const std::size_t readBytes = std::min(chunkBytes, static_cast<std::size_t>(expected));
    BlockRead read;
    try {
        GmsWindowSource source(file.Fd(), true, start.body, readBytes, std::move(buffer));
        source.EndAt(file.size());
        if (next < std::numeric_limits<std::int64_t>::max())
            source.LimitLines(kReadsInLongestSharedLine * chunkBytes);
        if (settings.report) settings.report = &read.report;
        GmsParser parser(start.marker, settings);
        GmsWindow window;
        bool ended = false;
        while (!ended && !read.ranOn && source.Next(window)) {
            // The next start begins a line, so the window still ends at a line end.
            const bool cut = window.offset + (window.end - window.begin) > next;
            if (cut) window.end = window.begin + (next - window.offset);
            ended = parser.Parse(window);
            read.ranOn = cut && !ended;
        }
        read.ranOn = read.ranOn || source.LineTooLong();
        if (!ended && !read.ranOn) parser.Finish(source.EndOffset());
        if (!read.ranOn) {
            read.end = parser.BlockEnd();
            read.frame = parser.TakeFrame();
        }
        buffer = source.TakeBuffer();
    } catch (...) {
        read.failure = std::current_exception();
    }
    return read;
}

// A block larger than a thread's share of the file: its header in one pass, its records on
// every thread, or all of it in one pass again where that reading does not take it.
BlockRead ReadLargeBlock(const GmsFile& file, const BlockStart& start, std::int64_t next,
                         const GmsLineCounts& lineCounts, const GmsParseSettings& settings,
                         std::size_t chunkBytes, const FanOut& fan,
                         std::vector<GmsBuffer>& buffers) {
    {
        BlockRead read;
        GmsParseSettings own = settings;
        if (settings.report) own.report = &read.report;
        GmsParser parser(start.marker, own);
        parser.StopAtRecords();
        GmsWindowSource source(file.Fd(), true, start.body, chunkBytes, std::move(buffers[0]));
        source.EndAt(file.size());
        source.LimitLines(kReadsInLongestSharedLine * chunkBytes);
        GmsWindow window;
        bool ended = false, cut = false;
        // The line feeds before the records: those before the marker, the marker's own, and
        // the header's.
        std::int64_t lineFeeds = start.lineFeeds + 1;
        try {
            while (!ended && !cut && source.Next(window)) {
                cut = window.offset + (window.end - window.begin) > next;
                if (cut) window.end = window.begin + (next - window.offset);
                ended = parser.Parse(window);
                const std::int64_t counted =
                    ended ? std::clamp<std::int64_t>(parser.RecordsStart() - window.offset, 0,
                                                     window.end - window.begin)
                          : window.end - window.begin;
                lineFeeds += CountLineFeeds(window.begin, window.begin + counted);
            }
        } catch (...) {
            // The one pass below meets the same failure, with the same report.
            ended = false;
        }
        buffers[0] = source.TakeBuffer();
        GmsParser::Records records;
        if (ended && parser.AtRecords() &&
            ReadRecordsOnThreads(file.Fd(), file.size(), next, parser, lineFeeds, lineCounts, fan,
                                 buffers, records)) {
            parser.CompleteRecords(records);
            read.end = parser.BlockEnd();
            read.frame = parser.TakeFrame();
            return read;
        }
    }
    return ReadBlock(file, start, next, settings, chunkBytes, buffers[0]);
}

// A block's part of the report goes behind the blocks before it.
void AddToReport(GmsLoadReport& report, GmsLoadReport& part) {
    const auto frame = static_cast<std::int32_t>(report.Blocks.size());
    for (GmsDroppedFace& face : part.DroppedFaces) {
        face.Frame = frame;
        report.DroppedFaces.push_back(face);
    }
    report.Blocks.insert(report.Blocks.end(), part.Blocks.begin(), part.Blocks.end());
    if (part.FailureOffset >= 0) {
        report.FailureOffset = part.FailureOffset;
        report.FailureText = part.FailureText;
    }
}

// False, having read nothing, when the file's blocks are too small to share out.
bool ReadInParallel(const GmsFile& file, std::vector<TGLMesh*>& frames,
                    const GmsParseSettings& settings, std::size_t chunkBytes, int threads) {
    GmsLoadReport* const report = settings.report;
    // The block starts, a range of the file on each thread.
    const std::int64_t size = file.size();
    const auto searchRange = kReadsPerSearchRange * static_cast<std::int64_t>(chunkBytes);
    const int ranges = static_cast<int>(std::clamp<std::int64_t>(size / searchRange, 1, threads));
    std::vector<std::vector<BlockStart>> found(static_cast<std::size_t>(ranges));
    const auto parts = static_cast<std::size_t>(ranges * kCountedParts);
    GmsLineCounts lineCounts{std::vector<std::int64_t>(parts), std::vector<std::int64_t>(parts)};
    std::atomic<bool> fewEnough{true};
    // A buffer for each thread, used for every range and block it reads.
    const FanOut fan(threads);
    std::vector<GmsBuffer> buffers(static_cast<std::size_t>(threads));
    fan.Run(found.size(), [&](std::size_t r, int worker) {
        // The last range goes on to wherever the file ends.
        const std::int64_t from = size * static_cast<std::int64_t>(r) / ranges;
        const std::int64_t to = static_cast<int>(r) == ranges - 1
                                    ? std::numeric_limits<std::int64_t>::max()
                                    : size * static_cast<std::int64_t>(r + 1) / ranges;
        const auto most =
            static_cast<std::size_t>((std::min(to, size) - from) / kSmallestAverageBlock + 1);
        std::int64_t* const partFrom = lineCounts.rangeFrom.data() + r * kCountedParts;
        for (int k = 0; k < kCountedParts; ++k)
            partFrom[k] = from + (std::min(to, size) - from) * k / kCountedParts;
        if (!FindBlockStarts(file.Fd(), size, from, to, most, chunkBytes,
                             buffers[static_cast<std::size_t>(worker)], found[r], partFrom,
                             lineCounts.lineFeeds.data() + r * kCountedParts))
            fewEnough = false;
    });
    if (!fewEnough) return false;
    std::vector<BlockStart> starts;
    std::int64_t lineFeedsBefore = 0; // the ranges'
    for (std::size_t r = 0; r < found.size(); ++r) {
        for (BlockStart& start : found[r]) {
            start.lineFeeds += lineFeedsBefore;
            starts.push_back(start);
        }
        for (int k = 0; k < kCountedParts; ++k)
            lineFeedsBefore +=
                lineCounts.lineFeeds[r * kCountedParts + static_cast<std::size_t>(k)];
    }

    // Every block on its own, but for those larger than a thread's share of the file: they
    // are read on every thread, in file order, below.
    const auto nextStart = [&starts](std::size_t k) {
        return k + 1 < starts.size() ? starts[k + 1].marker
                                     : std::numeric_limits<std::int64_t>::max();
    };
    const auto large = [&](std::size_t k) {
        const std::int64_t span = std::min(nextStart(k), size) - starts[k].body;
        return span >= static_cast<std::int64_t>(kReadsInSplitBlock * chunkBytes) &&
               span > size / fan.Threads();
    };
    std::vector<BlockRead> reads(starts.size());
    fan.Run(starts.size(), [&](std::size_t k, int worker) {
        if (!large(k))
            reads[k] = ReadBlock(file, starts[k], nextStart(k), settings, chunkBytes,
                                 buffers[static_cast<std::size_t>(worker)]);
    });

    // The blocks the sequential reading would meet, in file order; one that runs on past
    // the next start is read here, through all the starts it swallows.
    std::int64_t readTo = 0;
    for (std::size_t k = 0; k < starts.size(); ++k) {
        if (starts[k].marker < readTo) continue;
        BlockRead& read = reads[k];
        if (large(k))
            read = ReadLargeBlock(file, starts[k], nextStart(k), lineCounts, settings, chunkBytes,
                                  fan, buffers);
        if (read.ranOn)
            read = ReadBlock(file, starts[k], std::numeric_limits<std::int64_t>::max(), settings,
                             chunkBytes, buffers[0]);
        if (report) AddToReport(*report, read.report);
        if (read.failure) std::rethrow_exception(read.failure);
        frames.push_back(read.frame.get());
        read.frame.release();
        readTo = read.end;
    }
    return true;
}

} // namespace

void ReadGmsFrames(const GmsFile& file, std::vector<TGLMesh*>& frames,
                   const GmsLoadOptions& options) {
    const std::size_t chunkBytes =
        options.ChunkBytes > 0 ? options.ChunkBytes : GmsWindowSource::kChunkBytes;
    int threads = options.Threads;
    if (threads == 0)
        threads = static_cast<int>(
            std::min<std::int64_t>(FanOut::AvailableCores(), file.size() / kBytesPerThread));
    GmsParseSettings settings;
    settings.report = options.Report;
    settings.fileSize = file.size();
    if (options.AddressBits > 0) settings.addressBits = options.AddressBits;
    if (threads < 2 || !file.Regular() ||
        !ReadInParallel(file, frames, settings, chunkBytes, threads))
        ReadSequentially(file, frames, settings, chunkBytes);
}
