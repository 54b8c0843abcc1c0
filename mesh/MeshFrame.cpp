#include "MeshFrame.h"

#include "Errors.h"
#include "Mesh.h"
#include "MeshMemory.h"
#include "VertexMath.h"

#include <algorithm>
#include <cmath>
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
    frame.VertexNormals.clear();
    if (vertexNormals) frame.VertexNormals.assign(v.size(), {0.0f, 0.0f, 0.0f});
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

namespace {

// `array` as a mesh's array of `count` elements, null for none: its own memory, grown with
// zeros where it is short; an empty one is left for the zero block.
template <typename T> T* Held(std::vector<T>& array, std::int32_t count) {
    if (count <= 0 || array.empty()) return nullptr;
    if (array.size() < static_cast<std::size_t>(count))
        array.resize(static_cast<std::size_t>(count));
    return array.data();
}

// The mesh's arrays, `made`'s own (the mesh's counts are their sizes); the normals it
// lacks (vertex normals, for a picture in facets) in one zero-filled block, whose fresh
// pages cost nothing until read.
void HoldArrays(TGLMesh& mesh, MeshFrame& made, void*& block, std::size_t& blockBytes) {
    mesh.Vertices = Held(made.Vertices, mesh.VertexCount);
    mesh.Faces = Held(made.Faces, mesh.FaceCount);
    mesh.VertexNormals = Held(made.VertexNormals, mesh.VertexCount);
    mesh.FaceNormals = Held(made.FaceNormals, mesh.FaceCount);
    const std::size_t vertexBytes = mesh.VertexNormals ? 0 : made.Vertices.size() * sizeof(TVertex);
    const std::size_t faceBytes = mesh.FaceNormals ? 0 : made.Faces.size() * sizeof(TVertex);
    blockBytes = vertexBytes + faceBytes;
    block = AllocateBlock(blockBytes);
    if (vertexBytes > 0) mesh.VertexNormals = static_cast<TVertex*>(block);
    if (faceBytes > 0)
        mesh.FaceNormals = reinterpret_cast<TVertex*>(static_cast<char*>(block) + vertexBytes);
}

} // namespace

void AssignFrames(TGLMultyMesh& animation, std::vector<MeshFrame>&& frames) {
    for (const MeshFrame& frame : frames)
        if (frame.Vertices.size() > std::numeric_limits<std::int32_t>::max() ||
            frame.Faces.size() > std::numeric_limits<std::int32_t>::max())
            throw EOutOfMemory();
    auto colours = std::make_shared<const FigureColours>(FigureOf(frames));
    std::vector<std::unique_ptr<TGLMesh>> meshes;
    for (MeshFrame& frame : frames) {
        auto& mesh = *meshes.emplace_back(std::make_unique<TGLMesh>());
        mesh.VertexCount = mesh.HeldVertices = static_cast<std::int32_t>(frame.Vertices.size());
        mesh.FaceCount = static_cast<std::int32_t>(frame.Faces.size());
        float largest = 0.0f;
        for (const TVertex& v : frame.Vertices)
            largest = std::max({largest, v.x, v.y, v.z});
        mesh.Extent = largest > 0.0f ? 1.0f / largest : std::numeric_limits<float>::infinity();
        mesh.Made = std::make_unique<MeshFrame>();
        MeshFrame& made = *mesh.Made;
        made.Vertices = std::move(frame.Vertices);
        made.Faces = std::move(frame.Faces);
        made.FaceNormals = std::move(frame.FaceNormals);
        made.VertexNormals = std::move(frame.VertexNormals);
        HoldArrays(mesh, made, mesh.Block, mesh.BlockBytes);
    }
    if (!animation.Meshes) animation.Meshes = new std::vector<TGLMesh*>;
    animation.Meshes->reserve(meshes.size());
    for (TGLMesh* old : *animation.Meshes)
        delete old;
    animation.Meshes->clear();
    for (auto& mesh : meshes)
        animation.Meshes->push_back(mesh.release());
    animation.CurrentFrame = 0;
    animation.Colours = std::move(colours);
}

void AssignFrames(TGLMultyMesh& animation, const std::vector<MeshFrame>& frames) {
    AssignFrames(animation, std::vector<MeshFrame>(frames));
}
