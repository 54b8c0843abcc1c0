// What a load reports of the places it passed: every block begun with its offsets and
// counts, the faces it dropped, and the number that failed. Each case is read in one pass
// and split among threads; both must report the same.

#include "GmsLoadReport.h"
#include "Errors.h"
#include "GmsParser.h"
#include "GmsRecordFinder.h"
#include "MeshTestSupport.h"

#include <gtest/gtest.h>

namespace {

struct Loaded {
    GmsLoadReport report;
    std::string failure; // the message, or "" when the load succeeded
    int frames = 0;
};

// The report is filled through a pointer while the load runs, so it can be examined after a throw
// too. The frame count is taken after the catch for the same reason: it shows how many frames a
// failed load kept.
Loaded LoadWithReport(const std::string& text, int threads) {
    TempFolder folder;
    const std::string path = folder.Write("report.gms", text);
    Loaded loaded;
    TGLMultyMesh mesh;
    try {
        mesh.LoadFromFile(path, GmsLoadOptions{.Report = &loaded.report, .Threads = threads});
    } catch (const EProgramError& e) {
        loaded.failure = e.what();
    }
    loaded.frames = mesh.FrameCount();
    return loaded;
}

// A part that is not found fails the test but does not stop it; the cast then yields -1, which the
// reports also use for "no offset". The expectation here keeps such a match from passing
// unnoticed.
std::int64_t At(const std::string& text, const std::string& part, std::size_t from = 0) {
    const std::size_t at = text.find(part, from);
    EXPECT_NE(at, std::string::npos) << part;
    return static_cast<std::int64_t>(at);
}

// The parameter is the number of threads handed to the load; the expected values in the tests do
// not depend on it.
class GmsLoadReportTest : public ::testing::TestWithParam<int> {
protected:
    Loaded load(const std::string& text) { return LoadWithReport(text, GetParam()); }
};

TEST_P(GmsLoadReportTest, EveryBlockWithItsOffsetsAndCounts) {
    const std::string first = std::string(kTriangleBlock);
    const std::string text = "header\n" + first + "between\n" + first;
    const Loaded loaded = load(text);
    ASSERT_EQ(loaded.failure, "");
    ASSERT_EQ(loaded.report.Blocks.size(), 2u);
    // The first marker stands at 7, after "header\n", so a search from 8 finds the second one. The
    // line "between\n" belongs to neither block: the first ends right after its own text.
    const std::int64_t second = At(text, "New object", 8);
    const GmsBlockReport& a = loaded.report.Blocks[0];
    EXPECT_EQ(a.Start, 7);
    EXPECT_EQ(a.CountsLine, At(text, "numverts"));
    EXPECT_EQ(a.End, 7 + static_cast<std::int64_t>(first.size()));
    EXPECT_EQ(a.VertexCount, 3);
    EXPECT_EQ(a.FaceCount, 1);
    EXPECT_FALSE(a.Truncated || a.RanIntoNextBlock);
    const GmsBlockReport& b = loaded.report.Blocks[1];
    EXPECT_EQ(b.Start, second);
    EXPECT_EQ(b.CountsLine, At(text, "numverts", static_cast<std::size_t>(second)));
    EXPECT_EQ(b.End, static_cast<std::int64_t>(text.size()));
    EXPECT_TRUE(loaded.report.DroppedFaces.empty());
    EXPECT_EQ(loaded.report.FailureOffset, -1);
}

TEST_P(GmsLoadReportTest, DroppedFacesAndAFileThatEndsInsideTheFaces) {
    // The second block claims five faces over three vertices. Face 1 names corner 9, face 3 is cut
    // off after two numbers, and face 4 is not there at all; faces 0 and 2 are kept. Frames and
    // faces are counted from 0, corners in the file from 1.
    const std::string text = std::string(kTriangleBlock) +
                             "New object\nnumverts numfaces\n3 5\n\n1 0 0\n0 1 0\n0 0 1\n\n\n"
                             "1 2 3\n 1 9 3\n3 2 1\n1 2";
    const Loaded loaded = load(text);
    ASSERT_EQ(loaded.failure, "");
    ASSERT_EQ(loaded.report.Blocks.size(), 2u);
    EXPECT_FALSE(loaded.report.Blocks[0].Truncated);
    EXPECT_TRUE(loaded.report.Blocks[1].Truncated);
    EXPECT_EQ(loaded.report.Blocks[1].End, static_cast<std::int64_t>(text.size()));
    ASSERT_EQ(loaded.report.DroppedFaces.size(), 3u);
    const auto& dropped = loaded.report.DroppedFaces;
    EXPECT_EQ(dropped[0].Frame, 1);
    EXPECT_EQ(dropped[0].Face, 1);
    // The offset is that of the first digit, past the space that opens the line.
    EXPECT_EQ(dropped[0].Offset, At(text, "1 9 3"));
    EXPECT_EQ(dropped[0].Count, 1);
    EXPECT_EQ(dropped[1].Face, 3); // "1 2" and a 0 for the corner the file did not give
    EXPECT_EQ(dropped[1].Offset, static_cast<std::int64_t>(text.size() - 3));
    EXPECT_EQ(dropped[2].Face, 4); // the face the file ended before
    EXPECT_EQ(dropped[2].Offset, -1);
    EXPECT_EQ(dropped[2].Count, 1);
}

TEST_P(GmsLoadReportTest, ClaimedFacesPastTheEndAreOneEntry) {
    // The file ends right after a claim of two billion faces. They are reported as one run, with
    // its first face and its length, so the report does not grow with a number the file merely
    // states.
    const Loaded loaded = load("New object\nnumverts numfaces\n0 2000000000\n");
    ASSERT_EQ(loaded.failure, "");
    ASSERT_EQ(loaded.report.DroppedFaces.size(), 1u);
    EXPECT_EQ(loaded.report.DroppedFaces[0].Face, 0);
    EXPECT_EQ(loaded.report.DroppedFaces[0].Offset, -1);
    EXPECT_EQ(loaded.report.DroppedFaces[0].Count, 2000000000);
    EXPECT_EQ(loaded.report.Blocks[0].FaceCount, 2000000000);
}

TEST_P(GmsLoadReportTest, ABlockThatRunsIntoTheNext) {
    // With no records the seven ignored lines take the next block's first lines.
    const std::string empty = "New object\nnumverts numfaces\n0 0\n";
    // The seven lines are one before the vertices and two before each of the other three sections.
    // Here they swallow the second marker and the six "x" lines, so that marker opens no block:
    // three markers give two frames, and the first block ends where the third marker stands.
    const std::string text = empty + "New object\nx\nx\nx\nx\nx\nx\n" + std::string(kTriangleBlock);
    const Loaded loaded = load(text);
    ASSERT_EQ(loaded.failure, "");
    ASSERT_EQ(loaded.frames, 2);
    ASSERT_EQ(loaded.report.Blocks.size(), 2u);
    EXPECT_TRUE(loaded.report.Blocks[0].RanIntoNextBlock);
    EXPECT_EQ(loaded.report.Blocks[0].End, At(text, "New object\ntriangle"));
    EXPECT_FALSE(loaded.report.Blocks[1].RanIntoNextBlock);
}

TEST_P(GmsLoadReportTest, AMarkerMetWhileLookingForTheCounts) {
    // The second marker is passed over in the search for the counts line and starts no block of
    // its own, so there is one block, flagged as having run into the next. The file stops right
    // after the counts, which makes it truncated as well.
    const std::string text = "New object\nname\nNew object\nnumverts numfaces\n0 0\n";
    const Loaded loaded = load(text);
    ASSERT_EQ(loaded.report.Blocks.size(), 1u);
    EXPECT_TRUE(loaded.report.Blocks[0].RanIntoNextBlock);
    EXPECT_EQ(loaded.report.Blocks[0].CountsLine, At(text, "numverts"));
    EXPECT_TRUE(loaded.report.Blocks[0].Truncated);
}

TEST_P(GmsLoadReportTest, ABlockWithoutCounts) {
    const Loaded loaded = load("New object\nname\n");
    ASSERT_EQ(loaded.report.Blocks.size(), 1u);
    EXPECT_EQ(loaded.report.Blocks[0].CountsLine, -1);
    EXPECT_TRUE(loaded.report.Blocks[0].Truncated);
    // 11 bytes for the marker line and 5 for "name\n": the block reaches to the end of the file.
    EXPECT_EQ(loaded.report.Blocks[0].End, 16);
}

TEST_P(GmsLoadReportTest, TheNumberThatFailed) {
    // The bad number lies in the middle of three blocks. The block before it is kept as a frame,
    // the one it is in is still reported, and the sound block after it appears in neither, even
    // when the work is split among threads.
    const std::string bad = "New object\nnumverts numfaces\n1 1\n\n0 1,5 2 rest\n";
    const std::string text = std::string(kTriangleBlock) + bad + std::string(kTriangleBlock);
    const Loaded loaded = load(text);
    EXPECT_EQ(loaded.failure, "Invalid numeric input");
    EXPECT_EQ(loaded.frames, 1);
    ASSERT_EQ(loaded.report.Blocks.size(), 2u);
    EXPECT_EQ(loaded.report.FailureOffset, At(text, "1,5"));
    EXPECT_EQ(loaded.report.FailureText, "1,5");
    // The search starts one byte past the second block's marker, so it finds the third. A failed
    // block thus ends at the next marker and not at the number that failed.
    EXPECT_EQ(loaded.report.Blocks[1].End, At(text, "New object", kTriangleBlock.size() + 1));
    EXPECT_EQ(loaded.report.Blocks[1].VertexCount, 1);
}

TEST_P(GmsLoadReportTest, ACountThatFailed) {
    const Loaded loaded = load("New object\nnumverts numfaces\n3 $80000000\n");
    EXPECT_EQ(loaded.failure, "Invalid numeric input");
    ASSERT_EQ(loaded.report.Blocks.size(), 1u);
    EXPECT_EQ(loaded.report.FailureOffset, 31);
    EXPECT_EQ(loaded.report.FailureText, "$80000000");
}

// A long number that failed is quoted by its first 64 bytes, no character cut in two,
// whether the reader held it whole or took it in pieces (past 1 MiB).
TEST_P(GmsLoadReportTest, TheFirstBytesOfALongNumberThatFailed) {
    // The two-byte character would fill bytes 64 and 65, so a cut at 64 would split it; the quote
    // stops at 63 bytes instead.
    const std::string cutCharacter = std::string(63, '1') + "\xc3\xa9" + std::string(100, 'x');
    const std::string pieces = std::string(3 << 20, '7') + "x";
    // A token of exactly 64 bytes is quoted whole; from 65 bytes on the quote is cut and "..." is
    // added.
    const std::pair<std::string, std::string> cases[] = {
        {std::string(63, '1') + "x", std::string(63, '1') + "x"},
        {std::string(64, '1') + "x", std::string(64, '1') + "..."},
        {cutCharacter, std::string(63, '1') + "..."},
        {pieces, std::string(64, '7') + "..."},
    };
    for (const auto& [token, text] : cases) {
        const std::string block = "New object\nnumverts numfaces\n1 0\n\n0 " + token + " 2\n";
        const Loaded loaded = load(std::string(kTriangleBlock) + block);
        EXPECT_EQ(loaded.failure, "Invalid numeric input");
        EXPECT_EQ(loaded.report.FailureOffset,
                  static_cast<std::int64_t>(kTriangleBlock.size() + 36));
        EXPECT_EQ(loaded.report.FailureText, text);
        EXPECT_EQ(loaded.frames, 1);
    }
}

TEST_P(GmsLoadReportTest, AReusedReportHoldsOnlyTheLastLoad) {
    TempFolder folder;
    GmsLoadReport report;
    TGLMultyMesh mesh;
    // The failing load comes first, so that the report holds a block, an offset and a text which
    // the second load has to clear.
    EXPECT_THROW(
        mesh.LoadFromFile(folder.Write("bad.gms", "New object\nnumverts numfaces\nx\n"), &report),
        EInOutError);
    mesh.LoadFromFile(folder.Write("good.gms", kTriangleBlock), &report);
    EXPECT_EQ(report.Blocks.size(), 1u);
    EXPECT_EQ(report.FailureOffset, -1);
    EXPECT_EQ(report.FailureText, "");
}

// Where each section's records begin and how many the file gives, for the tools that point
// at records; a record the file ends inside counts, the ones after the end do not.
TEST_P(GmsLoadReportTest, SectionStartsAndTheRecordsTheFileGives) {
    // The empty line among the vertices is skipped and not read as a record, so all four are
    // found. Four vertices call for four vertex normals, but the file ends inside the second: two
    // count as read, and the face normals have no start and none read.
    const std::string text =
        "New object\nnumverts numfaces\n 4 2\nv\n1 0 0\n\n0 1 0\n0 0 1\n1 1 1\n"
        "f\nf\n1 2 3\n2 3 4\nn\nn\n0 0 1\n0 0";
    const Loaded loaded = load(text);
    ASSERT_EQ(loaded.failure, "");
    ASSERT_EQ(loaded.report.Blocks.size(), 1u);
    const GmsBlockReport& block = loaded.report.Blocks[0];
    EXPECT_EQ(block.CountsOffset, At(text, "4 2"));
    const std::int64_t starts[4] = {At(text, "1 0 0"), At(text, "1 2 3"), At(text, "0 0 1\n0 0"),
                                    -1};
    const std::int64_t read[4] = {4, 2, 2, 0};
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(block.SectionStart[s], starts[s]) << "section " << s;
        EXPECT_EQ(block.RecordsRead[s], read[s]) << "section " << s;
    }
}

