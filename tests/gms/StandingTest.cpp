// How an import stands: turned to face our front, placed on the floor, of one size.

#include "Imported.h"
#include "Mesh.h"
#include "ModelFiles.h"
#include "ModelImport.h"
#include "RunProgram.h"
#include "TempFolder.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

void noProgress(std::size_t, std::size_t) {}

void ExpectNear(const TVertex& actual, TVertex expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5);
    EXPECT_NEAR(actual.y, expected.y, 1e-5);
    EXPECT_NEAR(actual.z, expected.z, 1e-5);
}

// A sliver in assimp's axes whose vertex 0 is a nose towards +Z and vertex 1 the top at +Y:
// a figure as glTF stands one.
std::string WriteNosed(const TempFolder& folder) {
    const std::string path = (folder.Path() / "nosed.obj").string();
    WriteObj(path, {{0, 0, 3}, {0, 2, 0}, {1, 0, 0}, {-1, 0, 0}},
             {{0, 1, 2}, {0, 3, 1}, {2, 1, 3}});
    return path;
}

TEST(Standing, FrontAndUpTurnToOursByConventionOrAsTold) {
    TempFolder folder;
    const std::string path = WriteNosed(folder);
    struct Turn {
        const char *up, *front;
        TVertex nose, top;
    };
    const std::vector<Turn> cases = {
        {"", "", {0, 3, 0}, {0, 0, 2}},      // glTF's convention: the nose to +Y, the top up
        {"+z", "+x", {0, 0, 3}, {-2, 0, 0}}, // a Z-up file facing +X
        {"+z", "", {0, 0, 3}, {0, -2, 0}},   // Z up: the front turns with it, to -y
        {"", "-z", {0, -3, 0}, {0, 0, 2}},   // a Y-up file facing away
        {"-y", "", {0, 3, 0}, {0, 0, -2}},   // upside down, still facing +Z
    };
    for (const Turn& c : cases) {
        SCOPED_TRACE(std::string("--up ") + c.up + " --front " + c.front);
        ImportOptions options;
        options.Models = {path};
        options.Up = c.up;
        options.Front = c.front;
        options.KeepPlace = true;
        const std::vector<MeshFrame> frames = ImportModels(options, noProgress);
        ASSERT_EQ(frames.size(), 1u);
        ExpectNear(frames[0].Vertices[0], c.nose);
        ExpectNear(frames[0].Vertices[1], c.top);
    }
    ImportOptions along;
    along.Models = {path};
    along.Up = "+y";
    along.Front = "-y";
    EXPECT_THROW(ImportModels(along, noProgress), EImportError);
    const std::string out = (folder.Path() / "out.gms").string();
    EXPECT_EQ(RunGms({"import", path, "-o", out, "--up", "up"}).exitCode, 2);
    EXPECT_EQ(RunGms({"import", path, "-o", out, "--place", "middle"}).exitCode, 2);
}

// The morph triangle grows from 1 to 2 units high over its frames.
std::vector<MeshFrame> Growing(const TempFolder& folder, bool keep) {
    const std::string path = (folder.Path() / "grow.gltf").string();
    WriteMorphGltf(path, 0.0f, true);
    ImportOptions options;
    options.Models = {path};
    options.Fps = 4.0;
    options.KeepPlace = keep;
    return ImportModels(options, noProgress);
}

TEST(Standing, AnimationStandsOnTheFloorInTheMiddle) {
    TempFolder folder;
    const std::vector<MeshFrame> kept = Growing(folder, true), placed = Growing(folder, false);
    ASSERT_EQ(kept.size(), placed.size());
    TVertex low{1e9f, 1e9f, 1e9f}, high{-1e9f, -1e9f, -1e9f};
    for (const MeshFrame& f : placed)
        for (const TVertex& v : f.Vertices) {
            low = {std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z)};
            high = {std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z)};
        }
    EXPECT_FLOAT_EQ(low.z, 0.0f);
    EXPECT_FLOAT_EQ(low.x + high.x, 0.0f);
    EXPECT_FLOAT_EQ(low.y + high.y, 0.0f);
    // One move for all frames: the shape of each is kept.
    const TVertex shift{placed[0].Vertices[0].x - kept[0].Vertices[0].x,
                        placed[0].Vertices[0].y - kept[0].Vertices[0].y,
                        placed[0].Vertices[0].z - kept[0].Vertices[0].z};
    for (std::size_t f = 0; f < placed.size(); ++f)
        for (std::size_t v = 0; v < placed[f].Vertices.size(); ++v) {
            const TVertex& k = kept[f].Vertices[v];
            ExpectNear(placed[f].Vertices[v], {k.x + shift.x, k.y + shift.y, k.z + shift.z});
        }
}

// As the viewer reads the written file: every frame has the same Extent, the one of the
// animation's largest coordinate; the added vertex has a unit normal, as a reader checks.
TEST(Standing, SizeStaysSteadyThroughTheFrames) {
    TempFolder folder;
    const std::string path = (folder.Path() / "strip.gltf").string();
    WriteTwoBoneGltf(path);
    ImportOptions options;
    options.Models = {path};
    options.Fps = 4.0;
    const std::vector<MeshFrame> frames = ImportModels(options, noProgress);
    ASSERT_EQ(frames.size(), 4u);
    const std::string gms = (folder.Path() / "grow.gms").string();
    TGLMultyMesh animation;
    ReadBack(frames, gms, animation);
    ASSERT_EQ(animation.FrameCount(), 4);
    // The animation's largest coordinate, over its faces' corners alone; the bend changes
    // each frame's own.
    float largest = 0.0f;
    std::vector<float> own;
    for (const MeshFrame& f : frames) {
        own.push_back(0.0f);
        for (const TFace& face : f.Faces)
            for (const std::int32_t c : {face.a, face.b, face.c}) {
                const TVertex& v = f.Vertices[static_cast<std::size_t>(c)];
                own.back() = std::max({own.back(), v.x, v.y, v.z});
            }
        largest = std::max(largest, own.back());
    }
    ASSERT_NE(*std::min_element(own.begin(), own.end()), largest);
    for (const TGLMesh* frame : *animation.Meshes)
        EXPECT_FLOAT_EQ(frame->Extent, 1.0f / largest);
    for (const MeshFrame& f : frames) {
        const TVertex& n = f.VertexNormals.back(); // the added vertex's
        EXPECT_FLOAT_EQ(n.x * n.x + n.y * n.y + n.z * n.z, 1.0f);
    }
}

} // namespace
