// Frames made in memory (a model's import) become the same frames as the GMS file the
// writer makes of them reads back to: arrays, counts and Extent.

#include "MeshFrame.h"
#include "MeshTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

MeshFrame Triangle(TVertex a, TVertex b, TVertex c) {
    MeshFrame frame;
    frame.Vertices = {a, b, c};
    frame.Faces = {{0, 1, 2}};
    ComputeNormals(frame);
    return frame;
}

template <typename T> bool SameArray(const T* a, const T* b, std::int32_t count) {
    if (count == 0) return a == nullptr && b == nullptr;
    return std::memcmp(a, b, static_cast<std::size_t>(count) * sizeof(T)) == 0;
}

} // namespace

TEST(AssignFrames, GivesTheFramesThatTheirGmsFileReadsBackTo) {
    std::vector<MeshFrame> frames = {
        Triangle({0, 0, 0}, {4, 1, 0}, {0, 1, 2.5f}),       // largest coordinate 4
        Triangle({-1, -2, -3}, {-4, -1, -1}, {-1, -1, -5}), // none above 0: infinite
        MeshFrame{},                                        // no vertices at all
    };
    frames[1].Vertices.push_back({-7, -7, -7}); // a vertex that no face uses
    frames[1].VertexNormals.push_back({0, 0, 0});

    std::vector<GmsFrame> views;
    for (const MeshFrame& frame : frames)
        views.push_back(ViewOf(frame));
    TempFolder folder;
    const std::string path = (folder.Path() / "frames.gms").string();
    WriteGmsFile(path, views);
    TGLMultyMesh read;
    read.LoadFromFile(path);

    TGLMultyMesh taken;
    taken.Animate = true;
    AssignFrames(taken, frames);
    ASSERT_EQ(taken.FrameCount(), 3);
    ASSERT_EQ(read.FrameCount(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const TGLMesh& a = Frame(taken, i);
        const TGLMesh& b = Frame(read, i);
        ASSERT_EQ(a.VertexCount, b.VertexCount);
        ASSERT_EQ(a.FaceCount, b.FaceCount);
        EXPECT_TRUE(SameArray(a.Vertices, b.Vertices, a.VertexCount));
        EXPECT_TRUE(SameArray(a.VertexNormals, b.VertexNormals, a.VertexCount));
        EXPECT_TRUE(SameArray(a.Faces, b.Faces, a.FaceCount));
        EXPECT_TRUE(SameArray(a.FaceNormals, b.FaceNormals, a.FaceCount));
        EXPECT_EQ(a.Extent, b.Extent);
    }
    EXPECT_EQ(Frame(taken, 0).Extent, 0.25f);
    EXPECT_TRUE(std::isinf(Frame(taken, 1).Extent));
    EXPECT_TRUE(taken.Animate); // the playing state stays the caller's
}

TEST(AssignFrames, ReplacesTheFramesThereWere) {
    TGLMultyMesh mesh;
    LoadText(mesh, kTriangleBlock);
    std::vector<MeshFrame> frames = {Triangle({0, 0, 0}, {2, 0, 0}, {0, 2, 0}),
                                     Triangle({0, 0, 0}, {8, 0, 0}, {0, 8, 0})};
    // Frame 1 exists in the new list too, so the 0 expected below shows a reset and not merely an
    // index brought back into range.
    mesh.CurrentFrame = 1;
    AssignFrames(mesh, frames);
    ASSERT_EQ(mesh.FrameCount(), 2);
    EXPECT_EQ(Frame(mesh, 0).Vertices[1].x, 2.0f);
    EXPECT_EQ(Frame(mesh, 1).Extent, 0.125f);
    EXPECT_EQ(mesh.CurrentFrame, 0);
    AssignFrames(mesh, {});
    EXPECT_EQ(mesh.FrameCount(), 0);
}

// A large model's frame is taken over, not copied; the vertex normals a frame for a picture
// in facets goes without read as zero, for a smooth drawing all the same.
TEST(AssignFrames, TakesTheArraysOverAndReadsNormalsLackingAsZero) {
    std::vector<MeshFrame> frames{Triangle({0, 0, 0}, {2, 0, 0}, {0, 2, 0})};
    frames[0].VertexNormals.clear();
    const TVertex* vertices = frames[0].Vertices.data();
    const TVertex* faceNormals = frames[0].FaceNormals.data();
    TGLMultyMesh mesh;
    AssignFrames(mesh, std::move(frames));
    const TGLMesh& frame = Frame(mesh, 0);
    EXPECT_EQ(frame.Vertices, vertices);
    EXPECT_EQ(frame.FaceNormals, faceNormals);
    ASSERT_EQ(frame.VertexCount, 3);
    ASSERT_NE(frame.VertexNormals, nullptr);
    for (int v = 0; v < 3; ++v)
        EXPECT_EQ(frame.VertexNormals[v], (TVertex{0, 0, 0})) << v;
    EXPECT_EQ(frame.Extent, 0.5f);
}
