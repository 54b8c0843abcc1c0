// `gms render` of a model with the import's choices (--animation, --up, --front): it draws
// what `gms import` with the same choices writes, drawn from that GMS file.

#include "ModelFiles.h"
#include "Pictures.h"
#include "RunProgram.h"
#include "TempFolder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace {

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Rendered {
    TempFolder folder;
    std::string path(const std::string& name) const { return (folder.Path() / name).string(); }

    // `gms render MODEL -o OUT` in the viewer's colours, which a GMS file is drawn in, with
    // `choices`; the output's bytes, empty when it failed.
    std::string Render(const std::string& model, const std::string& out,
                       const std::vector<std::string>& choices) const {
        std::vector<std::string> arguments{"render", model,   "-o",     path(out),
                                           "--size", "64x48", "--plain"};
        arguments.insert(arguments.end(), choices.begin(), choices.end());
        const ProgramRun run = RunGms(arguments);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return Bytes(path(out));
    }

    // The same output of the GMS file `gms import` writes of the model with `choices`.
    std::string RenderImport(const std::string& model, const std::string& out,
                             const std::vector<std::string>& choices) const {
        std::vector<std::string> arguments{"import", model, "-o", path("imported.gms")};
        arguments.insert(arguments.end(), choices.begin(), choices.end());
        const ProgramRun run = RunGms(arguments);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return Render(path("imported.gms"), out, {});
    }

    // What `render --frame` of a frame past the end says of the frames the model holds.
    std::string FramesHeld(const std::string& model, const std::vector<std::string>& choices) {
        std::vector<std::string> arguments{"render",         model,     "-o",
                                           path("none.png"), "--frame", "999"};
        arguments.insert(arguments.end(), choices.begin(), choices.end());
        const std::string err = RunGms(arguments).err;
        const std::size_t at = err.find("the file holds frames");
        return at == std::string::npos ? err : err.substr(at);
    }
};

// The small player's TORSO_ATTACK, number 7 in `gms info`, lasts 0.1 s: 6 frames at 60 a
// second, where its default idle lasts 0.2 s, 12 frames.
TEST(RenderChoices, AnAnimationByNameOrIndexIsTheOneImportMakes) {
    Rendered r;
    const std::string player = r.path("player");
    std::filesystem::create_directory(player);
    WritePlayer(player);
    EXPECT_EQ(r.FramesHeld(player, {}), "the file holds frames 0 to 11\n");
    const std::string imported = r.RenderImport(player, "imported.apng", {"--animation", "7"});
    ASSERT_FALSE(imported.empty());
    const std::string idle = r.Render(player, "idle.png", {"--frame", "3"});
    std::string byName;
    for (const char* animation : {"TORSO_ATTACK", "7"}) {
        SCOPED_TRACE(animation);
        const std::vector<std::string> chosen{"--animation", animation};
        EXPECT_EQ(r.FramesHeld(player, chosen), "the file holds frames 0 to 5\n");
        EXPECT_TRUE(r.Render(player, "video.apng", chosen) == imported);
        std::vector<std::string> frame = chosen;
        frame.insert(frame.end(), {"--frame", "3"});
        const std::string picture = r.Render(player, "frame.png", frame);
        EXPECT_TRUE(picture != idle);
        if (byName.empty()) byName = picture;
        EXPECT_TRUE(picture == byName);
    }
}

// A box 4 long on the file's X, 2 on its Y and 1 on its Z, drawn as the viewer looks at a
// figure, from its front: how wide and high it shows tells which of its axes stand up and
// which face us.
TEST(RenderChoices, UpAndFrontTurnThePictureAsTheyTurnTheImport) {
    Rendered r;
    const std::string box = r.path("box.obj");
    WriteObj(
        box,
        {{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {0, 2, 0}, {0, 0, 1}, {4, 0, 1}, {4, 2, 1}, {0, 2, 1}},
        {{0, 2, 1},
         {0, 3, 2},
         {4, 5, 6},
         {4, 6, 7},
         {0, 1, 5},
         {0, 5, 4},
         {1, 2, 6},
         {1, 6, 5},
         {2, 3, 7},
         {2, 7, 6},
         {3, 0, 4},
         {3, 4, 7}});
    struct Case {
        std::vector<std::string> choices;
        bool tall; // higher than wide on the picture
    };
    const Case cases[] = {
        {{}, false},                              // Y up, facing +Z: 4 wide, 2 high
        {{"--front", "+x"}, true},                // Y up, facing +X: 1 wide, 2 high
        {{"--up", "+x"}, true},                   // X up, facing +Z: 2 wide, 4 high
        {{"--up", "+z", "--front", "-y"}, false}, // Z up, facing -Y: 4 wide, 1 high
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& choice : c.choices)
            line += choice + " ";
        SCOPED_TRACE(line);
        const std::string picture = r.Render(box, "box.png", c.choices);
        EXPECT_TRUE(picture == r.RenderImport(box, "imported.png", c.choices));
        const Image image = ReadPng(r.path("box.png"));
        ASSERT_GT(image.width, 0);
        int left = image.width, right = -1, top = image.height, bottom = -1;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                if (!IsPink(image.rgba.data() +
                            (static_cast<std::size_t>(y) * image.width + x) * 4)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        ASSERT_GE(right, left) << "nothing drawn";
        EXPECT_EQ(bottom - top > right - left, c.tall)
            << right - left + 1 << " wide, " << bottom - top + 1 << " high";
    }
}

// An animation the model does not hold is the model's error, naming it and those it holds,
// in a picture and a video alike; an axis that is none is a usage error.
TEST(RenderChoices, WhatTheModelCannotGiveIsTold) {
    Rendered r;
    const std::string strip = r.path("strip.gltf");
    WriteTwoBoneGltf(strip);
    for (const char* out : {"a.png", "a.mp4"}) {
        const ProgramRun run = RunGms({"render", strip, "-o", r.path(out), "--animation", "dance"});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(Contains(run.err, strip + ": no animation \"dance\"; the file holds"))
            << run.err;
        EXPECT_TRUE(Contains(run.err, "bend")) << run.err;
        EXPECT_FALSE(std::filesystem::exists(r.path(out)));
    }
    const ProgramRun run = RunGms({"render", strip, "-o", r.path("a.png"), "--up", "up"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(Contains(run.err, "--up")) << run.err;
    EXPECT_TRUE(Contains(run.err, "+x, -x, +y, -y, +z or -z")) << run.err;
}

} // namespace
