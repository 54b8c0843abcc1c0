// Real models of many formats (Debian's assimp test models) as a user imports them: each
// its frames, moving where the file's move, standing on the floor in the middle, of one
// size through its animation as the viewer reads it back, and characters facing us.

#include "Imported.h"
#include "Mesh.h"
#include "ModelImport.h"
#include "TempFolder.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {

const std::string kModels = "/usr/share/assimp/models/";

void noProgress(std::size_t, std::size_t) {}

struct RealModel {
    const char* path; // under kModels
    const char* animation;
    std::size_t frames;
    bool character; // stands on its feet, toes towards its front
};

const RealModel kRealModels[] = {
    {"MD2/sydney.md2", "", 198, false}, // keyframes through assimp
    {"MD2/faerie.md2", "", 198, false},
    {"MDL/MDL (HL1)/man.mdl", "walk", 1560, false},         // a skeleton's sequence, 26 s
    {"X/BCN_Epileptic.X", "", 198, true},                   // a skinned walk
    {"glTF2/simple_skin/simple_skin.gltf", "", 330, false}, // a skin
    {"glTF2/glTF-Sample-Models/AnimatedMorphCube-glTF/AnimatedMorphCube.gltf", "", 252, false},
    {"FBX/huesitos.fbx", "", 94, false}, // bones
    {"Collada/human.zae", "", 1, true},
    {"Collada/duck.dae", "", 1, false},
    {"B3D/WusonBlitz.b3d", "", 1, false},
    {"3DS/fels.3ds", "", 1, false},
    {"BLEND/HUMAN.blend", "", 1, false}, // Z up, facing -Y; no feet to tell its front by
    {"IQM/mrfixit.iqm", "", 1, true},    // Z up, facing +X (assimp reads no IQM animation)
};

struct Box {
    TVertex low{1e30f, 1e30f, 1e30f}, high{-1e30f, -1e30f, -1e30f};
    void add(const TVertex& v) {
        low = {std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z)};
        high = {std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z)};
    }
    float size() const { return std::max({high.x - low.x, high.y - low.y, high.z - low.z}); }
};

// The corners of the frame's faces, its shape (a vertex of no face keeps the size steady).
template <class Visit> void ForCorners(const MeshFrame& f, Visit visit) {
    for (const TFace& face : f.Faces)
        for (const std::int32_t c : {face.a, face.b, face.c})
            visit(f.Vertices[static_cast<std::size_t>(c)]);
}

float LargestMove(const MeshFrame& a, const MeshFrame& b) {
    if (a.Vertices.size() != b.Vertices.size()) return 1e30f; // a new shape altogether
    float most = 0.0f;
    for (std::size_t v = 0; v < a.Vertices.size(); ++v)
        most = std::max({most, std::abs(a.Vertices[v].x - b.Vertices[v].x),
                         std::abs(a.Vertices[v].y - b.Vertices[v].y),
                         std::abs(a.Vertices[v].z - b.Vertices[v].z)});
    return most;
}

// A standing figure's toes reach further to its front than its heels to its back: the
// vertices of its feet (the lowest 4 % of its height) against the middle of its legs.
void ExpectToesTowardsUs(const MeshFrame& f, const Box& box) {
    const float height = box.high.z - box.low.z;
    float legs = 0.0f, legCount = 0.0f, toe = -1e30f, heel = 1e30f;
    ForCorners(f, [&](const TVertex& v) {
        if (v.z < box.low.z + 0.04f * height) {
            toe = std::max(toe, v.y);
            heel = std::min(heel, v.y);
        } else if (v.z > box.low.z + 0.15f * height && v.z < box.low.z + 0.3f * height) {
            legs += v.y;
            legCount += 1.0f;
        }
    });
    ASSERT_GT(legCount, 0.0f);
    const float middle = legs / legCount;
    EXPECT_GT(toe - middle, 2.0f * (middle - heel)) << "toes at " << toe << ", heels at " << heel;
}

TEST(RealModels, EachImportsMovingPlacedSteadyAndFacingUs) {
    for (const RealModel& model : kRealModels) {
        SCOPED_TRACE(model.path);
        ImportOptions options;
        options.Models = {kModels + model.path};
        options.Animation = model.animation;
        const std::vector<MeshFrame> frames = ImportModels(options, noProgress);
        ASSERT_EQ(frames.size(), model.frames);

        Box box;
        for (const MeshFrame& f : frames)
            ForCorners(f, [&box](const TVertex& v) { box.add(v); });
        const float size = box.size();
        EXPECT_NEAR(box.low.z, 0.0f, 1e-4f * size);
        EXPECT_NEAR(box.low.x + box.high.x, 0.0f, 1e-4f * size);
        EXPECT_NEAR(box.low.y + box.high.y, 0.0f, 1e-4f * size);

        if (frames.size() > 1) {
            float most = 0.0f;
            for (std::size_t k = 1; k < frames.size(); ++k)
                most = std::max(most, LargestMove(frames[0], frames[k]));
            EXPECT_GT(most, 0.01f * size) << "the frames do not move";

            TempFolder folder;
            const std::string gms = (folder.Path() / "model.gms").string();
            TGLMultyMesh animation;
            ReadBack(frames, gms, animation);
            ASSERT_EQ(animation.FrameCount(), static_cast<int>(frames.size()));
            for (const TGLMesh* frame : *animation.Meshes)
                ASSERT_EQ(frame->Extent, (*animation.Meshes)[0]->Extent) << "the size changes";
        }
        if (model.character) ExpectToesTowardsUs(frames[0], box);
    }
}

} // namespace

namespace {

// Each model's rule, as `gms info` tells it.
TEST(RealModels, AxesComeFromTheFileThenItsFormat) {
    for (const auto& [path, rule] :
         {std::pair{"Collada/duck.dae",
                    "the file's own up_axis, which assimp applies (Y up, facing +Z)"},
          {"FBX/huesitos.fbx", "the file's own axes (Y up, facing +Z)"},
          {"BLEND/HUMAN.blend", "Blender's convention (Z up, facing -Y)"},
          {"MD2/faerie.md2", "the Quake family's convention (Z up, facing +X)"},
          {"IQM/mrfixit.iqm", "IQM's convention (Z up, facing +X)"},
          {"3DS/fels.3ds", "assimp's convention (Y up, facing +Z)"}}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(DescribeModel(kModels + path, {}).Axes, rule);
    }
}

// Blender is Z up: a figure made there stands, taller than it is wide, wider than deep.
TEST(RealModels, BlenderFigureStandsUp) {
    ImportOptions options;
    options.Models = {kModels + "BLEND/HUMAN.blend"};
    Box box;
    ForCorners(ImportModels(options, noProgress).front(), [&box](const TVertex& v) { box.add(v); });
    EXPECT_GT(box.high.z - box.low.z, 2 * (box.high.x - box.low.x));
    EXPECT_GT(box.high.x - box.low.x, 2 * (box.high.y - box.low.y));
}

} // namespace
