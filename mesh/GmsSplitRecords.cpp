#include "GmsSplitRecords.h"

#include "GmsNumbers.h"
#include "GmsRecordLine.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <type_traits>

namespace {

// The block's records from the first vertex line on, line by line: the sections and the
// two ignored lines before each of the later three.
struct Layout {
    std::int64_t vertices, faces;
    std::int64_t first[4]; // each section's first line
    std::int64_t lines;    // the block's lines in all

    Layout(std::int64_t v, std::int64_t f) : vertices(v), faces(f) {
        first[kGmsVertices] = 0;
        first[kGmsFaces] = v + 2;
        first[kGmsFaceNormals] = v + f + 4;
        first[kGmsVertexNormals] = v + 2 * f + 6;
        lines = 2 * v + 2 * f + 6;
    }
    // The section of line n and the record's index in it; -1 for an ignored line.
    int SectionOf(std::int64_t n, std::int64_t& index) const {
        for (int s = kGmsVertexNormals; s >= kGmsVertices; --s)
            if (n >= first[s]) {
                index = n - first[s];
                const std::int64_t count =
                    s == kGmsVertices || s == kGmsVertexNormals ? vertices : faces;
                return index < count ? s : -1;
            }
        return -1;
    }
};

// The three numbers of a record that stands on the line at p, in the window that ends at
// `end`; the line's end (its line feed, or the window's end) when the line holds them,
// nullptr when it does not.
template <class Value> const char* LineRecord(const char* p, const char* end, Value* values) {
    for (int k = 0; k < 3; ++k) {
        while (p != end && *p != '\n' && static_cast<unsigned char>(*p) <= ' ')
            ++p;
        if (p == end || *p == '\n') return nullptr;
        NumberScan scan;
        if constexpr (std::is_same_v<Value, float>)
            scan = ScanGmsReal(p, end, values[k]);
        else
            scan = ScanGmsInteger(p, end, values[k]);
        if (!scan.valid || static_cast<unsigned char>(*scan.stop) > ' ') return nullptr;
        p = scan.stop;
    }
    // Mostly the line ends right after its third number.
    if (p != end && *p == '\n') return p;
    if (p + 1 < end && p[0] == '\r' && p[1] == '\n') return p + 1;
    const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
    return lf ? static_cast<const char*>(lf) : end;
}

std::atomic<std::int64_t> blocksReadOnThreads{0};

// Record lines read at a time; as many as the reader of the one pass takes.
constexpr int kLineBatch = 64;

// What one thread saw of its lines.
struct Share {
    std::int64_t from = 0, to = 0;    // its lines are those that begin in [from, to)
    std::int64_t lineFeedsBefore = 0; // in the file, before `from`
    float largest = 0.0f;
    std::int64_t sectionStart[4] = {-1, -1, -1, -1};
    std::int64_t end = -1; // past the block's last line, when this share holds it
    bool ranIntoNextBlock = false;
};

// The records of `section` on the lines from p, the first being record `index` of it: as
// many as the lines read many at a time take (those that begin 68 bytes or more before
// `batchEnd`), or else the one at p. Moves p past them and returns how many; 0 where the
// line at p holds no record this reading takes.
int ReadSectionLines(int section, std::int64_t index, const char*& p, const GmsWindow& window,
                     const char* batchEnd, const Layout& layout, TGLMesh& mesh, float& largest) {
    const char* const end = window.end;
    const auto past = [end](const char* lineEnd) { return lineEnd == end ? end : lineEnd + 1; };
    if (section == kGmsFaces) {
        const auto vertices = static_cast<std::int32_t>(layout.vertices);
        const auto most =
            static_cast<int>(std::min<std::int64_t>(layout.faces - index, kLineBatch));
        std::int32_t c[3 * kLineBatch];
        // Every corner read many at a time is one the frame holds.
        int read = ReadIntegerLines(p, window.begin, batchEnd, c, most, vertices);
        if (read == 0) {
            const char* lineEnd = LineRecord(p, end, c);
            const auto inside = [vertices](std::int32_t corner) {
                return static_cast<std::uint32_t>(corner) - 1 <
                       static_cast<std::uint32_t>(vertices);
            };
            if (!lineEnd || !inside(c[0]) || !inside(c[1]) || !inside(c[2])) return 0;
            p = past(lineEnd);
            read = 1;
        }
        for (int k = 0; k < 3 * read; ++k)
            --c[k];
        std::memcpy(mesh.Faces + index, c, sizeof(TFace) * static_cast<std::size_t>(read));
        return read;
    }
    TVertex* const into = section == kGmsVertices      ? mesh.Vertices
                          : section == kGmsFaceNormals ? mesh.FaceNormals
                                                       : mesh.VertexNormals;
    const std::int64_t count = section == kGmsFaceNormals ? layout.faces : layout.vertices;
    const auto most = static_cast<int>(std::min<std::int64_t>(count - index, kLineBatch));
    float v[3 * kLineBatch];
    int read = ReadRealLines(p, window.begin, batchEnd, v, most);
    if (read == 0) {
        const char* lineEnd = LineRecord(p, end, v);
        if (!lineEnd) return 0;
        p = past(lineEnd);
        read = 1;
    }
    std::memcpy(into + index, v, sizeof(TVertex) * static_cast<std::size_t>(read));
    if (section == kGmsVertices)
        for (int k = 0; k < 3 * read; ++k)
            largest = v[k] > largest ? v[k] : largest;
    return read;
}

// The lines of the block that begin in [share.from, share.to), line `first` of the records
// being the first of them, or the one after when share.from is inside a line; false at a
// line this reading does not take. It stops early once another share's lines were not taken.
bool ReadShare(int fd, std::int64_t readTo, const Layout& layout, std::int64_t first, bool inLine,
               const std::atomic<bool>& othersTaken, TGLMesh& mesh, Share& s, GmsBuffer& buffer) {
    // From the byte before: a line feed there ends the line before, and the share's own
    // first line begins at its start.
    GmsWindowSource source(fd, true, inLine ? s.from - 1 : s.from, GmsWindowSource::kChunkBytes,
                           std::move(buffer));
    source.EndAt(readTo);
    std::int64_t n = first;
    float largest = 0.0f;
    GmsWindow window;
    bool done = false, taken = true;
    while (taken && !done && othersTaken.load(std::memory_order_relaxed) && source.Next(window)) {
        const char* p = window.begin;
        const char* const end = window.end;
        if (inLine) {
            const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
            if (!lf) continue;
            p = static_cast<const char*>(lf) + 1;
            inLine = false;
            // A line feed at from or later ends a line that began before the share.
            if (window.offset + (p - window.begin) > s.from) ++n;
        }
        // The batches take no line that begins at or after the share's end.
        const char* const batchEnd =
            window.begin +
            std::clamp<std::int64_t>(s.to - window.offset + 67, 0, end - window.begin);
        while (p != end) {
            const std::int64_t at = window.offset + (p - window.begin);
            if (at >= s.to || n >= layout.lines) {
                done = true;
                break;
            }
            std::int64_t index = 0;
            const int section = layout.SectionOf(n, index);
            // A section of no records begins all the same, after its ignored lines.
            for (int f = kGmsFaces; f <= kGmsVertexNormals; ++f)
                if (n == layout.first[f]) s.sectionStart[f] = at;
            if (section < 0) {
                const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
                const char* lineEnd = lf ? static_cast<const char*>(lf) : end;
                s.ranIntoNextBlock = s.ranIntoNextBlock || GmsLineIs(p, lineEnd, kGmsBlockMarker);
                p = lineEnd == end ? end : lineEnd + 1;
                ++n;
            } else {
                const int read =
                    ReadSectionLines(section, index, p, window, batchEnd, layout, mesh, largest);
                if (read == 0) {
                    taken = false;
                    break;
                }
                n += read;
            }
            if (n == layout.lines) s.end = window.offset + (p - window.begin);
        }
    }
    s.largest = largest;
    buffer = source.TakeBuffer();
    return taken;
}

} // namespace