// The tools find a record's place by walking the records from its section's start as the
// parser reads them: past long rests of lines, long numbers and records over lines.
TEST_P(GmsLoadReportTest, RecordsAreFoundWhereTheyBegin) {
    // Record 0 is followed by a long rest that is ignored. Record 1 is a number of 300001 digits
    // with "5 6" from the next line, record 2 is 7, 8 and 9 over two lines after a blank one, and
    // record 3 is the last line.
    const std::string text = "New object\nnumverts numfaces\n4 0\n\n1 2 3 " +
                             std::string(300000, 'r') + "\n" + "1" + std::string(300000, '0') +
                             "\n5 6\n \n7\n8 9\n10 11 12\n";
    const Loaded loaded = load(text);
    ASSERT_EQ(loaded.failure, "");
    ASSERT_EQ(loaded.report.Blocks.size(), 1u);
    const std::int64_t section = loaded.report.Blocks[0].SectionStart[kGmsVertices];
    EXPECT_EQ(section, At(text, "1 2 3"));
    TempFolder folder;
    // In any order: one behind the last walks its section again.
    GmsRecordFinder records(folder.Write("records.gms", text));
    std::vector<std::int64_t> found;
    // Two of the queries have no answer and give -1: a section that has no start, and record 4
    // where the section holds records 0 to 3.
    for (const GmsRecordQuery& record : {GmsRecordQuery{section, 3},
                                         {section, 0},
                                         {section, 2},
                                         {-1, 0},
                                         {section, 1},
                                         {section, 4}})
        found.push_back(records.Find(record));
    const std::vector<std::int64_t> expected{At(text, "10 11"), section, At(text, "7\n"), -1,
                                             At(text, "10000"), -1};
    EXPECT_EQ(found, expected);
}

// The names become OnePass and Threads4. GoogleTest needs each to be unique and made of letters,
// digits and underscores, so a further thread count fits in without a change to the naming.
INSTANTIATE_TEST_SUITE_P(, GmsLoadReportTest, ::testing::Values(1, 4),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 1 ? std::string("OnePass")
                                                    : "Threads" + std::to_string(info.param);
                         });

} // namespace
