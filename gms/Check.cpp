#include "Check.h"

#include "FilePlaces.h"
#include "GmsLoad.h"
#include "GmsText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace {

// Normals whose length is outside 1 +- this are reported.
constexpr double kUnitTolerance = 0.1;

struct Counted {
    std::int64_t count = 0;
    std::int64_t first = -1; // the index of the first case
    void add(std::int64_t index) {
        if (count++ == 0) first = index;
    }
};

double length(const TVertex& v) {
    return std::sqrt(double{v.x} * v.x + double{v.y} * v.y + double{v.z} * v.z);
}

bool finite(const TVertex& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

std::string plural(std::int64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

class Checker {
public:
    Checker(const std::string& path, const TGmsLoadReport& report)
        : places_(path), report_(report) {}

    int warnings() const { return warnings_; }

    void warn(std::int64_t offset, const std::string& message) {
        std::fprintf(stderr, "%s: warning: %s\n", places_.Place(offset).c_str(), message.c_str());
        ++warnings_;
    }

    void checkFrame(int index, const TGLMesh& frame) {
        const TGmsBlockReport& block = report_.Blocks[static_cast<std::size_t>(index)];
        const std::string name = "frame " + std::to_string(index) + ": ";
        if (block.RanIntoNextBlock)
            warn(block.Start, name + "the block reads on past a later \"New object\" line, "
                                     "which opens no block of its own");
        if (block.Truncated)
            warn(block.CountsLine >= 0 ? block.CountsLine : block.Start,
                 name + "the file ends inside the block, whose counts promise " +
                     plural(block.VertexCount, "vertex", "vertices") + " and " +
                     plural(block.FaceCount, "face", "faces") + "; what is missing reads as 0");
        checkDropped(index, block, name);

        // Records the file ends before are zeros the truncation warning has told of already.
        std::int64_t supplied[4] = {frame.VertexCount, block.FaceCount, block.FaceCount,
                                    frame.VertexCount};
        if (block.Truncated) {
            const FilePlaces::Supplied s =
                places_.SuppliedRecords(block.CountsLine, block.VertexCount, block.FaceCount);
            std::copy(std::begin(s.counts), std::end(s.counts), supplied);
        }
        using S = FilePlaces::Section;
        Counted notFinite, degenerate, against, notUnitFace, notUnitVertex;
        for (std::int32_t v = 0; v < frame.VertexCount; ++v) {
            if (v < supplied[S::Vertices] && !finite(frame.Vertices[v])) notFinite.add(v);
            if (v < supplied[S::VertexNormals] &&
                std::abs(length(frame.VertexNormals[v]) - 1.0) > kUnitTolerance)
                notUnitVertex.add(v);
        }
        for (std::int32_t f = 0; f < frame.FaceCount; ++f) {
            // Kept faces were all in the file; their normals may not be.
            const bool normalSupplied = fileFace(index, f) < supplied[S::FaceNormals];
            const TFace& face = frame.Faces[f];
            const TVertex &a = frame.Vertices[face.a], &b = frame.Vertices[face.b],
                          &c = frame.Vertices[face.c];
            const double u[3] = {double{b.x} - a.x, double{b.y} - a.y, double{b.z} - a.z};
            const double w[3] = {double{c.x} - a.x, double{c.y} - a.y, double{c.z} - a.z};
            const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                                 u[0] * w[1] - u[1] * w[0]};
            const TVertex& stored = frame.FaceNormals[f];
            if (n[0] == 0 && n[1] == 0 && n[2] == 0)
                degenerate.add(f);
            else if (normalSupplied && n[0] * stored.x + n[1] * stored.y + n[2] * stored.z < 0)
                against.add(f);
            if (normalSupplied && std::abs(length(stored) - 1.0) > kUnitTolerance)
                notUnitFace.add(f);
        }
        warnFirst(block, notFinite, S::Vertices, index, name,
                  "coordinates that are not finite numbers", "vertex");
        if (std::isinf(frame.Extent))
            warn(block.Start, name + "no vertex coordinate is above 0, so the auto-scale "
                                     "factor (Extent) is infinite and the frame does not show");
        warnFirst(block, degenerate, S::Faces, index, name, "degenerate triangles (no area)",
                  "face");
        warnFirst(block, against, S::FaceNormals, index, name,
                  "face normals that point against the winding of their triangles", "face normal");
        warnFirst(block, notUnitFace, S::FaceNormals, index, name,
                  "face normals far from unit length", "face normal");
        warnFirst(block, notUnitVertex, S::VertexNormals, index, name,
                  "vertex normals far from unit length", "vertex normal");
    }

private:
    // A face's index in the file from its index among the faces the reader kept.
    std::int64_t fileFace(int frame, std::int64_t kept) const {
        std::int64_t index = kept;
        for (const TGmsDroppedFace& d : report_.DroppedFaces)
            if (d.Frame == frame && d.Face <= index) index += d.Count;
        return index;
    }

    void checkDropped(int index, const TGmsBlockReport& block, const std::string& name) {
        std::int64_t dropped = 0;
        const TGmsDroppedFace* first = nullptr;
        for (const TGmsDroppedFace& d : report_.DroppedFaces) {
            if (d.Frame != index) continue;
            dropped += d.Count;
            if (!first) first = &d;
        }
        if (!first) return;
        const std::string what = name + plural(dropped, "face", "faces") + " dropped";
        if (first->Offset < 0)
            warn(block.End,
                 what + ": the file ends before face " + std::to_string(first->Face + 1));
        else
            warn(first->Offset, what + ", a corner outside 1 to " +
                                    std::to_string(block.VertexCount) + ", the first \"" +
                                    std::string(places_.LineFrom(first->Offset)) + "\"");
    }

    // One warning for all the cases of a kind, at the first one's record.
    void warnFirst(const TGmsBlockReport& block, const Counted& cases, FilePlaces::Section section,
                   int frame, const std::string& name, const char* what, const char* record) {
        if (cases.count == 0) return;
        std::int64_t index = cases.first;
        if (section == FilePlaces::Faces || section == FilePlaces::FaceNormals)
            index = fileFace(frame, index);
        const std::int64_t offset = places_.RecordOffset(block.CountsLine, block.VertexCount,
                                                         block.FaceCount, section, index);
        warn(offset, name + std::to_string(cases.count) + " " + what + ", the first " + record +
                         " " + std::to_string(index + 1));
    }

    FilePlaces places_;
    const TGmsLoadReport& report_;
    int warnings_ = 0;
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
            checker.checkFrame(f, *(*animation.Meshes)[static_cast<std::size_t>(f)]);
        if (!failure.empty()) {
            std::fprintf(stderr, "%s\n", failure.c_str());
            status = 1;
        } else if (strict && checker.warnings() > 0) {
            status = 1;
        }
    }
    return status;
}