bool ReadRecordsOnThreads(int fd, std::int64_t fileSize, std::int64_t limit, GmsParser& parser,
                          std::int64_t lineFeedsBefore, const GmsLineCounts& lineCounts,
                          const FanOut& fan, std::vector<GmsBuffer>& buffers,
                          GmsParser::Records& records) {
    TGLMesh& mesh = parser.Frame();
    // Only a block whose counts the file can give has arrays for all its records.
    if (mesh.HeldVertices != mesh.VertexCount || parser.HeldFaces() != mesh.FaceCount ||
        mesh.VertexCount < 0 || mesh.FaceCount < 0)
        return false;
    const Layout layout(mesh.VertexCount, mesh.FaceCount);
    const std::int64_t from = parser.RecordsStart();
    const std::int64_t to = std::min(limit, fileSize);
    if (from < 0 || from >= to) return false;

    // A share for the records' part of each counted range: the first begins with the
    // records, the others at their range's start, with the line feeds before it known.
    std::vector<Share> share(1);
    share[0].from = from;
    share[0].lineFeedsBefore = lineFeedsBefore;
    std::int64_t counted = 0; // line feeds before range r
    for (std::size_t r = 0; r < lineCounts.rangeFrom.size(); ++r) {
        const std::int64_t rangeFrom = lineCounts.rangeFrom[r];
        if (rangeFrom > from && rangeFrom < to) {
            share.back().to = rangeFrom;
            share.emplace_back();
            share.back().from = rangeFrom;
            share.back().lineFeedsBefore = counted;
        }
        counted += lineCounts.lineFeeds[r];
    }
    share.back().to = to;

    std::atomic<bool> taken{true};
    fan.Run(share.size(), [&](std::size_t k, int worker) {
        Share& s = share[k];
        const std::int64_t first = s.lineFeedsBefore - lineFeedsBefore;
        // A share whose lines all come after the block's has nothing to read.
        if (first < layout.lines && !ReadShare(fd, to, layout, first, k > 0, taken, mesh, s,
                                               buffers[static_cast<std::size_t>(worker)]))
            taken = false;
    });
    if (!taken) return false;

    records = {0.0f, {from, -1, -1, -1}, -1, false};
    for (const Share& s : share) {
        if (s.largest > records.largest) records.largest = s.largest;
        for (int section = kGmsFaces; section <= kGmsVertexNormals; ++section)
            if (s.sectionStart[section] >= 0)
                records.sectionStart[section] = s.sectionStart[section];
        if (s.end >= 0) records.end = s.end;
        records.ranIntoNextBlock = records.ranIntoNextBlock || s.ranIntoNextBlock;
    }
    // A last section of no records begins where the block ends.
    for (int section = kGmsFaces; section <= kGmsVertexNormals; ++section)
        if (layout.first[section] == layout.lines) records.sectionStart[section] = records.end;
    // The file (or the range before the next block) ended before the block did.
    if (records.end < 0) return false;
    blocksReadOnThreads.fetch_add(1, std::memory_order_relaxed);
    return true;
}

std::int64_t GmsBlocksReadOnThreads() {
    return blocksReadOnThreads.load(std::memory_order_relaxed);
}
