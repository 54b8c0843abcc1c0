// Models in their own colours: what the import keeps of a model's materials, texture
// points, vertex colours and textures, what it leaves out and says so, and the pictures
// drawn from them.

#include "ColouredModels.h"
#include "MeshFrame.h"
#include "ModelFiles.h"
#include "ModelImport.h"
#include "Render.h"
#include "RunProgram.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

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

TEST(Colours, AGmsImportKeepsShapesAloneAndSaysSoAPlainPictureSilently) {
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
    // Drawn plain by choice, the colours are left out without a word.
    const ProgramRun plain =
        RunGms({"render", "--plain", cube, "-o", (folder.Path() / "cube.png").string()});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(plain.err.find("left out"), std::string::npos) << plain.err;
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

// A material that names a texture alone (MD5's, IQM's) has no colour of its own to darken
// it: where the texture is missing it is white under the light, not black.
TEST(Colours, AMaterialOfATextureAloneIsWhiteWithoutIt) {
    TempFolder folder;
    const std::string iqm = (folder.Path() / "square.iqm").string();
    WriteIqm(iqm);
    ExpectNear(CentreOf(iqm), LitHeadOn({255, 255, 255, 255}));
}

// A Quake II model's skin, named from the game's folder and found beside the model, or
// not named at all and found by the model's own name; PCX either way.
TEST(Colours, AnMd2IsDrawnInItsPcxSkin) {
    for (const bool named : {true, false}) {
        SCOPED_TRACE(named ? "named skin" : "skin of the model's name");
        TempFolder folder;
        const std::string md2 = WriteSkinnedMd2(folder.Path().string(), named);
        const std::vector<MeshFrame> frames = ImportColoured(md2);
        ASSERT_TRUE(frames.front().Materials);
        ASSERT_EQ(frames.front().Materials->Textures.size(), 1u);
        EXPECT_EQ(frames.front().Materials->Textures.front().Width, 4);
        ExpectNear(CentreOf(md2), kCubeTexels[0]);
    }
}

// A Quake III player's legs wear the texture their default skin names for their surface (a
// TGA, named from the game's folder, found beside the parts, the skin named in any case as
// players unpacked from a game's archive are); the torso and head, whose files and skins
// name none, keep a plain material.
class QuakePlayerSkin : public ::testing::TestWithParam<const char*> {};

TEST_P(QuakePlayerSkin, AQuakePlayerWearsWhatItsSkinNames) {
    TempFolder folder;
    const std::string dir = folder.Path().string();
    WritePlayer(dir);
    std::ofstream(dir + "/" + GetParam()) << "tag_torso,\r\nbody,models/players/test/legs.tga\r\n";
    const std::vector<std::uint8_t> green = {90, 160, 30, 255, 90, 160, 30, 255,
                                             90, 160, 30, 255, 90, 160, 30, 255};
    WriteImageTga(dir + "/legs.tga", 2, 2, green);
    const std::vector<MeshFrame> frames = ImportColoured(dir);
    ASSERT_FALSE(frames.empty());
    for (const MeshFrame& f : frames) {
        ASSERT_TRUE(f.Materials);
        EXPECT_EQ(f.Materials, frames.front().Materials);
        ASSERT_EQ(f.Colours.FaceMaterials.size(), f.Faces.size());
        ASSERT_EQ(f.Colours.TexturePoints.size(), f.Vertices.size());
    }
    const ModelMaterials& m = *frames.front().Materials;
    ASSERT_EQ(m.Textures.size(), 1u);
    EXPECT_EQ(m.Textures.front().Rgba, green);
    const std::vector<std::uint32_t>& faces = frames.front().Colours.FaceMaterials;
    for (std::size_t i = 0; i < faces.size(); ++i)
        EXPECT_EQ(m.Materials[faces[i]].Texture, i < 4 ? 0 : -1) << "face " << i; // legs first
}

// One part of a player opened alone wears what its own skin names, as it does in the player.
TEST(Colours, ALoneMd3WearsWhatItsSkinNames) {
    TempFolder folder;
    const std::string dir = folder.Path().string();
    WritePlayer(dir);
    std::ofstream(dir + "/lower_default.skin") << "body,legs.tga\n";
    const std::vector<std::uint8_t> red = {200, 20, 20, 255, 200, 20, 20, 255,
                                           200, 20, 20, 255, 200, 20, 20, 255};
    WriteImageTga(dir + "/legs.tga", 2, 2, red);
    const std::vector<MeshFrame> frames = ImportColoured(dir + "/lower.md3");
    ASSERT_FALSE(frames.empty());
    ASSERT_TRUE(frames.front().Materials);
    ASSERT_EQ(frames.front().Materials->Textures.size(), 1u);
    EXPECT_EQ(frames.front().Materials->Textures.front().Rgba, red);
    for (const std::uint32_t material : frames.front().Colours.FaceMaterials)
        EXPECT_EQ(frames.front().Materials->Materials[material].Texture, 0);
}

INSTANTIATE_TEST_SUITE_P(Colours, QuakePlayerSkin,
                         ::testing::Values("lower_default.skin", "LOWER_DEFAULT.SKIN",
                                           "Lower_Default.skin"));

// Broken and hostile images are the import child's to meet, as a hostile model is: each
// mutation of a PNG and a TGA texture (cut short, bytes changed, sizes claimed that the
// bytes do not hold) gives the model with its texture, or without it and a warning, or an
// import error naming the model; never anything else.
TEST(Colours, MutatedTexturesAreContainedByTheImport) {
    TempFolder folder;
    const std::string dir = folder.Path().string();
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < 16 * 16; ++i)
        for (const int c : {i % 256, (i * 7) % 256, (i * 13) % 256, 255})
            pixels.push_back(static_cast<std::uint8_t>(c));
    for (const std::string image : {"cube.png", "cube.tga"}) {
        SCOPED_TRACE(image);
        const std::string cube = WriteTexturedCube(dir, image);
        if (image == "cube.png")
            WriteImagePng(dir + "/" + image, 16, 16, pixels);
        else
            WriteImageTga(dir + "/" + image, 16, 16, pixels);
        const std::string good = ReadFile(dir + "/" + image);
        std::vector<std::string> mutants;
        for (std::size_t length = 0; length < good.size(); length += 1 + good.size() / 12)
            mutants.push_back(good.substr(0, length));
        std::uint32_t seed = 12345;
        for (int i = 0; i < 24; ++i) {
            std::string m = good;
            for (int k = 0; k < 1 + i % 4; ++k) {
                seed = seed * 1664525u + 1013904223u;
                m[(seed >> 8) % m.size()] = static_cast<char>(seed >> 24);
            }
            mutants.push_back(m);
        }
        // The sides claimed in the header: PNG's big-endian at 16, TGA's little-endian at 12.
        for (const std::uint32_t side : {16384u, 65535u}) {
            std::string m = good;
            if (image == "cube.png") {
                for (const int at : {16, 20})
                    for (int b = 0; b < 4; ++b)
                        m[static_cast<std::size_t>(at + b)] =
                            static_cast<char>(side >> (24 - 8 * b));
            } else {
                for (const int at : {12, 14}) {
                    m[static_cast<std::size_t>(at)] = static_cast<char>(side & 255);
                    m[static_cast<std::size_t>(at) + 1] = static_cast<char>(side >> 8);
                }
            }
            mutants.push_back(m);
        }
        for (std::size_t i = 0; i < mutants.size(); ++i) {
            std::ofstream(dir + "/" + image, std::ios::binary) << mutants[i];
            try {
                const std::vector<MeshFrame> frames = ImportColoured(cube);
                ASSERT_EQ(frames.size(), 1u) << "mutant " << i;
                EXPECT_TRUE(frames.front().Materials) << "mutant " << i;
            } catch (const EImportError& e) {
                EXPECT_NE(std::string(e.what()).find(cube), std::string::npos)
                    << "mutant " << i << ": " << e.what();
            }
        }
    }
}
