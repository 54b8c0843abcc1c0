#include "Check.h"

#include "Errors.h"
#include "FanOut.h"
#include "FilePlaces.h"
#include "GmsRecordFinder.h"
#include "InputFile.h"
#include "LoadGms.h"
#include "VertexMath.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numeric>
#include <optional>
#include <string_view>

namespace {

// Normals whose length is outside 1 +- this are reported.
constexpr double kUnitTolerance = 0.1;
// The part of the file for each thread that looks at records.
constexpr std::int64_t kBytesPerThread = 1 << 20;

// The cases of one kind among a frame's records.
struct Counted {
    std::int64_t count = 0;
    std::int64_t first = -1;  // the record of the first case, its index in its section
    std::int64_t offset = -1; // where that record is in the file
    void Add(std::int64_t index) {
        if (count++ == 0) first = index;
    }
};

bool Finite(const TVertex& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The faces a frame's reading dropped, in file order, to tell a kept face's index in the file.
class DroppedRuns {
public:
    void Add(const GmsDroppedFace& d) { runs_.push_back(d); }
    const std::vector<GmsDroppedFace>& Runs() const { return runs_; }

    // Walks kept faces in order: the file's index of each, for the next kept one asked.
    class Walk {
    public:
        explicit Walk(const std::vector<GmsDroppedFace>& runs) : runs_(runs) {}
        std::int64_t FileFace(std::int64_t kept) {
            while (next_ < runs_.size() && runs_[next_].Face <= kept + skipped_)
                skipped_ += runs_[next_++].Count;
            return kept + skipped_;
        }

    private:
        const std::vector<GmsDroppedFace>& runs_;
        std::size_t next_ = 0;
        std::int64_t skipped_ = 0;
    };
    std::int64_t FileFace(std::int64_t kept) const { return Walk(runs_).FileFace(kept); }

private:
    std::vector<GmsDroppedFace> runs_;
};

// The cases of each kind among a frame's records.
struct FrameCases {
    Counted notFinite, degenerate, against, notUnitFace, notUnitVertex;
    bool infiniteExtent = false;
};

// Only the records the file holds are looked at: those it ends before are zeros the
// truncation warning has told of already, and may be billions. The first case of each
// kind is found in the file by `records`.
FrameCases CasesOf(const TGLMesh& frame, const GmsBlockReport& block, const DroppedRuns& dropped,
                   GmsRecordFinder& records) {
    const auto supplied = [&block](GmsSection section) { return block.RecordsRead[section]; };
    FrameCases cases;
    cases.infiniteExtent = std::isinf(frame.Extent);
    for (std::int64_t v = 0; v < supplied(kGmsVertices); ++v)
        if (!Finite(frame.Vertices[v])) cases.notFinite.Add(v);
    for (std::int64_t v = 0; v < supplied(kGmsVertexNormals); ++v)
        if (std::abs(Length(frame.VertexNormals[v]) - 1.0) > kUnitTolerance)
            cases.notUnitVertex.Add(v);
    DroppedRuns::Walk fileFaces(dropped.Runs());
    for (std::int32_t f = 0; f < frame.FaceCount; ++f) {
        // Kept faces were all in the file; their normals may not be.
        const bool normalSupplied = fileFaces.FileFace(f) < supplied(kGmsFaceNormals);
        const TFace& face = frame.Faces[f];
        const TVertex &a = frame.Vertices[face.a], &b = frame.Vertices[face.b],
                      &c = frame.Vertices[face.c];
        const double u[3] = {double{b.x} - a.x, double{b.y} - a.y, double{b.z} - a.z};
        const double w[3] = {double{c.x} - a.x, double{c.y} - a.y, double{c.z} - a.z};
        const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                             u[0] * w[1] - u[1] * w[0]};
        const TVertex& stored = frame.FaceNormals[f];
        if (n[0] == 0 && n[1] == 0 && n[2] == 0)
            cases.degenerate.Add(f);
        else if (normalSupplied && n[0] * stored.x + n[1] * stored.y + n[2] * stored.z < 0)
            cases.against.Add(f);
        if (normalSupplied && std::abs(Length(stored) - 1.0) > kUnitTolerance)
            cases.notUnitFace.Add(f);
    }
    const auto find = [&](Counted& kind, GmsSection section) {
        if (kind.count == 0) return;
        if (section == kGmsFaces || section == kGmsFaceNormals)
            kind.first = dropped.FileFace(kind.first);
        kind.offset = records.Find({block.SectionStart[section], kind.first});
    };
    find(cases.notFinite, kGmsVertices);
    find(cases.degenerate, kGmsFaces);
    find(cases.against, kGmsFaceNormals);
    find(cases.notUnitFace, kGmsFaceNormals);
    find(cases.notUnitVertex, kGmsVertexNormals);
    return cases;
}

// A count and what it counts: "1 vertex", "2 vertices".
struct Plural {
    std::int64_t n;
    std::string_view one, many;
};

// Text appended to a string, numbers in decimal.
class Text {
public:
    explicit Text(std::string& text) : text_(text) {}
    Text& operator<<(std::string_view part) {
        text_ += part;
        return *this;
    }
    Text& operator<<(std::int64_t n) {
        char digits[24];
        text_.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
        return *this;
    }
    Text& operator<<(const Plural& p) { return *this << p.n << " " << (p.n == 1 ? p.one : p.many); }

private:
    std::string& text_;
};

// The frames' records are looked at on several threads, and each thread finds the records
// its cases point at in one pass over its part of the file. The warnings are worded here, a
// frame at a time, and printed with their places: those of a frame lie in its block, after
// the frames before, so one more pass counts their lines (a place per warning, each counted
// from the start, would take time quadratic in the file). Memory holds a frame's warnings
// and a buffer.
class Checker {
public:
    Checker(const std::string& path, const GmsLoadReport& report)
        : path_(path), places_(path), report_(report) {}

