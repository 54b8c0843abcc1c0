// Import through assimp: what each kind of model becomes, worked out by hand.

#include "AssimpImport.h"
#include "Imported.h"
#include "ModelFiles.h"
#include "TempFolder.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

#include <tuple>

namespace {

void noProgress(std::size_t, std::size_t) {}

std::vector<MeshFrame> Import(std::vector<std::string> models, double fps = 60.0,
                              const std::string& animation = "") {
    return ImportInPlace(std::move(models), animation, fps);
}

void ExpectNear(const TVertex& actual, TVertex expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5);
    EXPECT_NEAR(actual.y, expected.y, 1e-5);
    EXPECT_NEAR(actual.z, expected.z, 1e-5);
}

// The skinned strip, in our axes: glTF's (x, y, z) is our (-x, z, y).
TEST(Import, TwoBoneSkinFollowsItsBonesAtEachFrame) {
    TempFolder folder;
    const std::string path = (folder.Path() / "strip.gltf").string();
    WriteTwoBoneGltf(path);

    // One second at 4 frames a second: the tip at 0, 22.5, 45 and 67.5 degrees.
    const std::vector<MeshFrame> frames = Import({path}, 4.0);
    ASSERT_EQ(frames.size(), 4u);
    for (std::size_t k = 0; k < frames.size(); ++k) {
        SCOPED_TRACE("frame " + std::to_string(k));
        const double angle = 22.5 * static_cast<double>(k) * 3.14159265358979 / 180.0;
        const MeshFrame& f = frames[k];
        ASSERT_GE(f.Vertices.size(), 4u); // and the one that keeps the size steady
        ASSERT_EQ(f.Faces.size(), 2u);
        // Around the tip's joint (0, 1, 0): a point (x, 1 + y) goes to (x c - y s, 1 + x s + y c).
        const auto turned = [angle](double x, double y) {
            return TVertex{static_cast<float>(y * std::sin(angle) - x * std::cos(angle)), 0.0f,
                           static_cast<float>(1 + x * std::sin(angle) + y * std::cos(angle))};
        };
        ExpectNear(f.Vertices[0], {-1, 0, 0});
        const TVertex tipOfMiddle = turned(1, 0);
        ExpectNear(f.Vertices[1], {(tipOfMiddle.x - 1) / 2, 0, (1 + tipOfMiddle.z) / 2});
        ExpectNear(f.Vertices[2], turned(1, 1));
        ExpectNear(f.Vertices[3], turned(0, 1));
    }
    // At 45 degrees, by hand: the third vertex straight above the joint at 1 + sqrt 2.
    ExpectNear(frames[2].Vertices[2], {0, 0, 2.41421356f});
}

TEST(Import, AnimationIsPickedByNameOrIndexAndAnUnknownOneIsListed) {
    TempFolder folder;
    const std::string path = (folder.Path() / "strip.gltf").string();
    WriteTwoBoneGltf(path);
    EXPECT_EQ(Import({path}, 10.0, "bend").size(), 10u);
    EXPECT_EQ(Import({path}, 10.0, "0").size(), 10u);
    try {
        Import({path}, 10.0, "run");
        FAIL() << "no error";
    } catch (const EImportError& e) {
        EXPECT_EQ(std::string(e.what()),
                  path + ": no animation \"run\"; the file holds 0 \"bend\" (1 s)");
    }
    EXPECT_THROW(Import({path}, 10.0, "1"), EImportError);
    EXPECT_THROW(Import({path}, 100001.0), EImportError); // a second at that rate is too many
}

TEST(Import, MorphTargetAtHalfWeightMovesHalfWay) {
    TempFolder folder;
    const std::string path = (folder.Path() / "shape.gltf").string();
    WriteMorphGltf(path, 0.5f);
    const std::vector<MeshFrame> frames = Import({path});
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_EQ(frames[0].Vertices.size(), 3u);
    ExpectNear(frames[0].Vertices[0], {0, 0, 0});
    ExpectNear(frames[0].Vertices[1], {-1, 0, 0});
    // (0, 1, 0) moved by half of (0, 0, 2): (0, 1, 1), our (0, 1, 1).
    ExpectNear(frames[0].Vertices[2], {0, 1, 1});
}

// assimp gives an FBX shape key the weight 1 whatever the file holds; Blender's rest shape,
// the key at 0, is what the import shows.
TEST(Import, FbxShapeKeyWithoutAnimationStandsAtRest) {
    TempFolder folder;
    const std::string path = (folder.Path() / "key.fbx").string();
    WriteShapeKeyFbx(path, 0);
    const std::vector<MeshFrame> frames = Import({path});
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_EQ(frames[0].Vertices.size(), 3u);
    for (const TVertex& v : frames[0].Vertices)
        EXPECT_FLOAT_EQ(v.y, 0.0f) << "the key moves a corner along its Z, our Y";
}

