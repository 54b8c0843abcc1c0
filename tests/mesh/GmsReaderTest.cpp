// The GMS reader's rules: markers, skipped lines, records, numbers, the end of the file.

#include "MeshFrame.h"
#include "MeshTestSupport.h"

#include "GmsWindows.h"

#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Element printing, where argument lookup finds it.
std::ostream& operator<<(std::ostream& out, const TVertex& v) {
    // Found through the argument's type: inside the unnamed namespace below, the operators
    // declared there hide this one from ordinary lookup.
    return out << '(' << v.x << ' ' << v.y << ' ' << v.z << ')';
}
std::ostream& operator<<(std::ostream& out, const TFace& f) {
    return out << '[' << f.a << ' ' << f.b << ' ' << f.c << ']';
}
namespace {

// The Extent of a frame without a positive coordinate. Elsewhere the expected Extent is 1 divided
// by the largest one, so a largest coordinate of 4 gives 0.25.
constexpr float kInf = std::numeric_limits<float>::infinity();

// A frame's arrays and its Extent, for comparing with what a file should give.
struct FrameValues {
    // The last two members of MeshFrame stay empty in every FrameValues, expected or loaded, so
    // they have no say in a comparison.
    FrameValues(std::vector<TVertex> vertices, std::vector<TFace> faces,
                std::vector<TVertex> faceNormals, std::vector<TVertex> vertexNormals, float extent)
        : Arrays{std::move(vertices),
                 std::move(faces),
                 std::move(faceNormals),
                 std::move(vertexNormals),
                 {},
                 {}},
          Extent(extent) {}
    MeshFrame Arrays;
    float Extent;
    // Extent is compared exactly, without a tolerance. An expected value therefore has to be
    // written as the same Single the load computes, such as 1 / 1.5f and not a rounded decimal.
    bool operator==(const FrameValues&) const = default;
};

// Copies what the frame points to, so the result stays usable after the mesh is gone; LoadValues
// depends on this.
FrameValues ValuesOf(const TGLMesh& frame) {
    // A frame keeps a negative count as the file gave it. Cast straight to size_t, -3 would become
    // a huge length, so it counts as 0 here, and the null array pointer plus 0 is still a valid
    // empty range.
    const auto count = [](std::int32_t n) { return n > 0 ? static_cast<std::size_t>(n) : 0; };
    // Vertices past those held read as 0.
    const auto vertices = [&](const TVertex* held) {
        // Only HeldVertices elements may be read through the pointer; VertexCount can be larger
        // when the file ends early.
        std::vector<TVertex> all(held, held + count(frame.HeldVertices));
        // Brings the copy to the length the file declared. With 3 declared and 2 held, the third
        // element is added as (0 0 0).
        all.resize(count(frame.VertexCount));
        return all;
    };
    // Both vertex arrays go by HeldVertices and VertexCount, both face arrays by FaceCount, which
    // no longer includes dropped faces.
    return {vertices(frame.Vertices),
            {frame.Faces, frame.Faces + count(frame.FaceCount)},
            {frame.FaceNormals, frame.FaceNormals + count(frame.FaceCount)},
            vertices(frame.VertexNormals),
            frame.Extent};
}

// Has to stand before the FrameValues operator: a vector of TVertex or TFace does not lead
// argument lookup into this unnamed namespace, so only an earlier declaration is found.
template <class T> std::ostream& operator<<(std::ostream& out, const std::vector<T>& items) {
    for (const T& item : items)
        out << item;
    return out;
}
std::ostream& operator<<(std::ostream& out, const FrameValues& v) {
    const MeshFrame& a = v.Arrays;
    return out << "vertices " << a.Vertices << " faces " << a.Faces << " face normals "
               << a.FaceNormals << " vertex normals " << a.VertexNormals << " extent " << v.Extent;
}

// Each call loads into a new mesh, so nothing carries over from one text to the next. Tests of a
// reload or of the raw counts use a TGLMultyMesh directly instead.
std::vector<FrameValues> LoadValues(std::string_view text) {
    TGLMultyMesh mesh;
    LoadText(mesh, text);
    std::vector<FrameValues> frames;
    for (int i = 0; i < mesh.FrameCount(); ++i)
        frames.push_back(ValuesOf(Frame(mesh, i)));
    return frames;
}

// What kTriangleBlock should load as. The face is zero-based, and the largest coordinate is 1,
// hence the Extent of 1.
const FrameValues kTriangle{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                            {{0, 1, 2}},
                            {{0, 0, 1}},
                            {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}},
                            1.0f};

