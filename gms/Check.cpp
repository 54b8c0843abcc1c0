#include "Check.h"

#include "FilePlaces.h"
#include "LoadGms.h"
#include "GmsParser.h"
#include "GmsText.h"
#include "VertexMath.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace {

// Normals whose length is outside 1 +- this are reported.
constexpr double kUnitTolerance = 0.1;

struct Counted {
    std::int64_t count = 0;
    std::int64_t first = -1; // the index of the first case
    void Add(std::int64_t index) {
        if (count++ == 0) first = index;
    }
};

bool Finite(const TVertex& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

std::string Plural(std::int64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The warnings are gathered first; at the end the records they point at are found in one
// pass over the file and their places in another: a place per warning, each counted from
// the start, would take time quadratic in the file.
class Checker {
public:
    Checker(const std::string& path, const TGmsLoadReport& report)
        : path_(path), places_(path), report_(report) {}

    std::size_t Warnings() const { return messages_.size(); }

    void Warn(std::int64_t offset, const std::string& message) {
        offsets_.push_back(offset);
        messages_.push_back(message);
    }

    // A warning at a record, whose offset is found later.
    void WarnAt(const GmsRecordQuery& record, const std::string& message) {
        records_.push_back(record);
        atRecord_.push_back(offsets_.size());
        Warn(-1, message);
    }

    void Print() {
        const std::vector<std::int64_t> found = FindGmsRecords(path_, records_);
        for (std::size_t i = 0; i < found.size(); ++i)
            offsets_[atRecord_[i]] = found[i];
        const std::vector<FilePlaces::LineColumn> places = places_.LinesAndColumns(offsets_);
        // One write: standard error is unbuffered, and a write per warning costs more than
        // finding them.
        std::string text;
        text.reserve(messages_.size() * (path_.size() + 120));
        const auto number = [&text](std::int64_t n) {
            char digits[24];
            text.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
        };
        for (std::size_t i = 0; i < messages_.size(); ++i) {
            text += path_;
            text += ':';
            number(places[i].line);
            text += ':';
            number(places[i].column);
            text += ": warning: ";
            text += messages_[i];
            text += '\n';
        }
        std::fwrite(text.data(), 1, text.size(), stderr);
    }

    void CheckFrame(int index, const TGLMesh& frame) {
        const TGmsBlockReport& block = report_.Blocks[static_cast<std::size_t>(index)];
        const std::string name = "frame " + std::to_string(index) + ": ";
        if (block.RanIntoNextBlock)
            Warn(block.Start, name + "the block reads on past a later \"New object\" line, "
                                     "which opens no block of its own");
        if (block.Truncated)
            Warn(block.CountsLine >= 0 ? block.CountsLine : block.Start,
                 name + "the file ends inside the block, whose counts promise " +
                     Plural(block.VertexCount, "vertex", "vertices") + " and " +
                     Plural(block.FaceCount, "face", "faces") + "; what is missing reads as 0");
        const std::int64_t heldVertices = block.RecordsRead[kGmsVertices];
        if (heldVertices < block.VertexCount)
            Warn(block.CountsOffset, name + "claims " + std::to_string(block.VertexCount) +
                                         " vertices, the file holds " + std::to_string(heldVertices));
        CheckDropped(index, block, name);

        // Only the records the file holds are looked at: those it ends before are zeros the
        // truncation warning has told of already, and may be billions.
        const auto supplied = [&block](TGmsSection section) { return block.RecordsRead[section]; };
        Counted notFinite, degenerate, against, notUnitFace, notUnitVertex;
        for (std::int64_t v = 0; v < supplied(kGmsVertices); ++v)
            if (!Finite(frame.Vertices[v])) notFinite.Add(v);
        for (std::int64_t v = 0; v < supplied(kGmsVertexNormals); ++v)
            if (std::abs(Length(frame.VertexNormals[v]) - 1.0) > kUnitTolerance)
                notUnitVertex.Add(v);
        for (std::int32_t f = 0; f < frame.FaceCount; ++f) {
            // Kept faces were all in the file; their normals may not be.
            const bool normalSupplied = FileFace(index, f) < supplied(kGmsFaceNormals);
            const TFace& face = frame.Faces[f];
            const TVertex &a = frame.Vertices[face.a], &b = frame.Vertices[face.b],
                          &c = frame.Vertices[face.c];
            const double u[3] = {double{b.x} - a.x, double{b.y} - a.y, double{b.z} - a.z};
            const double w[3] = {double{c.x} - a.x, double{c.y} - a.y, double{c.z} - a.z};
            const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                                 u[0] * w[1] - u[1] * w[0]};
            const TVertex& stored = frame.FaceNormals[f];
            if (n[0] == 0 && n[1] == 0 && n[2] == 0)
                degenerate.Add(f);
            else if (normalSupplied && n[0] * stored.x + n[1] * stored.y + n[2] * stored.z < 0)
                against.Add(f);
            if (normalSupplied && std::abs(Length(stored) - 1.0) > kUnitTolerance)
                notUnitFace.Add(f);
        }
        WarnFirst(block, notFinite, kGmsVertices, index, name,
                  "coordinates that are not finite numbers", "vertex");
        if (std::isinf(frame.Extent))
            Warn(block.Start, name + "no vertex coordinate is above 0, so the auto-scale "
                                     "factor (Extent) is infinite and the frame does not show");
        WarnFirst(block, degenerate, kGmsFaces, index, name, "degenerate triangles (no area)",
                  "face");
        WarnFirst(block, against, kGmsFaceNormals, index, name,
                  "face normals that point against the winding of their triangles", "face normal");
        WarnFirst(block, notUnitFace, kGmsFaceNormals, index, name,
                  "face normals far from unit length", "face normal");
        WarnFirst(block, notUnitVertex, kGmsVertexNormals, index, name,
                  "vertex normals far from unit length", "vertex normal");
    }

private:
    // A face's index in the file from its index among the faces the reader kept.
    std::int64_t FileFace(int frame, std::int64_t kept) const {
        std::int64_t index = kept;
        for (const TGmsDroppedFace& d : report_.DroppedFaces)
            if (d.Frame == frame && d.Face <= index) index += d.Count;
        return index;
    }

    void CheckDropped(int index, const TGmsBlockReport& block, const std::string& name) {
        std::int64_t dropped = 0;
        const TGmsDroppedFace* first = nullptr;
        for (const TGmsDroppedFace& d : report_.DroppedFaces) {
            if (d.Frame != index) continue;
            dropped += d.Count;
            if (!first) first = &d;
        }
        if (!first) return;
        const std::string what = name + Plural(dropped, "face", "faces") + " dropped";
        if (first->Offset < 0)
            Warn(block.End,
                 what + ": the file ends before face " + std::to_string(first->Face + 1));
        else
            Warn(first->Offset, what + ", a corner outside 1 to " +
                                    std::to_string(block.VertexCount) + ", the first \"" +
                                    std::string(places_.LineFrom(first->Offset)) + "\"");
    }

    // One warning for all the cases of a kind, at the first one's record.
    void WarnFirst(const TGmsBlockReport& block, const Counted& cases, TGmsSection section,
                   int frame, const std::string& name, const char* what, const char* record) {
        if (cases.count == 0) return;
        std::int64_t index = cases.first;
        if (section == kGmsFaces || section == kGmsFaceNormals) index = FileFace(frame, index);
        WarnAt({block.SectionStart[section], index}, name + std::to_string(cases.count) + " " + what + ", the first " + record +
                         " " + std::to_string(index + 1));
    }

    std::string path_;
    FilePlaces places_;
    const TGmsLoadReport& report_;
    std::vector<std::int64_t> offsets_;
    std::vector<std::string> messages_;
    std::vector<GmsRecordQuery> records_;
    std::vector<std::size_t> atRecord_; // the warning of each of records_
};

} // namespace

int RunCheck(const std::vector<std::string>& paths, bool strict) {
    int status = 0;
    for (const std::string& path : paths) {
        TGLMultyMesh animation;
        TGmsLoadReport report;
        std::string failure;
        try {
            RequireGmsText(path);
            LoadGms(animation, path, &report);
            RequireMesh(path, animation.FrameCount());
        } catch (const EGmsLoadError& e) {
            failure = e.what();
        }
        Checker checker(path, report);
        for (int f = 0;
             f < animation.FrameCount() && static_cast<std::size_t>(f) < report.Blocks.size(); ++f)
            checker.CheckFrame(f, *(*animation.Meshes)[static_cast<std::size_t>(f)]);
        checker.Print();
        if (!failure.empty()) {
            std::fprintf(stderr, "%s\n", failure.c_str());
            status = 1;
        } else if (strict && checker.Warnings() > 0) {
            status = 1;
        }
    }
    return status;
}