TEST(Import, MorphAnimationBlendsTheTargetAtEachFrame) {
    TempFolder folder;
    const std::string path = (folder.Path() / "grow.gltf").string();
    WriteMorphGltf(path, 0.0f, true);
    const std::vector<MeshFrame> frames = Import({path}, 4.0);
    ASSERT_EQ(frames.size(), 4u);
    for (int k = 0; k < 4; ++k) // the weight k / 4 moves (0, 1, 0) up by 2 k / 4
        ExpectNear(frames[static_cast<std::size_t>(k)].Vertices[2], {0, 0.5f * k, 1});
}

// MD2 and Quake MDL through assimp, one import per keyframe; Z-up like GMS, their front
// turned to ours about Z, so the lift along Z stays a lift.
TEST(Import, KeyframeModelGivesOneFramePerKeyframe) {
    TempFolder folder;
    const std::string md2 = (folder.Path() / "lift.md2").string();
    WriteMd2(md2, 5);
    const std::string mdl = (folder.Path() / "lift.mdl").string();
    WriteMdl(mdl, 5);
    std::vector<std::vector<TVertex>> corners; // of the last keyframe's face, per file
    for (const std::string& path : {md2, mdl}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(StoredKeyframes(path), 5);
        const std::vector<MeshFrame> frames = Import({path});
        ASSERT_EQ(frames.size(), 5u);
        for (int k = 0; k < 5; ++k) {
            ASSERT_EQ(frames[k].Faces.size(), 1u);
            for (const TVertex& v : frames[k].Vertices)
                EXPECT_FLOAT_EQ(v.z, static_cast<float>(k));
        }
        // Named in the file's own axes (Z up, facing +X), the convention changes nothing.
        ImportOptions named;
        named.Models = {path};
        named.Up = "+z";
        named.Front = "+x";
        named.KeepPlace = true;
        const std::vector<MeshFrame> same = ImportModels(named, [](std::size_t, std::size_t) {});
        ASSERT_EQ(same.size(), frames.size());
        for (std::size_t v = 0; v < frames.back().Vertices.size(); ++v)
            ExpectNear(same.back().Vertices[v], frames.back().Vertices[v]);
        const TFace& f = frames.back().Faces[0];
        corners.push_back({});
        for (const std::int32_t c : {f.a, f.b, f.c})
            corners.back().push_back(frames.back().Vertices[static_cast<std::size_t>(c)]);
    }
    // The same triangle either way, wound alike: assimp's turn of MD2 and ours of MDL agree.
    ASSERT_EQ(corners.size(), 2u);
    std::rotate(corners[1].begin(),
                std::find_if(corners[1].begin(), corners[1].end(),
                             [&](const TVertex& v) {
                                 return v.x == corners[0][0].x && v.y == corners[0][0].y;
                             }),
                corners[1].end());
    for (int c = 0; c < 3; ++c)
        ExpectNear(corners[1][static_cast<std::size_t>(c)],
                   corners[0][static_cast<std::size_t>(c)]);
}

// A picture's import: one frame alone, its faces' corners (shared or not, as the file has
// them) where the full import puts that frame's.
TEST(Import, OneFrameAloneIsTheFullImportsFrame) {
    TempFolder folder;
    const std::string keyframes = (folder.Path() / "lift.md2").string();
    WriteMd2(keyframes, 5);
    const std::string quake = (folder.Path() / "lift.mdl").string();
    WriteMdl(quake, 5);
    const std::string skinned = (folder.Path() / "strip.gltf").string();
    WriteTwoBoneGltf(skinned);
    const std::string morph = (folder.Path() / "grow.gltf").string();
    WriteMorphGltf(morph, 0.5f, true);
    const std::string cube = (folder.Path() / "cube.obj").string();
    WriteObj(cube, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}},
             {{0, 1, 2}, {0, 2, 3}, {0, 1, 5}, {0, 5, 4}});
    const std::pair<std::string, std::size_t> cases[] = {
        {keyframes, 0}, {keyframes, 3}, {quake, 4}, {skinned, 0},
        {skinned, 2},   {morph, 1},     {cube, 0},
    };
    for (const auto& [path, k] : cases) {
        SCOPED_TRACE(path + " frame " + std::to_string(k));
        const MeshFrame full = Import({path}, 4.0).at(k);
        ImportOptions options;
        options.Models = {path};
        options.Fps = 4.0;
        options.FirstFrame = k;
        options.FrameLimit = 1;
        options.Facets = true;
        options.KeepPlace = true; // placed, the one frame would stand as only it needs
        const std::vector<MeshFrame> one = ImportModels(options, noProgress);
        ASSERT_EQ(one.size(), 1u);
        const MeshFrame& f = one.front();
        ASSERT_EQ(f.Faces.size(), full.Faces.size());
        for (std::size_t i = 0; i < f.Faces.size(); ++i) {
            const TFace& a = f.Faces[i];
            const TFace& b = full.Faces[i];
            for (const auto& [mine, theirs] : {std::pair{a.a, b.a}, {a.b, b.b}, {a.c, b.c}})
                ExpectNear(f.Vertices[static_cast<std::size_t>(mine)],
                           full.Vertices[static_cast<std::size_t>(theirs)]);
            ExpectNear(f.FaceNormals[i], full.FaceNormals[i]);
        }
    }
}

