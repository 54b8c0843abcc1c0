// Many files in one command: folders (-r below), outputs named by a pattern, a line per
// failure, the files' order kept, and a summary.

#include "ModelFiles.h"
#include "RunProgram.h"
#include "TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

const std::string kTriangle = "New object\nnumverts numfaces\n3 1\nv\n0 0 0\n2 0 0\n0 1 0\nx\nx\n"
                              "1 2 3\nx\nx\n0 0 1\nx\nx\n0 0 1\n0 0 1\n0 0 1\n";
const std::string kBroken = "New object\nnumverts numfaces\n1 0\nv\n1 2 x3\n";

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A tree of models: two at the top, one below, a broken GMS file and a text file no
// command takes.
struct ModelTree {
    TempFolder folder;
    std::string top = (folder.Path() / "models").string();
    ModelTree() {
        folder.Write("models/dance.gms", kTriangle);
        folder.Write("models/sub/broken.gms", kBroken);
        folder.Write("models/notes.txt", "not a model");
        WriteMd2(top + "/lift.md2", 3);
        WriteObj(top + "/sub/tri.obj", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    }
};

TEST(Batch, FoldersBelowGiveAnOutputEachAndALinePerFailure) {
    ModelTree tree;
    const std::string pattern = (tree.folder.Path() / "thumbs/{dir}/{stem}.png").string();
    const ProgramRun run = RunGms({"thumbnail", "-s", "32", "-r", tree.top, "-o", pattern});
    EXPECT_EQ(run.exitCode, 1);
    const fs::path thumbs = tree.folder.Path() / "thumbs" / fs::path(tree.top).relative_path();
    for (const char* made : {"lift.png", "dance.png", "sub/tri.png"})
        EXPECT_TRUE(fs::exists(thumbs / made)) << made;
    EXPECT_FALSE(fs::exists(thumbs / "sub/broken.png"));
    EXPECT_EQ(run.err, "gms: " + tree.top +
                           "/sub/broken.gms:5:5: Invalid numeric input: \"x3\"\n"
                           "gms: 4 files: 3 done, 1 failed\n");
}

// Without -r a folder gives its own files alone; each command takes the kinds it reads.
TEST(Batch, EachCommandTakesItsKindOfFiles) {
    ModelTree tree;
    const std::string out = tree.folder.Path().string();
    ProgramRun run = RunGms({"import", tree.top, "-o", out + "/gms/{stem}.gms"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "gms: 1 files: 1 done, 0 failed\n"); // the MD2; warnings left out
    EXPECT_TRUE(fs::exists(out + "/gms/lift.gms"));

    run = RunGms({"render", tree.top, "-o", out + "/png/{name}.png", "--size", "40x30"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(fs::exists(out + "/png/lift.md2.png"));
    EXPECT_TRUE(fs::exists(out + "/png/dance.gms.png"));

    run = RunGms({"check", "-r", tree.top});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Contains(run.err, "gms: 2 files: 1 done, 1 failed\n")) << run.err;
}

// Several files checked at once say what each says alone, in the order given.
TEST(Batch, ManyFilesKeepTheirOrder) {
    TempFolder folder;
    std::vector<std::string> files;
    std::string alone;
    for (int i = 0; i < 12; ++i) {
        files.push_back(
            folder.Write("f" + std::to_string(i) + ".gms", i % 3 ? kTriangle : kBroken));
        alone += RunGms({"check", files.back()}).err;
    }
    std::vector<std::string> arguments{"check"};
    arguments.insert(arguments.end(), files.begin(), files.end());
    const ProgramRun together = RunGms(arguments);
    EXPECT_EQ(together.exitCode, 1);
    EXPECT_EQ(together.err, alone);

    arguments[0] = "info";
    arguments.insert(arguments.begin() + 1, "--json");
    const ProgramRun info = RunGms(arguments);
    std::size_t at = 0;
    for (const std::string& file : files) {
        const std::size_t found = info.out.find("\"file\":\"" + file + "\"", at);
        ASSERT_NE(found, std::string::npos) << file << " in order in\n" << info.out;
        at = found;
    }
}

TEST(Batch, MistakesAreRefusedBeforeAnythingIsWritten) {
    ModelTree tree;
    tree.folder.Write("models/sub/lift.gms", kTriangle); // the stem of models/lift.md2
    const std::string out = (tree.folder.Path() / "out").string();
    ProgramRun run = RunGms({"thumbnail", "-s", "32", "-r", tree.top, "-o", out + "/{stem}.png"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Contains(run.err, "would both be written to " + out +
                                      "/lift.png; name the outputs by more of the input, "
                                      "{name} or {dir}"))
        << run.err;
    EXPECT_FALSE(fs::exists(out));

    const std::vector<std::vector<std::string>> usage = {
        {"render", tree.top, "-o", out + "/{size}.png"},    // no such name
        {"render", "-r", tree.top, "-o", out + "/one.png"}, // -r without a pattern
        {"render", tree.top + "/lift.md2", tree.top + "/dance.gms", "-o", out + "/one.png"},
        {"thumbnail", "-s", "32", tree.top + "/lift.md2"}, // no output at all
    };
    for (const auto& arguments : usage) {
        run = RunGms(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments[1] << " " << run.err;
    }
    EXPECT_FALSE(fs::exists(out));
}

TEST(Batch, ProgressBarOnATerminal) {
    ModelTree tree;
    const ProgramRun run = RunGmsOnTerminal(
        {"check", tree.top + "/dance.gms", tree.top + "/dance.gms", "-r", tree.top});
    EXPECT_TRUE(Contains(run.out, "] 4/4 files")) << run.out;
}

} // namespace