    std::size_t Warnings() const { return warnings_; }

    // Checks the frames and prints their warnings to standard error.
    void Check(const std::vector<TGLMesh*>& frames) {
        const std::size_t count = std::min(frames.size(), report_.Blocks.size());
        std::vector<DroppedRuns> dropped(count);
        for (const GmsDroppedFace& d : report_.DroppedFaces)
            if (static_cast<std::size_t>(d.Frame) < count)
                dropped[static_cast<std::size_t>(d.Frame)].Add(d);
        // Each thread takes runs of frames in turn, so that its finder reads only their part
        // of the file. A thread per MiB of the file: more start slower than they save (4 MB
        // with 20,000 warnings: 5.7 ms on one thread, 2.3 ms on 2 to 8, 3.4 ms on 15).
        std::vector<FrameCases> cases(count);
        const FanOut fan(static_cast<int>(std::clamp<std::int64_t>(
            places_.TextSize() / kBytesPerThread, 1, FanOut::AvailableCores())));
        const std::size_t runs =
            std::min<std::size_t>(count, 4 * static_cast<std::size_t>(fan.Threads()));
        std::vector<std::optional<GmsRecordFinder>> records(
            static_cast<std::size_t>(fan.Threads()));
        fan.Run(runs, [&](std::size_t run, int worker) {
            std::optional<GmsRecordFinder>& finder = records[static_cast<std::size_t>(worker)];
            if (!finder) finder.emplace(path_);
            for (std::size_t f = count * run / runs; f < count * (run + 1) / runs; ++f)
                cases[f] = CasesOf(*frames[f], report_.Blocks[f], dropped[f], *finder);
        });
        for (std::size_t f = 0; f < count; ++f) {
            WarnFrame(static_cast<int>(f), cases[f], dropped[f]);
            PrintWarnings();
        }
        Flush();
    }

private:
    // Begins a warning about frame `frame` at `offset`: its message goes on with what is
    // appended to the text returned.
    Text Warn(std::int64_t offset, int frame) {
        offsets_.push_back(offset);
        starts_.push_back(messages_.size());
        Text message(messages_);
        message << "frame " << frame << ": ";
        return message;
    }

    // Prints the frame's warnings, and forgets them.
    void PrintWarnings() {
        order_.resize(offsets_.size());
        std::iota(order_.begin(), order_.end(), 0);
        const auto key = [this](std::size_t i) {
            return offsets_[i] < 0 ? std::numeric_limits<std::int64_t>::max() : offsets_[i];
        };
        std::sort(order_.begin(), order_.end(),
                  [&key](std::size_t a, std::size_t b) { return key(a) < key(b); });
        lineColumns_.resize(offsets_.size());
        for (const std::size_t i : order_)
            lineColumns_[i] = places_.At(offsets_[i]);

        Text out(out_);
        const std::string_view messages(messages_);
        for (std::size_t i = 0; i < starts_.size(); ++i) {
            const std::size_t end = i + 1 < starts_.size() ? starts_[i + 1] : messages.size();
            out << path_ << ":" << lineColumns_[i].line << ":" << lineColumns_[i].column
                << ": warning: " << messages.substr(starts_[i], end - starts_[i]) << "\n";
        }
        if (out_.size() >= kBuffer) Flush();
        warnings_ += starts_.size();
        offsets_.clear();
        messages_.clear();
        starts_.clear();
    }

    // Standard error is unbuffered, and a write per warning costs more than finding them:
    // the text goes out a buffer at a time.
    static constexpr std::size_t kBuffer = 64 * 1024;
    void Flush() {
        std::fwrite(out_.data(), 1, out_.size(), stderr);
        out_.clear();
    }

