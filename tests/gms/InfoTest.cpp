// `gms info` as text and as JSON, on GMS files and on models.

#include "ModelFiles.h"
#include "RunProgram.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

namespace {

// Two frames of different sizes; the second drops one face of two.
const std::string kTwoFrames =
    "New object\nnumverts numfaces\n3 1\nv\n0 0 0\n2 0 0\n0 1 0\nx\nx\n1 2 3\nx\nx\n0 0 1\nx\nx\n"
    "0 0 1\n0 0 1\n0 0 1\n"
    "New object\nnumverts numfaces\n4 2\nv\n0 0 -1\n4 0 0\n0 1 0\n0 0 3\nx\nx\n1 2 3\n1 2 5\nx\nx\n"
    "0 0 1\n0 0 1\nx\nx\n0 0 1\n0 0 1\n0 0 1\n0 0 1\n";

// The first frame lies inside the second's box, so the whole box is the second's. The face 1 2 5
// names a fifth vertex in a frame of four, so it is the one dropped and both frames count one
// face.
TEST(Info, GmsFileAsTextAndJson) {
    TempFolder folder;
    const std::string path = folder.Write("two.gms", kTwoFrames);
    ProgramRun run = RunGms({"info", path});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Taken from the text itself, so a change to the fixture needs no new number here.
    const std::string size = std::to_string(kTwoFrames.size());
    // Each line is matched with its indent and line end, so a longer value cannot pass for a
    // shorter one. The extents 0.5 and 0.25 are one over 2 and one over 4, the largest coordinate
    // of each frame.
    for (const std::string& line : std::vector<std::string>{
             "  frames      2\n", "  vertices    3 to 4 (the frames differ)\n", "  faces       1\n",
             "  extent      0.25 to 0.5\n", "  box         (0, 0, -1) to (4, 1, 3)\n",
             "  dropped     1 faces\n", "  size        " + size + " bytes\n"})
        EXPECT_NE(run.out.find(line), std::string::npos) << line << "in\n" << run.out;

    run = RunGms({"info", "--json", path});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const std::string& part : std::vector<std::string>{
             "\"frames\":2", "\"vertices\":{\"min\":3,\"max\":4}",
             "\"faces\":{\"min\":1,\"max\":1}", "\"box\":{\"min\":[0, 0, -1],\"max\":[4, 1, 3]}",
             "\"dropped\":1", "\"size\":" + size})
        EXPECT_NE(run.out.find(part), std::string::npos) << part << " in\n" << run.out;
    // The JSON is an array even for a single path.
    EXPECT_EQ(run.out.front(), '[');
}

// Counts are whole numbers in both forms, however round (a float's shortest form of 100000
// is 1e+05). The file claims 100,000 vertices and holds three.
TEST(Info, RoundCountsPrintInWholeDigits) {
    TempFolder folder;
    // The data ends inside the vertex list and the run must still succeed, so the count printed is
    // the one the frame's header gives.
    const std::string path = folder.Write(
        "short.gms", "New object\nnumverts numfaces\n100000 0\nv\n0 0 0\n2 0 0\n0 1 0\n");
    ProgramRun run = RunGms({"info", path});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("  vertices    100000\n"), std::string::npos) << run.out;
    run = RunGms({"info", "--json", path});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("\"vertices\":{\"min\":100000,\"max\":100000}"), std::string::npos)
        << run.out;
}

// The frames' boxes are shared out over threads; where none can be had, as the reader does,
// this one does their share.
TEST(Info, AnswersWhereNoThreadCanBeHad) {
    TempFolder folder;
    const std::string path = folder.Write("two.gms", kTwoFrames);
    // The far corner (4, 1, 3) comes from the second frame, so a share left undone would show in
    // the box.
    const ProgramRun run = RunGmsWithoutThreads({"info", path});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("  box         (0, 0, -1) to (4, 1, 3)\n"), std::string::npos)
        << run.out;
}

// The clip's keys stand at 0 and 1, hence 1 s, and the vertex count is the strip's own four.
TEST(Info, ModelListsItsAnimations) {
    TempFolder folder;
    const std::string path = (folder.Path() / "strip.gltf").string();
    WriteTwoBoneGltf(path);
    const ProgramRun run = RunGms({"info", path});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("  animations  0 \"bend\", 1 s\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("  vertices    4\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("  axes        assimp's convention (Y up, facing +Z)\n"),
              std::string::npos)
        << run.out;
}

// Animations are numbered in the order of animation.cfg: six BOTH, seven TORSO, then LEGS_WALKCR
// as 13 and LEGS_WALK as 14. Two keyframes at 10 a second and four at 20 both last 0.2 s. Rows
// after the first carry no label, only its width in spaces.
TEST(Info, PlayerFolderListsItsAnimations) {
    TempFolder folder;
    WritePlayer(folder.Path().string());
    const ProgramRun run = RunGms({"info", folder.Path().string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("  format      a Quake III player"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("  animations  0 \"BOTH_DEATH1\", 0.2 s\n"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("              14 \"LEGS_WALK\", 0.2 s\n"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("  axes        the Quake family's convention (Z up, facing +X)\n"),
              std::string::npos)
        << run.out;
}

// The bad number starts at the fifth column of the fifth line, hence 5:5. One failing file sets
// the exit code but must not cost the good one its entry.
TEST(Info, FailingFileGivesItsPlaceAndExitOne) {
    TempFolder folder;
    const std::string good = folder.Write("good.gms", kTwoFrames);
    const std::string bad =
        folder.Write("bad.gms", "New object\nnumverts numfaces\n1 0\nv\n1 2 x3\n");
    const ProgramRun run = RunGms({"info", "--json", good, bad});
    EXPECT_EQ(run.exitCode, 1);
    // Compared whole, so nothing else may reach the error stream.
    EXPECT_EQ(run.err, "gms: " + bad + ":5:5: Invalid numeric input: \"x3\"\n");
    // The same message stands in the JSON, with its quotes escaped.
    EXPECT_NE(run.out.find("\"error\":\"" + bad + ":5:5: Invalid numeric input: \\\"x3\\\"\""),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("\"frames\":2"), std::string::npos);
}

} // namespace
