#include "GmsSplitRecords.h"

#include "GmsNumbers.h"
#include "GmsRecordLine.h"
#include "LineFeeds.h"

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
                const std::int64_t count = s == kGmsVertices || s == kGmsVertexNormals ? vertices : faces;
                return index < count ? s : -1;
            }
        return -1;
    }
};

// The three numbers of a record that stands on the line at p, in the window that begins at
// `begin`; the line's end (its line feed, or the window's end) when the line holds them,
// nullptr when it does not.
template <class Value>
const char* LineRecord(const char* p, const char* begin, const char* end, Value* values,
                       std::int32_t vertices) {
    const char* next = p;
    if constexpr (std::is_same_v<Value, float>) {
        if (ReadRealLines(next, begin, end, values, 1) == 1) return next - 1;
    } else {
        // A face whose corners the frame holds (the caller drops the block for any other).
        if (ReadIntegerLines(next, begin, end, values, 1, vertices) == 1) return next - 1;
    }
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

// What one thread saw of its lines.
struct Share {
    std::int64_t begin = 0;   // its first line's start
    std::int64_t lineFeeds = 0; // in [begin, the next share's begin)
    float largest = 0.0f;
    std::int64_t sectionStart[4] = {-1, -1, -1, -1};
    std::int64_t end = -1; // past the block's last line, when this share holds it
    bool ranIntoNextBlock = false;
};

} // namespace

