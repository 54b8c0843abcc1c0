// `gms check` on a table of broken files: each finding at its place, as LINE:COLUMN.

#include "GmsFixtures.h"
#include "RunProgram.h"
#include "TempFolder.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// The corners wind counter-clockwise seen from +z, so 0 0 1 is the matching normal, and some
// coordinates lie above 0, so the auto-scale factor stays finite. A case built on these values and
// changed in one part gives just the finding that part causes.
const std::string kVertices = "0 0 0\n1 0 0\n0 1 0\n";
const std::string kUp3 = "0 0 1\n0 0 1\n0 0 1\n";
// The parts after the counts are the vertices, the faces, the face normals and the vertex normals.
// This block gives no finding, even under --strict, so a case can join it to a broken block and
// shift lines and frame numbers without adding output.
const std::string kGood = GmsBlock("3 1", kVertices, "1 2 3\n", "0 0 1\n", kUp3);

// "LINE:COLUMN" of the first byte of `part` in `text` (its `nth` occurrence from 0).
std::string PlaceOf(const std::string& text, const std::string& part, int nth = 0) {
    std::size_t at = text.find(part);
    for (int i = 0; i < nth; ++i)
        at = text.find(part, at + 1);
    EXPECT_NE(at, std::string::npos) << part;
    const auto line =
        1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n');
    // At offset 0, at - 1 would wrap to the largest size_t, and rfind would then return the last
    // newline of the text instead of none.
    const std::size_t lineStart = at == 0 ? std::string::npos : text.rfind('\n', at - 1);
    // lineStart is the offset of the newline itself, so the byte after it is column 1: for "1 0 0"
    // in kVertices, 6 - 5. The first line has no newline to subtract, hence at + 1.
    const std::size_t column = lineStart == std::string::npos ? at + 1 : at - lineStart;
    return std::to_string(line) + ":" + std::to_string(column);
}

// One file and the single finding that `gms check` must give for it.
struct Case {
    const char* name;
    std::string text;
    std::string expected; // the finding's text after "FILE:"; PLACE stands for the place
    std::string placeOf;  // the text the place points at
    // Counts from 0. The truncated block needs 1, because "numverts" already occurs in the kGood
    // block before it.
    int nth = 0;
};

