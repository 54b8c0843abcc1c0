#include "MeshFrame.h"

#include "Errors.h"
#include "Mesh.h"
#include "MeshMemory.h"
#include "VertexMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>

namespace {

// The angle of the triangle at corner `at` between the edges to `p` and `q`.
double CornerAngle(const TVertex& at, const TVertex& p, const TVertex& q) {
    const double cosine = Dot(Unit(Minus(p, at)), Unit(Minus(q, at)));
    return std::acos(std::clamp(cosine, -1.0, 1.0));
}

// A normal of unit length, as the GMS reader and `gms check` expect every normal to be:
// up, where the geometry gives none (a degenerate face, a vertex of no face or of
// degenerate ones only).
TVertex UnitOrUp(const TVertex& sum) {
    const TVertex unit = Unit(sum);
    return unit.x == 0.0f && unit.y == 0.0f && unit.z == 0.0f ? TVertex{0.0f, 0.0f, 1.0f} : unit;
}

} // namespace

// Each triangle adds its normal to a corner weighted by its angle there, so a vertex normal
// does not depend on how a polygon was split into triangles.
void ComputeNormals(MeshFrame& frame, bool vertexNormals) {
    const std::vector<TVertex>& v = frame.Vertices;
    frame.FaceNormals.assign(frame.Faces.size(), {0.0f, 0.0f, 0.0f});
    frame.VertexNormals.assign(v.size(), {0.0f, 0.0f, 0.0f});
    for (std::size_t i = 0; i < frame.Faces.size(); ++i) {
        const TFace& f = frame.Faces[i];
        const TVertex& a = v[static_cast<std::size_t>(f.a)];
        const TVertex& b = v[static_cast<std::size_t>(f.b)];
        const TVertex& c = v[static_cast<std::size_t>(f.c)];
        const TVertex n = Unit(Cross(Minus(b, a), Minus(c, a)));
        frame.FaceNormals[i] = UnitOrUp(n);
        if (!vertexNormals) continue;
        const double angles[3] = {CornerAngle(a, b, c), CornerAngle(b, c, a), CornerAngle(c, a, b)};
        const std::int32_t corners[3] = {f.a, f.b, f.c};
        for (int k = 0; k < 3; ++k) {
            TVertex& sum = frame.VertexNormals[static_cast<std::size_t>(corners[k])];
            const auto w = static_cast<float>(angles[k]);
            sum = {sum.x + w * n.x, sum.y + w * n.y, sum.z + w * n.z};
        }
    }
    if (vertexNormals)
        for (TVertex& n : frame.VertexNormals)
            n = UnitOrUp(n);
}

GmsFrame ViewOf(const MeshFrame& frame) {
    return {frame.Vertices, frame.Faces, frame.FaceNormals, frame.VertexNormals};
}

namespace {

// At most `count` elements of `from` into `to`; an array the frame lacks stays zero.
template <typename T> void CopyInto(T* to, const std::vector<T>& from, std::int32_t count) {
    const std::size_t n = std::min(from.size(), static_cast<std::size_t>(count));
    if (n > 0) std::memcpy(to, from.data(), n * sizeof(T));
}

} // namespace

// Frames of several files each bring their own materials: they are put together, each
// frame's material numbers moved on past those of the files before it, and a frame of a
// file without any gets one material of plain white.
FigureColours FigureOf(const std::vector<MeshFrame>& frames) {
    FigureColours figure;
    if (std::none_of(frames.begin(), frames.end(),
                     [](const MeshFrame& f) { return f.Materials != nullptr; }))
        return figure;
    if (std::all_of(frames.begin(), frames.end(),
                    [&](const MeshFrame& f) { return f.Materials == frames.front().Materials; })) {
        figure.Materials = frames.front().Materials;
        for (const MeshFrame& frame : frames)
            figure.Frames.push_back(frame.Colours);
        return figure;
    }
    auto together = std::make_shared<ModelMaterials>();
    const ModelMaterials* last = nullptr;
    std::uint32_t first = 0; // the frame's first material among all
    std::optional<std::uint32_t> white;
    for (const MeshFrame& frame : frames) {
        FrameColours& own = figure.Frames.emplace_back(frame.Colours);
        if (!frame.Materials) {
            if (!white) {
                white = static_cast<std::uint32_t>(together->Materials.size());
                together->Materials.emplace_back();
            }
            own.FaceMaterials.assign(frame.Faces.size(), *white);
            continue;
        }
        if (frame.Materials.get() != last) {
            last = frame.Materials.get();
            first = static_cast<std::uint32_t>(together->Materials.size());
            const auto textures = static_cast<std::int32_t>(together->Textures.size());
            for (Material m : last->Materials) {
                if (m.Texture >= 0) m.Texture += textures;
                together->Materials.push_back(m);
            }
            together->Textures.insert(together->Textures.end(), last->Textures.begin(),
                                      last->Textures.end());
        }
        for (std::uint32_t& m : own.FaceMaterials)
            m += first;
    }
    figure.Materials = std::move(together);
    return figure;
}

// The arrays in one block, in the reader's order, so a mesh releases them as it releases a
// loaded frame's.
void AssignFrames(TGLMultyMesh& animation, const std::vector<MeshFrame>& frames) {
    std::vector<std::unique_ptr<TGLMesh>> meshes;
    for (const MeshFrame& frame : frames) {
        if (frame.Vertices.size() > std::numeric_limits<std::int32_t>::max() ||
            frame.Faces.size() > std::numeric_limits<std::int32_t>::max())
            throw EOutOfMemory();
        auto& mesh = *meshes.emplace_back(std::make_unique<TGLMesh>());
        mesh.VertexCount = mesh.HeldVertices = static_cast<std::int32_t>(frame.Vertices.size());
        mesh.FaceCount = static_cast<std::int32_t>(frame.Faces.size());
        if (!FrameBlockBytes(mesh.VertexCount, mesh.FaceCount, sizeof(void*) * 8, mesh.BlockBytes))
            throw EOutOfMemory();
        mesh.Block = AllocateBlock(mesh.BlockBytes);
        auto* vertices = static_cast<TVertex*>(mesh.Block);
        auto* faces = reinterpret_cast<TFace*>(vertices + 2 * mesh.VertexCount);
        if (mesh.VertexCount > 0) {
            mesh.Vertices = vertices;
            mesh.VertexNormals = vertices + mesh.VertexCount;
        }
        if (mesh.FaceCount > 0) {
            mesh.Faces = faces;
            mesh.FaceNormals = reinterpret_cast<TVertex*>(faces + mesh.FaceCount);
        }
        CopyInto(mesh.Vertices, frame.Vertices, mesh.VertexCount);
        CopyInto(mesh.VertexNormals, frame.VertexNormals, mesh.VertexCount);
        CopyInto(mesh.Faces, frame.Faces, mesh.FaceCount);
        CopyInto(mesh.FaceNormals, frame.FaceNormals, mesh.FaceCount);
        float largest = 0.0f;
        for (const TVertex& v : frame.Vertices)
            largest = std::max({largest, v.x, v.y, v.z});
        mesh.Extent = largest > 0.0f ? 1.0f / largest : std::numeric_limits<float>::infinity();
    }
    if (!animation.Meshes) animation.Meshes = new std::vector<TGLMesh*>;
    animation.Meshes->reserve(meshes.size());
    for (TGLMesh* old : *animation.Meshes)
        delete old;
    animation.Meshes->clear();
    for (auto& mesh : meshes)
        animation.Meshes->push_back(mesh.release());
    animation.CurrentFrame = 0;
    animation.Colours = std::make_shared<const FigureColours>(FigureOf(frames));
}