// A block that was opened but brought no records still counts as a frame, which is why it differs
// from an empty list of frames.
const FrameValues kEmptyFrame{{}, {}, {}, {}, kInf};

// The raw counts are checked beside the values because ValuesOf turns a negative count into 0 and
// pads the vertices.
TEST(GmsReader, ReadsTheOneTriangleBlock) {
    TGLMultyMesh mesh;
    LoadText(mesh, kTriangleBlock);
    ASSERT_EQ(mesh.FrameCount(), 1);
    EXPECT_EQ(Frame(mesh, 0).VertexCount, 3);
    EXPECT_EQ(Frame(mesh, 0).FaceCount, 1);
    EXPECT_EQ(ValuesOf(Frame(mesh, 0)), kTriangle);
}

TEST(GmsReader, ReadsEveryBlockInFileOrder) {
    // After the counts comes one ignored line, then the vertex, then six: a pair after each of the
    // vertices, faces and face normals. Without faces the three pairs run together, and "5 5 5" is
    // the vertex normal.
    const std::string second = "New object\nnumverts numfaces\n1 0\n\n2 0 0\n\n\n\n\n\n\n5 5 5\n";
    const auto frames = LoadValues(std::string(kTriangleBlock) + "end mesh\n" + second);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0], kTriangle);
    // The Extent is 1 / 2 from the vertex alone; had the normal's 5 counted, it would be 0.2.
    EXPECT_EQ(frames[1], (FrameValues{{{2, 0, 0}}, {}, {}, {{5, 5, 5}}, 0.5f}));
}

// The name also becomes the last part of the test's name, so it must be unique in the table and
// made of letters and digits.
struct RuleCase {
    const char* name;
    std::string text;
    std::vector<FrameValues> frames;
};

// A case prints by its name in the test log.
void PrintTo(const RuleCase& rule, std::ostream* out) {
    *out << rule.name;
}

class GmsReaderRules : public ::testing::TestWithParam<RuleCase> {};

// Compares the whole list, so a frame too many or too few fails as well as a wrong value.
TEST_P(GmsReaderRules, LoadsTheExpectedFrames) {
    EXPECT_EQ(LoadValues(GetParam().text), GetParam().frames);
}

const FrameValues kOneVertex{{{2, 0, 0}}, {}, {}, {{0, 0, 1}}, 0.5f};
// Rows that need the block without its marker take substr(11), which cuts the ten characters of
// "New object" and the line feed.
const std::string kOneVertexBlock = GmsBlock("1 0", "2 0 0\n", "", "", "0 0 1\n");

