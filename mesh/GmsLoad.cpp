#include "GmsLoad.h"

#include "GmsParser.h"
#include "GmsWindows.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <limits>
#include <sched.h>
#include <system_error>
#include <thread>

// A GMS file's blocks are independent once their starts are known: a block read from the
// line after its "New object" line gives the same frame, end and failure wherever the
// reading came from. So the parallel reading finds every exact "New object" line, reads
// each block on its own, and then walks them in file order as the sequential reading
// would: a block whose "New object" line lies inside the lines an earlier block consumed
// (its counts or its content ran on into it) is not a block there, and is thrown away;
// the first block that failed ends the load with its failure. The frames, the failure
// and the report are then exactly the sequential ones.

namespace {

// Below this a file is read in one pass: threads would cost more than they save.
constexpr std::int64_t kParallelFrom = 1 << 20;
// Each thread looking for block starts takes at least this many reads of the file.
constexpr std::int64_t kReadsPerSearchRange = 4;

int availableCores() {
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof cores, &cores) != 0) return 1;
    return CPU_COUNT(&cores);
}

void readSequentially(const GmsFile& file, std::vector<TGLMesh*>& frames,
                      TGmsLoadReport* report, std::size_t chunkBytes) {
    GmsWindowSource source(file.fd(), file.regular(), 0, chunkBytes);
    GmsParser parser(frames, report, file.size());
    GmsWindow window;
    while (source.next(window))
        parser.parse(window);
    parser.finish(source.endOffset());
}

// Runs `work` on this thread and on up to threads - 1 others, and waits for them all.
// Where no thread can be had, the others' share is done here. `work` takes its items from
// a shared counter until there are none left, and must not throw.
template <class Work> void runOnThreads(int threads, Work work) {
    std::vector<std::jthread> helpers;
    try {
        for (int i = 1; i < threads; ++i)
            helpers.emplace_back(work);
    } catch (const std::system_error&) {
    }
    work();
}

struct BlockStart {
    std::int64_t marker; // the "New object" line
    std::int64_t body;   // the line after it
};

// The exact "New object" lines that begin in [from, to) of the file. A line with a CR
// in it may still be one, so every line that holds an "N" is looked at whole.
void findBlockStarts(int fd, std::int64_t from, std::int64_t to, std::size_t chunkBytes,
                     std::vector<BlockStart>& found) {
    GmsWindowSource source(fd, true, from > 0 ? from - 1 : 0, chunkBytes);
    bool atLineStart = from == 0;
    GmsWindow window;
    while (source.next(window) && window.offset < to) {
        const char* p = window.begin;
        const char* const end = window.end;
        // The line that holds byte from - 1 belongs to the range before.
        if (!atLineStart) {
            p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
            if (!p) continue;
            ++p;
            atLineStart = true;
        }
        const char* const lineStart = p;
        while ((p = static_cast<const char*>(
                    std::memchr(p, 'N', static_cast<std::size_t>(end - p))))) {
            const char* begin = p;
            while (begin != lineStart && begin[-1] == '\r')
                --begin;
            const std::int64_t at = window.offset + (begin - window.begin);
            if (at >= to) return;
            const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
            const char* lineEnd = lf ? static_cast<const char*>(lf) : end;
            const char* next = lf ? lineEnd + 1 : end;
            if ((begin == lineStart || begin[-1] == '\n') &&
                GmsLineIs(begin, lineEnd, kGmsBlockMarker))
                found.push_back({at, window.offset + (next - window.begin)});
            p = next;
        }
    }
}

struct BlockRead {
    std::unique_ptr<TGLMesh> frame;
    std::int64_t end = 0;
    std::exception_ptr failure;
    TGmsLoadReport report; // this block's part, when a report is wanted
};