std::vector<Case> Cases() {
    // A decimal comma makes 1,5 no number. The cases place this block after kGood, so the reported
    // line has to count on from the block before.
    const std::string commaLine =
        GmsBlock("3 1", "0 0 0\n1 0 0\n0 1,5 0\n", "1 2 3\n", "0 0 1\n", kUp3);
    // Three vertices allow corners 1 to 3, so the 9 drops the second face while the first one
    // stays.
    const std::string dropped =
        GmsBlock("3 2", kVertices, "1 2 3\n3 2 9\n", "0 0 1\n0 0 1\n", kUp3);
    // The counts call for three vertex normals and one is given, so the file has to end here: with
    // another block behind it, the reader would find more lines to take.
    const std::string truncated = GmsBlock("3 1", kVertices, "1 2 3\n", "0 0 1\n", "0 0 1\n");
    // Numbers longer than the reader's window (1 MiB).
    const std::string sevens(2 << 20, '7');
    // A valid number, far too small for a float and so read as 0. It gives no finding itself; it
    // tests that a place further on is still right after so long a token.
    const std::string longZero = "0." + std::string(2 << 20, '0') + "1";
    // Frames count from 0 in the messages, but vertices, faces and normals from 1. A finding about
    // a record points at the start of its line, not at the number at fault: "0 1e39" is searched
    // for with its leading 0, as the 1e39 is the second coordinate. 1e39 is above the largest
    // float, about 3.4e38, and so becomes infinite. The long bad number is quoted by its first 64
    // characters only.
    return {
        {"long bad number",
         kGood + GmsBlock("3 1", "0 0 0\n1 0 0\n0 " + sevens + "x 0\n", "1 2 3\n", "0 0 1\n", kUp3),
         "PLACE: Invalid numeric input: \"" + sevens.substr(0, 64) + "...\"", sevens},
        {"not finite past a long number",
         GmsBlock("3 1", longZero + " 0 0\n1 0 0\n0 1e39 0\n", "1 2 3\n", "0 0 1\n", kUp3),
         "PLACE: warning: frame 0: 1 coordinates that are not finite numbers, the first vertex 3",
         "0 1e39"},
        {"first bad number", kGood + commaLine, "PLACE: Invalid numeric input: \"1,5\"", "1,5"},
        {"bad number past CRLF", WithCrLf(kGood + commaLine),
         "PLACE: Invalid numeric input: \"1,5\"", "1,5"},
        {"dropped face", dropped,
         "PLACE: warning: frame 0: 1 face dropped, a corner outside 1 to 3, the first \"3 2 9\"",
         "3 2 9"},
        {"truncated block", kGood + truncated,
         "PLACE: warning: frame 1: the file ends inside the block, whose counts promise 3 vertices "
         "and 1 face; what is missing reads as 0",
         "numverts", 1},
        {"not finite", GmsBlock("3 1", "0 0 0\n1e39 0 0\n0 1 0\n", "1 2 3\n", "0 0 1\n", kUp3),
         "PLACE: warning: frame 0: 1 coordinates that are not finite numbers, the first vertex 2",
         "1e39"},
        {"infinite extent", GmsBlock("3 1", "0 0 0\n-1 0 0\n0 -1 0\n", "1 2 3\n", "0 0 1\n", kUp3),
         "PLACE: warning: frame 0: no vertex coordinate is above 0, so the auto-scale factor "
         "(Extent) is infinite and the frame does not show",
         "New object"},
        {"degenerate", GmsBlock("3 2", kVertices, "1 2 3\n1 1 2\n", "0 0 1\n0 0 1\n", kUp3),
         "PLACE: warning: frame 0: 1 degenerate triangles (no area), the first face 2", "1 1 2"},
        {"against the winding", GmsBlock("3 1", kVertices, "1 2 3\n", "0 0 -1\n", kUp3),
         "PLACE: warning: frame 0: 1 face normals that point against the winding of their "
         "triangles, the first face normal 1",
         "0 0 -1"},
        {"runs into the next block",
         "New object\nnumverts numfaces\n1 0\nv\n1 1 1\nNew object\nx\nx\nx\nx\nx\n0 0 1\n" + kGood,
         "PLACE: warning: frame 0: the block reads on past a later \"New object\" line, which "
         "opens no block of its own",
         "New object"},
        {"not unit", GmsBlock("3 1", kVertices, "1 2 3\n", "0 0 1\n", "0 0 1\n0 0 3\n0 0 1\n"),
         "PLACE: warning: frame 0: 1 vertex normals far from unit length, the first vertex normal "
         "2",
         "0 0 3"},
    };
}

// The whole error output is compared, so a second finding in a case fails it as surely as a wrong
// place.
TEST(Check, FindingsStandAtTheirPlaces) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string path = folder.Write("case.gms", c.text);
        const ProgramRun run = RunGms({"check", path});
        // The expected text itself tells the two kinds apart: without "warning" it is an error,
        // which has the "gms: " prefix and exit code 1. A warning starts with the path and leaves
        // the exit code at 0.
        const bool error = c.expected.find("warning") == std::string::npos;
        std::string expected = (error ? "gms: " : "") + c.expected; // a failure, as every one is
        // The path is known only once the file is written, so the table holds a marker of five
        // letters that is replaced here by path, line and column.
        expected.replace(expected.find("PLACE"), 5, path + ":" + PlaceOf(c.text, c.placeOf, c.nth));
        EXPECT_EQ(run.err, expected + "\n");
        EXPECT_EQ(run.exitCode, error ? 1 : 0);
    }
}