// GmsBlock takes the counts, vertices, faces, face normals and vertex normals in that order. In
// the row with faces outside the vertices, 3 vertices allow the numbers 1 to 3: "1 2 4", "0 1 2"
// and "-1 1 1" go, and so do the normals of 9, 8 and 7 at the same positions, leaving each kept
// face its own normal. The extreme row includes -2147483648, from which 1 cannot be subtracted in
// 32 bits. In the truncated vertex row the lone "4" is kept as x, and it sets the Extent to 1 / 4.
INSTANTIATE_TEST_SUITE_P(
    , GmsReaderRules,
    ::testing::Values(
        RuleCase{"NoBlockNoFrames", "just\ntext\nnumverts numfaces\n3 1\n", {}},
        RuleCase{"EmptyFile", "", {}},
        RuleCase{"MarkerWithTrailingSpaceOpensNoBlock",
                 "New object \n" + kOneVertexBlock.substr(11),
                 {}},
        RuleCase{"MarkerInOtherCaseOpensNoBlock", "new object\n" + kOneVertexBlock.substr(11), {}},
        RuleCase{"MarkerWithLeadingBlankOpensNoBlock",
                 "\tNew object\n" + kOneVertexBlock.substr(11),
                 {}},
        RuleCase{"LinesBeforeAndBetweenBlocksAreIgnored",
                 "header\nnumverts numfaces\n9 9\n" + kOneVertexBlock + "trailer\n1 2 3\n" +
                     kOneVertexBlock,
                 {kOneVertex, kOneVertex}},
        RuleCase{"BlockWithoutCountsMarkerIsEmpty", "New object\nname\n1 2 3\n", {kEmptyFrame}},
        RuleCase{"MarkerAsLastLineWithoutLineEnd", "New object", {kEmptyFrame}},
        RuleCase{
            "CountsMarkerAsLastLineWithoutLineEnd", "New object\nnumverts numfaces", {kEmptyFrame}},
        RuleCase{"SecondMarkerBeforeCountsOpensNoBlock",
                 "New object\nfirst\nNew object\nsecond\n" + kOneVertexBlock.substr(11),
                 {kOneVertex}},
        RuleCase{"TrailingWordAfterRecordIsSkipped",
                 GmsBlock("1 0 rest of line", "1.5 -2 0.25 word\n", "", "", "0 0 1 more\n"),
                 {{{{1.5f, -2, 0.25f}}, {}, {}, {{0, 0, 1}}, 1 / 1.5f}}},
        RuleCase{"RecordSpreadOverLines",
                 GmsBlock("1\n\n0", "1.5 -2\n0.25 rest\n", "", "", "0\n0\n1\n"),
                 {{{{1.5f, -2, 0.25f}}, {}, {}, {{0, 0, 1}}, 1 / 1.5f}}},
        RuleCase{"EmptyLinesBeforeAndBetweenRecordsAreSkipped",
                 GmsBlock("2 0", "\n\n1 1 1\n\n \t\n2 2 2\n", "", "", "\n0 0 1\n\n0 0 2\n"),
                 {{{{1, 1, 1}, {2, 2, 2}}, {}, {}, {{0, 0, 1}, {0, 0, 2}}, 0.5f}}},
        RuleCase{"FacesAreStoredZeroBased",
                 GmsBlock("3 2", "0 0 1\n0 1 0\n1 0 0\n", "1 2 3\n3 1 2\n", "0 0 1\n0 0 -1\n",
                          "1 0 0\n0 1 0\n0 0 1\n"),
                 {{{{0, 0, 1}, {0, 1, 0}, {1, 0, 0}},
                   {{0, 1, 2}, {2, 0, 1}},
                   {{0, 0, 1}, {0, 0, -1}},
                   {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                   1.0f}}},
        RuleCase{"ExtentTakesCoordinatesWithTheirSign",
                 GmsBlock("2 0", "-100 4 -7\n2 -1e9 3\n", "", "", ""),
                 {{{{-100, 4, -7}, {2, -1e9f, 3}}, {}, {}, {{0, 0, 0}, {0, 0, 0}}, 0.25f}}},
        RuleCase{"ExtentIsInfiniteWithoutPositiveCoordinate",
                 GmsBlock("2 0", "-1 -2 -3\n0 -0 0\n", "", "", ""),
                 {{{{-1, -2, -3}, {0, 0, 0}}, {}, {}, {{0, 0, 0}, {0, 0, 0}}, kInf}}},
        RuleCase{"IntegersInHexadecimal",
                 GmsBlock("$1 0X0", "2 0 0\n", "", "", "0 0 1\n"),
                 {kOneVertex}},
        RuleCase{"CrLfLineEnds", WithCrLf(kTriangleBlock), {kTriangle}},
        RuleCase{"LoneCrIsDroppedFromLineText",
                 "New\r object\r\r\nnumverts\r numfaces\n1 0\n\n2 0 0\n\n\n\n\n\n\n0 0 1\n",
                 {kOneVertex}},
        RuleCase{"LastCtrlZIsNotPartOfTheFile", std::string(kTriangleBlock) + "\x1a", {kTriangle}},
        RuleCase{"LastCtrlZAfterAMarker", "New object\x1a", {kEmptyFrame}},
        RuleCase{"CtrlZBeforeTheEndStaysInItsLine",
                 "New object\x1a\n" + kOneVertexBlock + "\x1a",
                 {kOneVertex}},
        RuleCase{"ExtraRecordsAreReadAsTheFollowingLines",
                 // The 2 lines after the single vertex are the pair to ignore, so the
                 // record "3 3 3" stands where the vertex normals begin.
                 GmsBlock("1 0", "2 0 0\n", "", "", "9 9 9\n3 3 3\n"),
                 {{{{2, 0, 0}}, {}, {}, {{9, 9, 9}}, 0.5f}}},
        RuleCase{"TruncatedInsideTheVertices",
                 "New object\nnumverts numfaces\n3 1\n\n1 2 3\n4",
                 {{{{1, 2, 3}, {4, 0, 0}, {0, 0, 0}},
                   {},
                   {},
                   {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
                   0.25f}}},
        RuleCase{"TruncatedInsideAFaceDropsIt",
                 "New object\nnumverts numfaces\n3 2\n\n1 0 0\n0 1 0\n0 0 1\n\n\n3 2 1\n1 2",
                 {{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                   {{2, 1, 0}},
                   {{0, 0, 0}},
                   {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
                   1.0f}}},
        RuleCase{"FacesOutsideTheVerticesAreDroppedWithTheirNormals",
                 GmsBlock("3 5", "1 0 0\n0 1 0\n0 0 1\n", "1 2 4\n1 2 3\n0 1 2\n3 2 1\n-1 1 1\n",
                          "9 9 9\n1 1 1\n8 8 8\n2 2 2\n7 7 7\n", "0 0 1\n0 0 2\n0 0 3\n"),
                 {{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                   {{0, 1, 2}, {2, 1, 0}},
                   {{1, 1, 1}, {2, 2, 2}},
                   {{0, 0, 1}, {0, 0, 2}, {0, 0, 3}},
                   1.0f}}},
        RuleCase{"ExtremeFaceNumbersAreDropped",
                 GmsBlock("1 3", "1 1 1\n", "1 1 1\n2147483647 1 1\n-2147483648 1 1\n",
                          "1 0 0\n0 1 0\n0 0 1\n", "0 0 1\n"),
                 {{{{1, 1, 1}}, {{0, 0, 0}}, {{1, 0, 0}}, {{0, 0, 1}}, 1.0f}}},
        RuleCase{"NegativeCountsGiveEmptyArrays",
                 GmsBlock("-3 -1", "", "", "", ""),
                 {{{}, {}, {}, {}, kInf}}}),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

// The table's row for negative counts cannot show this, since ValuesOf reads them as 0. Here the
// frame itself is read: the counts stay negative and the arrays are null.
TEST(GmsReader, NegativeCountsAreKept) {
    TGLMultyMesh mesh;
    LoadText(mesh, GmsBlock("-3 -1", "", "", "", ""));
    EXPECT_EQ(Frame(mesh, 0).VertexCount, -3);
    EXPECT_EQ(Frame(mesh, 0).FaceCount, -1);
    EXPECT_EQ(Frame(mesh, 0).Vertices, nullptr);
    EXPECT_EQ(Frame(mesh, 0).Faces, nullptr);
}

TEST(GmsReader, DroppedFacesLowerTheFaceCountOnly) {
    TGLMultyMesh mesh;
    // Only "1 2 3" is dropped, as there is no vertex 3 among 2, so the face count goes from 3 to
    // 2. The file ends right after the faces, and the block still loads without its normals.
    LoadText(mesh, "New object\nnumverts numfaces\n2 3\n\n1 0 0\n0 1 0\n\n\n1 2 2\n1 2 3\n2 1 1\n");
    EXPECT_EQ(Frame(mesh, 0).VertexCount, 2);
    EXPECT_EQ(Frame(mesh, 0).FaceCount, 2);
}

// The first load leaves CurrentFrame at 4, an index the second load's two frames do not have.
// Drawing after the reload must start again from a frame that exists.
TEST(GmsReader, ReloadingAFileThatNowHoldsFewerFrames) {
    TempFolder folder;
    std::string five;
    for (int i = 0; i < 5; ++i)
        five += kOneVertexBlock;
    const std::string path = folder.Write("dance.gms", five);
    TGLMultyMesh mesh;
    mesh.LoadFromFile(path);
    mesh.Animate = true;
    // Each draw steps one frame on, so four draws go from frame 0 to 4, the last of the five.
    for (int i = 0; i < 4; ++i)
        mesh.Draw();
    ASSERT_EQ(mesh.CurrentFrame, 4);

    // Writes to the same path, so the second load differs from the first in the file's content
    // only.
    folder.Write("dance.gms", kOneVertexBlock + std::string(kTriangleBlock));
    mesh.LoadFromFile(path);
    ASSERT_EQ(mesh.FrameCount(), 2);
    EXPECT_EQ(ValuesOf(Frame(mesh, 0)), kOneVertex);
    EXPECT_EQ(ValuesOf(Frame(mesh, 1)), kTriangle);
    mesh.Draw();
    EXPECT_EQ(mesh.CurrentFrame, 1); // drew frame 0, stepped to 1
}

// Lines and numbers that straddle the reader's chunks read as if they did not.
TEST(GmsReader, LongLinesAndNumbersAcrossChunks) {
    const std::string longLine(700 * 1000, 'x');
    // Put before a number, after its fraction or in front of an exponent's digits, zeros lengthen
    // the token without changing its value.
    const std::string zeros(600 * 1000, '0');
    // The counts read as 1 and 0, the vertex as 2.5, 0 and 1e1, the normal as -0.5, 0 and 0. The
    // long lines stand before the marker, between the two markers and after the counts, all places
    // where text is skipped.
    const std::string text = longLine + "\nNew object\n" + longLine + "\nnumverts numfaces\n" +
                             zeros + "1 0 " + longLine + "\n\n" + zeros + "2.5" + zeros + " " +
                             "0 1e" + zeros + "1\n\n\n\n\n\n\n-" + zeros + "0.5 0 0\n";
    const auto frames = LoadValues(text);
    ASSERT_EQ(frames.size(), 1u);
    // The exponent of zeros and a 1 gives 10, the largest coordinate, so the Extent is 0.1.
    EXPECT_EQ(frames[0], (FrameValues{{{2.5f, 0, 10}}, {}, {}, {{-0.5f, 0, 0}}, 0.1f}));
}

// A number of 64 MiB digits rounds as its exact value does: the midpoint between 1 and the
// next Single goes to the even 1, and a last digit 1 after 64 MiB of zeros tips it up.
TEST(GmsReader, ANumberOf64MiBDigitsRoundsExactly) {
    // The digits are exactly 1 + 2^-24, halfway between 1 and the next Single, 1 + 2^-23. The
    // zeros that follow leave that value as it is.
    const std::string midpoint = "1.000000059604644775390625" + std::string(64 << 20, '0');
    // The second vertex differs from the first only by a 1 after all the zeros. A scan that forgot
    // digits past some length would round both to 1.
    const std::string text =
        "New object\nnumverts numfaces\n2 0\n\n" + midpoint + " 0 0\n" + midpoint + "1 0 0\n";
    const auto frames = LoadValues(text);
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_EQ(frames[0].Arrays.Vertices.size(), 2u);
    EXPECT_EQ(frames[0].Arrays.Vertices[0].x, 1.0f);
    EXPECT_EQ(frames[0].Arrays.Vertices[1].x, std::nextafter(1.0f, 2.0f));
}

// Wherever one chunk of a large file ends and the next begins (inside a number, between
// the CR and LF of a line end, just before a last Ctrl-Z), the file reads as one piece.
TEST(GmsReader, AChunkMayEndAnywhere) {
    // The vertex is spread over two lines, and the block is followed by a marker that ends in
    // Ctrl-Z, so chunk ends also fall inside a record, a CR LF pair and a marker.
    const std::string block = WithCrLf(GmsBlock("1 1", "1.5 -2\n0.25 rest\n", "1 1 1\n", "0 0 1\n",
                                                "-0.125e+2 7 1e-3\n")) +
                              "New object\x1a";
    // The face "1 1 1" becomes zero-based, and -0.125e+2 is -12.5. The Extent comes from the 1.5
    // of the vertex.
    const FrameValues expected{
        {{1.5f, -2, 0.25f}}, {{0, 0, 0}}, {{0, 0, 1}}, {{-12.5f, 7, 1e-3f}}, 1 / 1.5f};
    const std::vector<FrameValues> frames{expected, kEmptyFrame};
    // The block is first read on its own, so a failure in the loop comes from where the chunk ends
    // and not from the text.
    ASSERT_EQ(LoadValues(block), frames);
    // A first line long enough to put the end of the first chunk at each byte of the block.
    for (std::size_t before = GmsWindowSource::kChunkBytes - block.size();
         before <= GmsWindowSource::kChunkBytes; ++before) {
        SCOPED_TRACE(before);
        // The line feed is one of the `before` bytes, hence one x fewer.
        const std::string text = std::string(before - 1, 'x') + "\n" + block;
        EXPECT_EQ(LoadValues(text), frames);
    }
}

// A pipe, when asked for, is read as it comes: here a named pipe that gets the text a byte
// at a time. The test holds a reading end of its own, so the writer is there before the
// load opens the pipe (a pipe without a writer reads as empty).
TEST(GmsReader, ReadsANamedPipeFedAByteAtATime) {
    TempFolder folder;
    const std::string path = (folder.Path() / "pipe.gms").string();
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    // Has to come before the writing end is opened. O_NONBLOCK lets this open return without a
    // writer, whereas the blocking open for writing waits until a reader exists and would hang
    // here.
    const int keepOpen = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    // A failed load closes the pipe early; the writer then just stops.
    const auto oldHandler = std::signal(SIGPIPE, SIG_IGN);
    // Closing fd after the last byte is what gives the load its end of file. The closing Ctrl-Z
    // tests that a pipe, whose length is not known ahead, also leaves it out.
    std::jthread writer([fd] {
        const std::string text = std::string(kTriangleBlock) + "\x1a";
        for (std::size_t i = 0; i < text.size() && ::write(fd, &text[i], 1) == 1; ++i)
            ;
        ::close(fd);
    });
    TGLMultyMesh mesh;
    mesh.LoadFromFile(path, GmsLoadOptions{.AllowPipes = true});
    // The writer must be done before the old SIGPIPE handler comes back, as its writes count on
    // the signal being ignored.
    writer.join();
    std::signal(SIGPIPE, oldHandler);
    ::close(keepOpen);
    ASSERT_EQ(mesh.FrameCount(), 1);
    EXPECT_EQ(ValuesOf(Frame(mesh, 0)), kTriangle);
}

} // namespace
