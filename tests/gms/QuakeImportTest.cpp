// Quake III models read by our own reader: an MD3 file's keyframes, and a player's three
// parts joined at their tags, playing animation.cfg's ranges.

#include "AssimpImport.h"
#include "Imported.h"
#include "ModelFiles.h"
#include "RunProgram.h"
#include "TempFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

std::vector<MeshFrame> Import(std::vector<std::string> models, const std::string& animation = "",
                              double fps = 60.0) {
    return ImportInPlace(std::move(models), animation, fps);
}

// A Quake file's (x, y, z) in our axes: facing +X becomes facing +Y, Z stays up.
TVertex Ours(TVertex quake) {
    return {0.0f - quake.y, quake.x, quake.z};
}

void ExpectNear(const TVertex& actual, TVertex expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4);
    EXPECT_NEAR(actual.y, expected.y, 1e-4);
    EXPECT_NEAR(actual.z, expected.z, 1e-4);
}

// A figure of five vertices in the file's axes: a base, a top and a nose that points the
// way the figure faces (+X); keyframe k raises the nose by k.
Md3Fixture NosedFigure(int frames) {
    Md3Fixture fixture;
    for (int k = 0; k < frames; ++k)
        fixture.Frames.push_back({{0, 1, 0}, {0, -1, 0}, {-1, 0, 0}, {0, 0, 4}, {2, 0, 2.0f + k}});
    fixture.Faces = {{0, 2, 1}, {0, 3, 2}, {1, 2, 3}, {0, 1, 4}, {1, 3, 4}, {3, 0, 4}};
    fixture.Shader = true;
    return fixture;
}

TEST(QuakeImport, Md3KeyframesMoveAndTheNoseFacesOurFront) {
    TempFolder folder;
    const std::string path = (folder.Path() / "nosed.md3").string();
    WriteMd3(path, NosedFigure(3));
    EXPECT_EQ(StoredKeyframes(path), 3);
    const std::vector<MeshFrame> frames = Import({path});
    ASSERT_EQ(frames.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE("keyframe " + std::to_string(k));
        const MeshFrame& f = frames[static_cast<std::size_t>(k)];
        ASSERT_GE(f.Vertices.size(), 5u);
        ASSERT_EQ(f.Faces.size(), 6u);
        ExpectNear(f.Vertices[4], Ours({2, 0, 2.0f + k})); // the nose, towards +Y
        ExpectNear(f.Vertices[3], {0, 0, 4});
        // Quake winds clockwise: every face normal points away from the figure's middle.
        for (std::size_t i = 0; i < f.Faces.size(); ++i) {
            const TVertex& a = f.Vertices[static_cast<std::size_t>(f.Faces[i].a)];
            const TVertex& n = f.FaceNormals[i];
            EXPECT_GT(n.x * a.x + n.y * (a.y - 0.2f) + n.z * (a.z - 1.5f), 0.0f) << "face " << i;
        }
    }
    EXPECT_THROW(Import({path}, "LEGS_WALK"), EImportError);
}

TEST(QuakeImport, Md3WarnsOfItsTexturesAndItsTurn) {
    TempFolder folder;
    const std::string path = (folder.Path() / "nosed.md3").string();
    WriteMd3(path, NosedFigure(2));
    const std::string out = (folder.Path() / "nosed.gms").string();
    const ProgramRun run = RunGms({"import", path, "-o", out});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err,
              path + ": warning: textures left out: GMS holds shapes alone\n" + path +
                  ": warning: turned by the Quake family's convention (Z up, facing +X) to "
                  "face the front; --up and --front turn it otherwise\n");
    // Told which way the file faces, the import has no rule to tell of.
    EXPECT_EQ(RunGms({"import", path, "-o", out, "--front", "+x", "--up", "+z"}).err,
              path + ": warning: textures left out: GMS holds shapes alone\n");
}