    void WarnFrame(int index, const FrameCases& cases, const DroppedRuns& dropped) {
        const GmsBlockReport& block = report_.Blocks[static_cast<std::size_t>(index)];
        if (block.RanIntoNextBlock)
            Warn(block.Start, index) << "the block reads on past a later \"New object\" line, "
                                        "which opens no block of its own";
        if (block.Truncated)
            Warn(block.CountsLine >= 0 ? block.CountsLine : block.Start, index)
                << "the file ends inside the block, whose counts promise "
                << Plural{block.VertexCount, "vertex", "vertices"} << " and "
                << Plural{block.FaceCount, "face", "faces"} << "; what is missing reads as 0";
        const std::int64_t heldVertices = block.RecordsRead[kGmsVertices];
        if (heldVertices < block.VertexCount)
            Warn(block.CountsOffset, index)
                << "claims " << block.VertexCount << " vertices, the file holds " << heldVertices;
        WarnDropped(index, block, dropped);
        WarnFirst(index, cases.notFinite, "coordinates that are not finite numbers", "vertex");
        if (cases.infiniteExtent)
            Warn(block.Start, index) << "no vertex coordinate is above 0, so the auto-scale "
                                        "factor (Extent) is infinite and the frame does not show";
        WarnFirst(index, cases.degenerate, "degenerate triangles (no area)", "face");
        WarnFirst(index, cases.against,
                  "face normals that point against the winding of their triangles", "face normal");
        WarnFirst(index, cases.notUnitFace, "face normals far from unit length", "face normal");
        WarnFirst(index, cases.notUnitVertex, "vertex normals far from unit length",
                  "vertex normal");
    }

    void WarnDropped(int index, const GmsBlockReport& block, const DroppedRuns& dropped) {
        if (dropped.Runs().empty()) return;
        std::int64_t count = 0;
        for (const GmsDroppedFace& d : dropped.Runs())
            count += d.Count;
        const GmsDroppedFace& first = dropped.Runs().front();
        if (first.Offset < 0)
            Warn(block.End, index) << Plural{count, "face", "faces"}
                                   << " dropped: the file ends before face " << first.Face + 1;
        else
            Warn(first.Offset, index)
                << Plural{count, "face", "faces"} << " dropped, a corner outside 1 to "
                << block.VertexCount << ", the first \"" << places_.LineFrom(first.Offset) << "\"";
    }

    // One warning for all the cases of a kind, at the first one's record.
    void WarnFirst(int frame, const Counted& cases, std::string_view what,
                   std::string_view record) {
        if (cases.count == 0) return;
        Warn(cases.offset, frame) << cases.count << " " << what << ", the first " << record << " "
                                  << cases.first + 1;
    }

    std::string path_;
    FilePlaces places_;
    const GmsLoadReport& report_;
    std::size_t warnings_ = 0; // printed
    std::string out_;          // not yet written

    // The frame's warnings, until they are printed.
    std::vector<std::int64_t> offsets_;               // of each warning
    std::string messages_;                            // their messages, one after another
    std::vector<std::size_t> starts_;                 // of each message in messages_
    std::vector<std::size_t> order_;                  // of offsets_, in file order
    std::vector<FilePlaces::LineColumn> lineColumns_; // of offsets_
};

} // namespace

int RunCheck(const std::vector<std::string>& paths, bool strict) {
    int status = 0;
    for (const std::string& path : paths) {
        TGLMultyMesh animation;
        GmsLoadReport report;
        std::string failure;
        try {
            LoadGmsInput(animation, path, &report);
        } catch (const EGmsLoadError& e) {
            failure = e.what();
        } catch (const EInOutError& e) {
            // Not a file to read at all (a FIFO, a folder): no warnings to look for in it.
            std::fprintf(stderr, "gms: %s\n", e.what());
            status = 1;
            continue;
        }
        // The frames before any whose counts are below 0: what else that one holds follows
        // from its counts, which are the error.
        std::vector<TGLMesh*> frames =
            animation.Meshes ? *animation.Meshes : std::vector<TGLMesh*>();
        for (std::size_t f = 0; f < frames.size() && f < report.Blocks.size(); ++f)
            if (report.Blocks[f].VertexCount < 0 || report.Blocks[f].FaceCount < 0) {
                frames.resize(f);
                break;
            }
        Checker checker(path, report);
        checker.Check(frames);
        if (!failure.empty()) {
            std::fprintf(stderr, "gms: %s\n", failure.c_str());
            status = 1;
        } else if (strict && checker.Warnings() > 0) {
            status = 1;
        }
    }
    return status;
}