// Warnings of several frames, with faces dropped before the ones warned of: each at its
// place, the faces and face normals numbered as the file has them.
TEST(Check, WarningsOfSeveralFramesStandAtTheirPlaces) {
    // In frames 0 and 2 the second face is dropped for its corner 9 or 7, and the third is the one
    // warned of. A count of the kept faces alone would call it 2 instead of 3. The good block
    // between them is frame 1 and stays silent.
    const std::string text = GmsBlock("3 4", kVertices, "1 2 3\n3 2 9\n1 2 3\n1 2 3\n",
                                      "0 0 1\n0 0 1\n0 0 -1\n0 0 1\n", "0 0 1\n0 0 2\n0 0 1\n") +
                             kGood +
                             GmsBlock("3 3", "0 0 0\n1 0 0\n0 1e39 0\n", "1 2 3\n2 3 7\n1 1 2\n",
                                      "0 0 1\n0 0 1\n0 0 1\n", kUp3);
    TempFolder folder;
    const std::string path = folder.Write("frames.gms", text);
    // The order is part of the test, as the messages are joined and compared as one text. It is
    // not purely the order of the file: in frame 2 the dropped face comes before the vertex, whose
    // line stands earlier.
    const std::pair<std::string, std::string> warnings[] = {
        {"3 2 9", "frame 0: 1 face dropped, a corner outside 1 to 3, the first \"3 2 9\""},
        {"0 0 -1", "frame 0: 1 face normals that point against the winding of their triangles, "
                   "the first face normal 3"},
        {"0 0 2", "frame 0: 1 vertex normals far from unit length, the first vertex normal 2"},
        {"2 3 7", "frame 2: 1 face dropped, a corner outside 1 to 3, the first \"2 3 7\""},
        {"0 1e39 0", "frame 2: 1 coordinates that are not finite numbers, the first vertex 3"},
        {"1 1 2", "frame 2: 1 degenerate triangles (no area), the first face 3"},
    };
    std::string expected;
    for (const auto& [at, message] : warnings)
        expected += path + ":" + PlaceOf(text, at) + ": warning: " + message + "\n";
    EXPECT_EQ(RunGms({"check", path}).err, expected);
}

// A last Ctrl-Z is not part of the file: the findings are those of the file without it.
TEST(Check, LastCtrlZChangesNoPlace) {
    TempFolder folder;
    // The block promises two faces but ends after one, with no normals, so the end of the file is
    // where the extra byte could change a finding.
    const std::string truncated =
        kGood + "New object\nnumverts numfaces\n3 2\nv\n0 0 0\n1 0 0\n0 1 0\n\n\n1 2 3\n";
    const std::string with = folder.Write("a.gms", truncated + "\x1a");
    const std::string without = folder.Write("b.gms", truncated);
    const ProgramRun a = RunGms({"check", with}), b = RunGms({"check", without});
    // Without this, two runs that both report nothing would compare equal and the test would prove
    // nothing.
    EXPECT_FALSE(b.err.empty());
    std::string expected = b.err;
    // Both files are in one folder, so their messages differ just in the file name. Each pass
    // removes one "b.gms", which ends the loop.
    for (std::size_t at = expected.find("b.gms"); at != std::string::npos;
         at = expected.find("b.gms"))
        expected.replace(at, 5, "a.gms");
    EXPECT_EQ(a.err, expected);
}