TEST(QuakeImport, BrokenMd3FilesAreRefusedWithTheirReason) {
    TempFolder folder;
    const std::string good = (folder.Path() / "good.md3").string();
    WriteMd3(good, NosedFigure(2));
    std::ifstream in(good, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    struct Broken {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    std::string badCorner = bytes, hugeCount = bytes;
    badCorner[108 + 2 * 56 + 108] = 9; // the first corner of the first triangle
    hugeCount[76 + 3] = 0x40;          // keyframes
    const std::vector<Broken> cases = {
        {"cut short", bytes.substr(0, bytes.size() - 9), "the MD3 file ends inside its vertices"},
        {"a corner past the vertices", badCorner,
         "an MD3 triangle of \"body\" names vertex 9 of 5"},
        {"a huge count", hugeCount, "the MD3 file's frame count 1073741826 is out of range"},
        {"no header", bytes.substr(0, 50), "the MD3 file ends inside its header"},
    };
    for (const Broken& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.Write("broken.md3", c.bytes);
        try {
            Import({path});
            FAIL() << "no error";
        } catch (const EImportError& e) {
            EXPECT_EQ(std::string(e.what()), path + ": " + c.reason);
        }
    }
}

// Vertices 0..3 are the legs', 4..7 the torso's, 8..11 the head's.
TEST(QuakeImport, PlayerPartsJoinAtTheirTagsFrameByFrame) {
    TempFolder folder;
    WritePlayer(folder.Path().string());
    // LEGS_WALK: four keyframes at 20 a second, taken at 20: the legs' keyframes 3..6 under
    // the torso's TORSO_STAND (keyframes 5 and 6 at 10 a second, blended halfway between).
    const std::vector<MeshFrame> frames = Import({folder.Path().string()}, "LEGS_WALK", 20.0);
    ASSERT_EQ(frames.size(), 4u);
    const float torsoKeys[4] = {5.0f, 5.5f, 6.0f, 5.5f}; // TORSO_STAND loops back to 5
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        const MeshFrame& f = frames[static_cast<std::size_t>(i)];
        ASSERT_GE(f.Vertices.size(), 12u);
        const int legs = 3 + i;
        const float tagZ = 10.0f + legs;
        ExpectNear(f.Vertices[0], Ours({static_cast<float>(legs), 0, 0}));
        if (legs == 4) { // the torso's tag turned a quarter about Z: its y runs along -x
            ExpectNear(f.Vertices[4], Ours({0.0f - torsoKeys[i], 0, tagZ}));
        } else {
            ExpectNear(f.Vertices[4], Ours({0, torsoKeys[i], tagZ}));
        }
        const TVertex nose = legs == 4 ? TVertex{0, 1, tagZ + 5} : TVertex{1, 0, tagZ + 5};
        ExpectNear(f.Vertices[8], Ours(nose));
    }
}

TEST(QuakeImport, PlayerAnimationsByNameOrIndex) {
    TempFolder folder;
    WritePlayer(folder.Path().string());
    const std::string dir = folder.Path().string();
    struct Named {
        const char* name;
        std::size_t frames;  // at 10 a second
        float legs0, torso0; // the legs' and the torso's keyframe in the first frame
    };
    const std::vector<Named> cases = {
        {"BOTH_DEATH1", 2, 0, 0},   // both halves the same keyframes
        {"TORSO_GESTURE", 2, 7, 2}, // the legs at LEGS_IDLE
        {"LEGS_IDLE", 2, 7, 5},     // the torso at TORSO_STAND
        {"", 2, 7, 5},              // the idle: LEGS_IDLE under TORSO_STAND
        {"22", 2, 7, 5},            // LEGS_IDLE by its index, as `gms info` numbers it
        {"6", 2, 7, 2},             // TORSO_GESTURE
    };
    for (const Named& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<MeshFrame> frames = Import({dir}, c.name, 10.0);
        ASSERT_EQ(frames.size(), c.frames);
        ExpectNear(frames[0].Vertices[0], Ours({c.legs0, 0, 0}));
        ExpectNear(frames[0].Vertices[4], Ours({0, c.torso0, 10.0f + c.legs0}));
    }
    // The three files name the same player as their folder.
    const std::vector<MeshFrame> byFiles =
        Import({dir + "/head.md3", dir + "/upper.md3", dir + "/lower.md3"}, "LEGS_WALK");
    const std::vector<MeshFrame> byFolder = Import({dir}, "LEGS_WALK");
    ASSERT_EQ(byFiles.size(), byFolder.size());
    EXPECT_EQ(byFiles.back().Vertices.size(), byFolder.back().Vertices.size());
    ExpectNear(byFiles.back().Vertices[8], byFolder.back().Vertices[8]);
    try {
        Import({dir}, "LEGS_DANCE");
        FAIL() << "no error";
    } catch (const EImportError& e) {
        const std::string message = e.what();
        EXPECT_EQ(message.find(dir + "/animation.cfg: no animation \"LEGS_DANCE\"; the file holds "
                                     "BOTH_DEATH1, BOTH_DEAD1,"),
                  0u)
            << message;
        EXPECT_NE(message.find("LEGS_WALK"), std::string::npos);
    }
}

TEST(QuakeImport, BrokenPlayersAreRefused) {
    struct Broken {
        const char* name;
        const char* config; // in place of the player's animation.cfg; null for no head
        const char* reason;
    };
    const std::vector<Broken> cases = {
        {"no head", nullptr, ""},
        {"a line short of numbers", "0 2 0\n", "a range line is not"},
        {"a count out of range", "0 -2147483648 0 10\n", "a range line is not"},
        {"a pace of years", "0 2 0 0.0001\n", "BOTH_DEATH1 would take more than 100000 frames"},
    };
    for (const Broken& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        WritePlayer(folder.Path().string());
        if (c.config)
            std::ofstream(folder.Path() / "animation.cfg") << c.config;
        else
            std::filesystem::remove(folder.Path() / "head.md3");
        try {
            Import({folder.Path().string()}, c.config ? "BOTH_DEATH1" : "");
            FAIL() << "no error";
        } catch (const EImportError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}

TEST(QuakeImport, PlayerImportTellsItWasAssembled) {
    TempFolder folder;
    WritePlayer(folder.Path().string());
    const std::string dir = folder.Path().string();
    const ProgramRun run =
        RunGms({"import", dir, "-o", dir + "/player.gms", "--animation", "LEGS_WALK"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find(dir + ": warning: a Quake III player: lower.md3, upper.md3 and head.md3 "
                                 "joined at tag_torso and tag_head\n"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find(dir + "/lower.md3: warning: textures left out"), std::string::npos);
}

} // namespace