// A frame past the last is refused with the frames the file holds, however it is read.
TEST(Import, FramePastTheLastNamesTheFramesHeld) {
    TempFolder folder;
    const std::string keyframes = (folder.Path() / "lift.md2").string();
    WriteMd2(keyframes, 5);
    const std::string skinned = (folder.Path() / "strip.gltf").string();
    WriteTwoBoneGltf(skinned); // one second: 4 frames at 4 a second
    const std::string triangle = (folder.Path() / "one.obj").string();
    WriteObj(triangle, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    for (const auto& [path, facets, held] : {std::tuple{keyframes, true, "0 to 4"},
                                             {skinned, false, "0 to 3"},
                                             {triangle, true, "0 to 0"},
                                             {triangle, false, "0 to 0"}}) {
        SCOPED_TRACE(path);
        ImportOptions options;
        options.Models = {path};
        options.Fps = 4.0;
        options.FirstFrame = 7;
        options.FrameLimit = 1;
        options.Facets = facets;
        try {
            ImportModels(options, noProgress);
            ADD_FAILURE() << "no error";
        } catch (const EImportError& e) {
            EXPECT_EQ(std::string(e.what()), path + ": no frame 7; the file holds frames " + held);
        }
    }
}

TEST(Import, SequenceTakesFilesInNaturalOrderOneFrameEach) {
    TempFolder folder;
    std::vector<std::string> paths;
    for (const int n : {10, 2, 1}) {
        const std::string path = (folder.Path() / ("walk_" + std::to_string(n) + ".obj")).string();
        WriteObj(path, {{0, 0, 0}, {1, 0, 0}, {0, static_cast<float>(n), 0}}, {{0, 1, 2}});
        paths.push_back(path);
    }
    const std::vector<MeshFrame> frames = Import(paths);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_FLOAT_EQ(frames[0].Vertices[2].z, 1.0f);
    EXPECT_FLOAT_EQ(frames[1].Vertices[2].z, 2.0f);
    EXPECT_FLOAT_EQ(frames[2].Vertices[2].z, 10.0f);
}

// A cube of 8 shared corners split into triangles: every vertex normal points out along the
// diagonal whichever way its sides were split; face normals follow the winding.
TEST(Import, StaticModelIsOneFrameWithNormalsFromTheWinding) {
    TempFolder folder;
    const std::string path = (folder.Path() / "cube.obj").string();
    std::vector<TVertex> corners;
    for (int i = 0; i < 8; ++i)
        corners.push_back({i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f});
    const std::vector<TFace> faces = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6},
                                      {0, 1, 5}, {0, 5, 4}, {2, 6, 7}, {2, 7, 3},
                                      {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
    WriteObj(path, corners, faces);
    const std::vector<MeshFrame> frames = Import({path});
    ASSERT_EQ(frames.size(), 1u);
    const MeshFrame& f = frames[0];
    ASSERT_EQ(f.Vertices.size(), 8u);
    ASSERT_EQ(f.Faces.size(), 12u);
    for (std::size_t i = 0; i < f.Faces.size(); ++i) {
        const TVertex& n = f.FaceNormals[i];
        const TVertex& a = f.Vertices[static_cast<std::size_t>(f.Faces[i].a)];
        // Outward: the normal points the way of the face's own corner from the centre.
        EXPECT_GT(n.x * a.x + n.y * a.y + n.z * a.z, 0.0f);
        EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0f, 1e-5);
    }
    const float third = 1.0f / std::sqrt(3.0f);
    for (std::size_t v = 0; v < f.Vertices.size(); ++v) {
        const TVertex& p = f.Vertices[v];
        ExpectNear(f.VertexNormals[v], {p.x * third, p.y * third, p.z * third});
    }
}