TEST(Check, ExitCodes) {
    TempFolder folder;
    const std::string good = folder.Write("good.gms", kGood + kGood);
    ProgramRun run = RunGms({"check", "--strict", good});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    // The repeated corner makes a triangle without area, which is a warning and no error, so
    // --strict alone decides the exit code.
    const std::string warned =
        folder.Write("warned.gms", GmsBlock("3 1", kVertices, "1 1 2\n", "0 0 1\n", kUp3));
    EXPECT_EQ(RunGms({"check", warned}).exitCode, 0);
    EXPECT_EQ(RunGms({"check", "--strict", warned}).exitCode, 1);
    // The good file comes first and adds no output, and its success does not hide the failure of
    // the second.
    run = RunGms({"check", good, (folder.Path() / "missing.gms").string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "gms: " + (folder.Path() / "missing.gms").string() + ": File not found\n");
}

// Files with no mesh in them, files that are no text at all, counts below 0 (which the
// viewer reads as a block of no records), and what is no file to read: every command that
// reads GMS files fails on them with the same message, the file's place where it has one.
TEST(Check, EveryCommandFailsAlikeOnWhatIsNoGoodGmsFile) {
    struct NotGms {
        const char* name;
        std::string bytes;
        std::string expected; // after "PATH"
    };
    // The length is given because a plain literal would end at its first NUL. Those NULs would
    // also make the file "not GMS text", so the expected message shows that the format is
    // recognised first.
    const std::string glb = std::string("glTF\x02\0\0\0", 8) + std::string(12, '\0') + "JSON{}";
    const std::vector<NotGms> cases = {
        {"text without a block", "just some\nnotes\n", ":3:1: no mesh found"},
        {"no line end at the end", "notes", ":1:6: no mesh found"},
        {"empty", "", ": no mesh found"},
        {"blank lines", std::string(1000, '\n'), ":1001:1: no mesh found"},
        {"NUL byte", std::string("a text\nwith a\0 NUL\nNew object\n", 27),
         ":2:7: not GMS text: a NUL byte"},
        {"glTF binary", glb, ":1:1: not GMS text: a glTF binary model; gms import reads it"},
        {"Quake III model", std::string("IDP3\x0f\0\0\0", 8),
         ":1:1: not GMS text: a Quake III model (MD3); gms import reads it"},
        {"negative counts", "New object\nnumverts numfaces\n-3 -1\n",
         ":3:1: a negative vertex count: \"-3\""},
        {"negative face count", kGood + "New object\nnumverts numfaces\n3  -1 faces\n",
         ":" + std::to_string(1 + std::count(kGood.begin(), kGood.end(), '\n') + 2) +
             ":4: a negative face count: \"-1\""},
    };
    for (const NotGms& c : cases) {
        TempFolder folder;
        const std::string path = folder.Write("case.gms", c.bytes);
        const std::string out = (folder.Path() / "out").string();
        for (const std::vector<std::string>& command :
             std::vector<std::vector<std::string>>{{"check", path},
                                                   {"info", path},
                                                   {"render", path, "-o", out + ".png"},
                                                   {"render", path, "-o", out + ".mp4"},
                                                   {"export", path, "-o", out + ".obj"},
                                                   {"thumbnail", "-s", "32", path, out + ".png"}}) {
            // The last argument tells the two render commands apart, which differ only in the
            // output's extension.
            SCOPED_TRACE(std::string(c.name) + ", " + command[0] + " " + command.back());
            const ProgramRun run = RunGms(command);
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_EQ(run.err, "gms: " + path + c.expected + "\n");
            EXPECT_EQ(run.out.find("frames"), std::string::npos) << run.out;
        }
        // After all the commands the folder must still hold the input alone, so a failed command
        // may leave neither an output nor a partial file behind.
        EXPECT_EQ(std::vector<std::string>{"case.gms"}, [&] {
            std::vector<std::string> names;
            for (const auto& e : std::filesystem::directory_iterator(folder.Path()))
                names.push_back(e.path().filename().string());
            return names;
        }());
    }
}

// A folder, a device and a FIFO are no file to read, with one message from every command
// (check read a FIFO to its end and then waited on it again, for ever).
TEST(Check, EveryCommandRefusesWhatIsNoRegularFileAlike) {
    TempFolder folder;
    const std::string fifo = (folder.Path() / "pipe.gms").string();
    // The mode lets the owner read and write, so a refusal cannot come from permissions. Nothing
    // opens the FIFO for writing, so a command that opened it in the usual blocking way would
    // hang.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string models = (folder.Path() / "models").string();
    std::filesystem::create_directory(models);
    const std::string out = (folder.Path() / "out").string();
    // /dev/zero has no end, so it must be refused before it is read. The last two differ in what
    // is missing: the file in a folder that exists, or the folder itself, each with its own
    // message.
    const struct {
        std::string input, says;
    } cases[] = {
        {fifo, ": is not a regular file"},
        {"/dev/null", ": is not a regular file"},
        {"/dev/zero", ": is not a regular file"},
        {(folder.Path() / "missing.gms").string(), ": File not found"},
        {(folder.Path() / "missing" / "a.gms").string(), ": Invalid filename"},
    };
    for (const auto& c : cases)
        for (const std::vector<std::string>& command : std::vector<std::vector<std::string>>{
                 {"check", c.input},
                 {"info", c.input},
                 {"render", c.input, "-o", out + ".png"},
                 {"export", c.input, "-o", out + ".obj"},
                 {"import", c.input, "-o", out + ".gms"},
                 {"thumbnail", "-s", "32", c.input, out + ".png"}}) {
            SCOPED_TRACE(command[0] + " " + c.input);
            const ProgramRun run = RunGms(command);
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_EQ(run.err, "gms: " + c.input + c.says + "\n");
        }
    // A folder where one file is taken.
    for (const std::vector<std::string>& command :
         std::vector<std::vector<std::string>>{{"export", models, "-o", out + ".obj"},
                                               {"thumbnail", "-s", "32", models, out + ".png"}}) {
        // These two commands take one file, so a folder gets a message of its own, unlike the
        // devices and the FIFO above.
        SCOPED_TRACE(command[0]);
        const ProgramRun run = RunGms(command);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "gms: " + models + ": is a folder\n");
    }
}

} // namespace