bool ReadRecordsOnThreads(int fd, std::int64_t fileSize, std::int64_t limit, GmsParser& parser,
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
    const auto shares = static_cast<std::size_t>(fan.Threads());
    std::vector<Share> share(shares);
    const auto rawStart = [&](std::size_t k) {
        return from + (to - from) * static_cast<std::int64_t>(k) / static_cast<std::int64_t>(shares);
    };

    // Whether every line is one this reading takes. (A file with a line too long for a
    // thread to hold is read in one pass before it gets here.)
    std::atomic<bool> taken{true};
    // Each share begins with the first line that starts at or after its part of the bytes,
    // and counts the line feeds up to the next part.
    fan.Run(shares, [&](std::size_t k, int worker) {
        Share& s = share[k];
        const std::int64_t partEnd = rawStart(k + 1);
        std::int64_t at = k == 0 ? from : rawStart(k) - 1;
        bool begun = k == 0;
        s.begin = k == 0 ? from : to;
        GmsWindowSource source(fd, true, at, GmsWindowSource::kChunkBytes,
                               std::move(buffers[static_cast<std::size_t>(worker)]));
        source.EndAt(to);
        GmsWindow window;
        while (source.Next(window)) {
            const char* p = window.begin;
            // The first line feed may lie past the part: the share then has no line.
            if (!begun) {
                const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(window.end - p));
                if (!lf) continue;
                p = static_cast<const char*>(lf) + 1;
                s.begin = window.offset + (p - window.begin);
                begun = true;
                if (s.begin >= partEnd) break;
            }
            if (window.offset >= partEnd - 1) break;
            // Line feeds before partEnd - 1: the one at or after it ends the next share's
            // first line's predecessor, and is counted there.
            const char* stop = window.begin + std::clamp<std::int64_t>(partEnd - 1 - window.offset, 0,
                                                                       window.end - window.begin);
            if (p < stop) s.lineFeeds += CountLineFeeds(p, stop);
        }
        buffers[static_cast<std::size_t>(worker)] = source.TakeBuffer();
    });
    // The first line of each share, by number.
    std::vector<std::int64_t> firstLine(shares + 1, 0);
    for (std::size_t k = 0; k < shares; ++k) {
        const std::int64_t next = k + 1 < shares ? share[k + 1].begin : to;
        firstLine[k + 1] = firstLine[k] + share[k].lineFeeds + (next > share[k].begin && next < to ? 1 : 0);
    }

    // Each share parses its lines; any line this reading does not take stops them all.
    fan.Run(shares, [&](std::size_t k, int worker) {
        Share& s = share[k];
        const std::int64_t shareEnd = k + 1 < shares ? share[k + 1].begin : to;
        if (s.begin >= shareEnd || firstLine[k] >= layout.lines) return;
        GmsWindowSource source(fd, true, s.begin, GmsWindowSource::kChunkBytes,
                               std::move(buffers[static_cast<std::size_t>(worker)]));
        source.EndAt(to);
        std::int64_t n = firstLine[k];
        float largest = 0.0f;
        GmsWindow window;
        bool done = false;
        while (!done && taken.load(std::memory_order_relaxed) && source.Next(window)) {
            const char* p = window.begin;
            const char* const end = window.end;
            while (p != end) {
                const std::int64_t at = window.offset + (p - window.begin);
                if (at >= shareEnd || n >= layout.lines) {
                    done = true;
                    break;
                }
                std::int64_t index = 0;
                const int section = layout.SectionOf(n, index);
                // A section of no records begins all the same, after its ignored lines.
                for (int f = kGmsFaces; f <= kGmsVertexNormals; ++f)
                    if (n == layout.first[f]) s.sectionStart[f] = at;
                const char* lineEnd;
                if (section == kGmsFaces) {
                    std::int32_t c[3];
                    lineEnd = LineRecord(p, window.begin, end, c, static_cast<std::int32_t>(layout.vertices));
                    const auto inside = [&](std::int32_t corner) {
                        return static_cast<std::uint32_t>(corner) - 1 <
                               static_cast<std::uint32_t>(layout.vertices);
                    };
                    if (lineEnd && inside(c[0]) && inside(c[1]) && inside(c[2]))
                        mesh.Faces[index] = {c[0] - 1, c[1] - 1, c[2] - 1};
                    else
                        lineEnd = nullptr;
                } else if (section >= 0) {
                    float v[3];
                    lineEnd = LineRecord(p, window.begin, end, v, 0);
                    if (lineEnd && section == kGmsVertices) {
                        mesh.Vertices[index] = {v[0], v[1], v[2]};
                        for (int c = 0; c < 3; ++c)
                            if (v[c] > largest) largest = v[c];
                    } else if (lineEnd) {
                        TVertex* const into = section == kGmsFaceNormals ? mesh.FaceNormals : mesh.VertexNormals;
                        into[index] = {v[0], v[1], v[2]};
                    }
                } else {
                    const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
                    lineEnd = lf ? static_cast<const char*>(lf) : end;
                    s.ranIntoNextBlock = s.ranIntoNextBlock || GmsLineIs(p, lineEnd, kGmsBlockMarker);
                }
                if (!lineEnd) {
                    taken = false;
                    done = true;
                    break;
                }
                p = lineEnd == end ? end : lineEnd + 1;
                if (++n == layout.lines) s.end = window.offset + (p - window.begin);
            }
        }
        s.largest = largest;
        buffers[static_cast<std::size_t>(worker)] = source.TakeBuffer();
    });
    if (!taken) return false;

    records = {0.0f, {from, -1, -1, -1}, -1, false};
    for (const Share& s : share) {
        if (s.largest > records.largest) records.largest = s.largest;
        for (int section = kGmsFaces; section <= kGmsVertexNormals; ++section)
            if (s.sectionStart[section] >= 0) records.sectionStart[section] = s.sectionStart[section];
        if (s.end >= 0) records.end = s.end;
        records.ranIntoNextBlock = records.ranIntoNextBlock || s.ranIntoNextBlock;
    }
    // A last section of no records begins where the block ends.
    for (int section = kGmsFaces; section <= kGmsVertexNormals; ++section)
        if (layout.first[section] == layout.lines) records.sectionStart[section] = records.end;
    // The file (or the range before the next block) ended before the block did.
    return records.end >= 0;
}