TEST(Import, ClearErrors) {
    TempFolder folder;
    const std::string missing = (folder.Path() / "missing.obj").string();
    EXPECT_THROW(Import({missing}), EImportError);
    const std::string garbage = folder.Write("garbage.obj", "this is not a model\n");
    EXPECT_THROW(Import({garbage}), EImportError);
    const std::string lines = folder.Write("lines.obj", "v 0 0 0\nv 1 0 0\nl 1 2\n");
    try {
        Import({lines});
        FAIL() << "no error";
    } catch (const EImportError& e) {
        EXPECT_EQ(std::string(e.what()).rfind(lines + ": ", 0), 0u) << e.what();
    }
    const std::string cube = folder.Write("still.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    try {
        Import({cube}, 60.0, "walk");
        FAIL() << "no error";
    } catch (const EImportError& e) {
        EXPECT_EQ(std::string(e.what()), cube + ": the file holds no animation");
    }
}

} // namespace

// Many minetest characters hold a key a tick past their animation's end, which assimp's
// validation refuses: the end moves to the last key, and the import says so.
TEST(Import, B3dKeyPastItsEndIsRepairedWithAWarning) {
    TempFolder folder;
    const std::string path = (folder.Path() / "tip.b3d").string();
    WriteB3d(path, 2, 3);
    testing::internal::CaptureStderr();
    const std::vector<MeshFrame> frames = Import({path}, 10.0);
    const std::string warnings = testing::internal::GetCapturedStderr();
    EXPECT_NE(warnings.find(path + ": warning: keys past the end of animation"), std::string::npos)
        << warnings;
    ASSERT_EQ(frames.size(), 3u);
    // Keys stand at ticks 1, 2 and 3, one a frame at 10 a second; before the first the tip
    // is where it is. B3D's Y is our Z.
    for (const auto& [k, z] : {std::pair{0, 2.0f}, {1, 2.0f}, {2, 3.0f}})
        ExpectNear(frames[static_cast<std::size_t>(k)].Vertices[2], {0, 0, z});
}

// Doom 3's figures are Z up and face +X; their animations lie beside them, one file each.
TEST(Import, Md5FigureStandsFacingUsWithItsAnimationsBesideIt) {
    TempFolder folder;
    WriteMd5(folder.Path().string(), "figure", {"", "walk"});
    const std::string mesh = (folder.Path() / "figure.md5mesh").string();
    const ModelDescription d = DescribeModelInProcess(mesh);
    ASSERT_EQ(d.Animations.size(), 2u);
    EXPECT_EQ(d.Animations[0].Name, "figure");
    EXPECT_EQ(d.Animations[1].Name, "figure_walk");
    EXPECT_EQ(d.Axes, "MD5's convention (Z up, facing +X)");
    // Two frames at the file's 10 a second: a tenth of a second from the first to the last.
    EXPECT_NEAR(d.Animations[1].Seconds, 0.1, 1e-9);

    const std::vector<MeshFrame> frames = Import({mesh}, 100.0, "figure_walk");
    ASSERT_EQ(frames.size(), 10u);
    // The nose towards us (our +Y) and the top up; the top rises as the animation plays.
    const MeshFrame& first = frames.front();
    ExpectNear(first.Vertices[4], {0, 1, 1});
    ExpectNear(first.Vertices[3], {0, 0, 2});
    EXPECT_GT(frames.back().Vertices[3].z, 2.1f);
    EXPECT_THROW(Import({mesh}, 100.0, "run"), EImportError);
}

TEST(Import, AnimationFileAloneSaysItHoldsNoMesh) {
    TempFolder folder;
    WriteMd5(folder.Path().string(), "figure", {"walk"});
    const std::string iqm = (folder.Path() / "walk.iqm").string();
    WriteAnimationsOnlyIqm(iqm);
    for (const std::string& path : {(folder.Path() / "figure_walk.md5anim").string(), iqm}) {
        SCOPED_TRACE(path);
        try {
            Import({path});
            FAIL() << "no error";
        } catch (const EImportError& e) {
            EXPECT_EQ(std::string(e.what()), path + " holds animations but no mesh");
        }
    }
}

// An FBX file says which way it stands; Blender's say Z up, facing -Y.
TEST(Import, FbxStandsAsItsGlobalSettingsSay) {
    TempFolder folder;
    const std::string path = (folder.Path() / "standing.fbx").string();
    WriteZUpFbx(path);
    EXPECT_EQ(DescribeModelInProcess(path).Axes, "the file's own axes (Z up, facing -Y)");
    const std::vector<MeshFrame> frames = Import({path});
    ASSERT_EQ(frames.size(), 1u);
    float top = 0.0f;
    for (const TVertex& v : frames[0].Vertices)
        top = std::max(top, v.z);
    EXPECT_NEAR(top, 2.0f, 1e-5);
}