BlockRead readBlock(const GmsFile& file, const BlockStart& start, bool reporting,
                    std::size_t chunkBytes) {
    BlockRead read;
    try {
        GmsWindowSource source(file.fd(), true, start.body, chunkBytes);
        GmsParser parser(start.marker, reporting ? &read.report : nullptr, file.size());
        GmsWindow window;
        bool ended = false;
        while (!ended && source.next(window))
            ended = parser.parse(window);
        if (!ended) parser.finish(source.endOffset());
        read.end = parser.blockEnd();
        read.frame = parser.takeFrame();
    } catch (...) {
        read.failure = std::current_exception();
    }
    return read;
}

// A block's part of the report goes behind the blocks before it.
void addToReport(TGmsLoadReport& report, TGmsLoadReport& part) {
    const auto frame = static_cast<std::int32_t>(report.Blocks.size());
    for (TGmsDroppedFace& face : part.DroppedFaces) {
        face.Frame = frame;
        report.DroppedFaces.push_back(face);
    }
    report.Blocks.insert(report.Blocks.end(), part.Blocks.begin(), part.Blocks.end());
    if (part.FailureOffset >= 0) {
        report.FailureOffset = part.FailureOffset;
        report.FailureText = part.FailureText;
    }
}

void readInParallel(const GmsFile& file, std::vector<TGLMesh*>& frames, TGmsLoadReport* report,
                    std::size_t chunkBytes, int threads) {
    // The block starts, a range of the file on each thread.
    const std::int64_t size = file.size();
    const auto searchRange = kReadsPerSearchRange * static_cast<std::int64_t>(chunkBytes);
    const int ranges = static_cast<int>(std::clamp<std::int64_t>(size / searchRange, 1, threads));
    std::vector<std::vector<BlockStart>> found(static_cast<std::size_t>(ranges));
    std::vector<std::exception_ptr> searchFailures(found.size());
    std::atomic<int> nextRange{0};
    runOnThreads(ranges, [&] {
        for (int r; (r = nextRange.fetch_add(1, std::memory_order_relaxed)) < ranges;) {
            // The last range goes on to wherever the file ends.
            const std::int64_t to = r == ranges - 1 ? std::numeric_limits<std::int64_t>::max()
                                                    : size * (r + 1) / ranges;
            try {
                findBlockStarts(file.fd(), size * r / ranges, to, chunkBytes,
                                found[static_cast<std::size_t>(r)]);
            } catch (...) {
                searchFailures[static_cast<std::size_t>(r)] = std::current_exception();
            }
        }
    });
    for (const std::exception_ptr& failure : searchFailures)
        if (failure) std::rethrow_exception(failure);
    std::vector<BlockStart> starts;
    for (const std::vector<BlockStart>& range : found)
        starts.insert(starts.end(), range.begin(), range.end());

    // Every block on its own.
    std::vector<BlockRead> reads(starts.size());
    std::atomic<std::size_t> nextBlock{0};
    runOnThreads(static_cast<int>(std::min<std::size_t>(starts.size(), threads)), [&] {
        for (std::size_t k; (k = nextBlock.fetch_add(1, std::memory_order_relaxed)) < starts.size();)
            reads[k] = readBlock(file, starts[k], report != nullptr, chunkBytes);
    });

    // The blocks the sequential reading would meet, in file order.
    std::int64_t readTo = 0;
    for (std::size_t k = 0; k < starts.size(); ++k) {
        if (starts[k].marker < readTo) continue;
        BlockRead& read = reads[k];
        if (report) addToReport(*report, read.report);
        if (read.failure) std::rethrow_exception(read.failure);
        frames.push_back(read.frame.get());
        read.frame.release();
        readTo = read.end;
    }
}

} // namespace

void ReadGmsFrames(const GmsFile& file, std::vector<TGLMesh*>& frames,
                   const TGmsLoadOptions& options) {
    const std::size_t chunkBytes =
        options.ChunkBytes > 0 ? options.ChunkBytes : GmsWindowSource::kChunkBytes;
    int threads = options.Threads;
    if (threads == 0) threads = file.size() >= kParallelFrom ? availableCores() : 1;
    if (threads > 1 && file.regular())
        readInParallel(file, frames, options.Report, chunkBytes, threads);
    else
        readSequentially(file, frames, options.Report, chunkBytes);
}
