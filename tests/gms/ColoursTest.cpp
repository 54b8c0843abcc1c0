// Models in their own colours: what the import keeps of a model's materials, texture
// points, vertex colours and textures, what it leaves out and says so, and the pictures
// drawn from them.

#include "ColouredModels.h"
#include "MeshFrame.h"
#include "ModelImport.h"
#include "Render.h"
#include "RunProgram.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

std::vector<MeshFrame> ImportColoured(const std::string& path, bool colours = true) {
    ImportOptions options;
    options.Models = {path};
    options.Colours = colours;
    return ImportModels(options, [](std::size_t, std::size_t) {});
}

// The colour the viewer's light gives a surface of `colour` facing it: 0.2 of ambient light
// plus the full diffuse, at most 255.
Rgba8 LitHeadOn(Rgba8 colour) {
    Rgba8 lit{};
    for (int c = 0; c < 3; ++c)
        lit[c] = static_cast<std::uint8_t>(std::min(255.0, std::round(colour[c] * 1.2)));
    lit[3] = 255;
    return lit;
}

Rgba8 CentreOf(const std::string& path, bool colours = true) {
    TGLMultyMesh animation;
    ImportOptions options;
    options.Models = {path};
    options.Colours = colours;
    ImportAnimation(animation, options, [](std::size_t, std::size_t) {});
    RenderOptions render;
    render.Width = 160;
    render.Height = 120;
    const Picture p = RenderAnimation(animation, render);
    const std::uint8_t* at = p.Rgba.data() + (60 * 160 + 80) * 4;
    return {at[0], at[1], at[2], at[3]};
}

void ExpectNear(Rgba8 actual, Rgba8 expected) {
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(actual[c], expected[c], 3) << "channel " << c;
}

// The viewer's colour (0.4, 0.6, 0.6) lit head-on.
constexpr Rgba8 kViewerColourLit = {122, 184, 184, 255};

// Our axes from assimp's: (x, y, z) -> (-x, z, y).
TVertex Ours(TVertex v) {
    return {-v.x, v.z, v.y};
}

} // namespace

TEST(Colours, TheCubeKeepsItsTextureAndEachFaceItsTexel) {
    TempFolder folder;
    const std::vector<MeshFrame> frames = ImportColoured(WriteTexturedCube(folder.Path().string()));
    ASSERT_EQ(frames.size(), 1u);
    const MeshFrame& f = frames.front();
    ASSERT_TRUE(f.Materials);
    ASSERT_EQ(f.Materials->Textures.size(), 1u);
    const TextureImage& texture = f.Materials->Textures.front();
    ASSERT_EQ(texture.Width, 2);
    ASSERT_EQ(texture.Height, 2);
    // Held bottom row first: texels 2 and 3, then 0 and 1.
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(texture.Rgba[static_cast<std::size_t>(4 * i + c)],
                      kCubeTexels[(i + 2) % 4][static_cast<std::size_t>(c)]);
    ASSERT_EQ(f.Colours.TexturePoints.size(), f.Vertices.size());
    ASSERT_EQ(f.Colours.FaceMaterials.size(), f.Faces.size());
    EXPECT_EQ(f.Materials->Materials[f.Colours.FaceMaterials[0]].Texture, 0);
    for (const CubeFace& face : kCubeFaces) {
        const TVertex normal = Ours(face.Normal);
        // The texel's centre, with v counted from the bottom row.
        const float u = face.Texel % 2 ? 0.75f : 0.25f, v = face.Texel < 2 ? 0.75f : 0.25f;
        int seen = 0;
        for (std::size_t i = 0; i < f.Faces.size(); ++i) {
            if (f.FaceNormals[i] != normal) continue;
            ++seen;
            for (const std::int32_t corner : {f.Faces[i].a, f.Faces[i].b, f.Faces[i].c}) {
                const TexturePoint p = f.Colours.TexturePoints[static_cast<std::size_t>(corner)];
                EXPECT_FLOAT_EQ(p.u, u);
                EXPECT_FLOAT_EQ(p.v, v);
            }
        }
        EXPECT_EQ(seen, 2) << "faces facing " << normal.x << " " << normal.y << " " << normal.z;
    }
}

TEST(Colours, PicturesShowTheTextureTheVertexColoursAndTheBaseColour) {
    TempFolder folder;
    const std::string dir = folder.Path().string();
    WriteColouredPly(dir + "/square.ply", {100, 150, 50, 255});
    WriteBaseColourGltf(dir + "/square.gltf", {0.5f, 0.25f, 0.125f, 1.0f});
    // The texture modulates the lit colour of its material, white, which the light takes to
    // its top: the texel itself.
    struct Case {
        std::string path;
        Rgba8 lit; // the front's
    } cases[] = {
        {WriteTexturedCube(dir), kCubeTexels[0]}, // the +Z face faces the camera
        {dir + "/square.ply", LitHeadOn({100, 150, 50, 255})},
        {dir + "/square.gltf", LitHeadOn({128, 64, 32, 255})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ExpectNear(CentreOf(c.path), c.lit);
        ExpectNear(CentreOf(c.path, false), kViewerColourLit);
    }
}

TEST(Colours, AGmsImportKeepsShapesAloneAndSaysSo) {
    TempFolder folder;
    const std::string cube = WriteTexturedCube(folder.Path().string());
    const std::string out = (folder.Path() / "cube.gms").string();
    const ProgramRun run = RunGms({"import", cube, "-o", out});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(
        run.err.find(cube + ": warning: textures and materials left out: GMS holds shapes alone"),
        std::string::npos)
        << run.err;
    EXPECT_EQ(ImportColoured(cube, false).front().Materials, nullptr);
}

// The folder rule: a texture named outside the model's folder is not read, even where it
// exists, and its material keeps its base colour.
TEST(Colours, ATextureOutsideTheModelsFolderIsLeftOutWithAWarning) {
    TempFolder folder;
    const fs::path inner = folder.Path() / "model";
    fs::create_directory(inner);
    WriteImagePng((folder.Path() / "outside.png").string(), 1, 1, {0, 0, 0, 255});
    for (const std::string& name : std::vector<std::string>{
             "../outside.png", (folder.Path() / "outside.png").string(), "missing.png"}) {
        SCOPED_TRACE(name);
        const std::string cube = WriteTexturedCube(inner.string(), name);
        const ProgramRun run = RunGms({"render", cube, "-o", (folder.Path() / "c.png").string()});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // The rule's own words for a refused reference, named as the model names it.
        const std::string warning =
            name == "missing.png"
                ? "texture \"missing.png\" left out: not found beside the model"
                : "texture " + name +
                      " outside the model's folder: left out; --read-anywhere to read it";
        EXPECT_NE(run.err.find(cube + ": warning: " + warning), std::string::npos) << run.err;
        ExpectNear(CentreOf(cube), LitHeadOn({255, 255, 255, 255}));
    }
}
