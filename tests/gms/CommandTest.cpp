// The program as a user and a file manager run it: exit codes, messages, and files made.

#include "GmsWriter.h"
#include "MeshFrame.h"
#include "ModelFiles.h"
#include "RunProgram.h"
#include "TempFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Width and height from a PNG's header; 0 x 0 when the file is no PNG.
std::pair<int, int> PngSize(const std::string& path) {
    // A PNG opens with an 8-byte signature, whose bytes 1 to 3 are "PNG", then the IHDR chunk's
    // length and name; width and height follow at bytes 16 and 20. A file that cannot be opened
    // yields no bytes and ends in the 0 x 0 case.
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    if (in.gcount() < 24 || std::string(reinterpret_cast<char*>(header) + 1, 3) != "PNG")
        return {0, 0};
    // PNG numbers have their highest byte first: 0, 0, 1, 44 is 256 + 44 = 300.
    const auto be = [&](int at) {
        return header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3];
    };
    return {be(16), be(20)};
}

std::string WriteTriangleGms(const TempFolder& folder, const std::string& name) {
    MeshFrame f;
    f.Vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    // Corners count from 0 in a MeshFrame, while the text of a GMS file counts them from 1.
    f.Faces = {{0, 1, 2}};
    ComputeNormals(f);
    const std::string path = (folder.Path() / name).string();
    const std::vector<GmsFrame> frames = {ViewOf(f)};
    WriteGmsFile(path, frames);
    return path;
}

TEST(Command, HelpVersionAndUsageErrors) {
    const ProgramRun help = RunGms({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(Contains(help.out, "(-x, z, y)")) << help.out;
    EXPECT_TRUE(Contains(help.out, "thumbnail"));
    const ProgramRun version = RunGms({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "gms 1.0\n");
    EXPECT_EQ(RunGms({"render", "--help"}).exitCode, 0);

    struct Case {
        std::vector<std::string> arguments;
    };
    const Case usageErrors[] = {
        {{}},
        {{"bogus"}},
        {{"bogus", "--help"}}, // the help of no command, not the program's
        {{"--help", "bogus"}},
        {{"render", "a.gms", "-o", "a"}}, // no extension: no format
        {{"render", "a.gms", "-o", "a.bmp"}},
        {{"export", "a.gms", "-o", "a"}},
        {{"export", "a.gms", "-o", "a.bmp"}},
        {{"import", "a.obj", "-o", "a"}},
        {{"render", "a.gms"}},                                     // no -o
        {{"render", "a.gms", "-o", "a.png", "--size", "0x5"}},     // no such size
        {{"render", "a.gms", "-o", "a.png", "--size", "16385x5"}}, // larger than GL's largest
        {{"render", "a.gms", "-o", "a.png", "--sheet", "4by4"}},   // no such sheet
        {{"render", "a.gms", "-o", "a.png", "--sheet", "2x2", "--frame", "1"}},
        {{"export", "a.gms", "-o", "a.obj", "--all", "--frame", "1"}},
        {{"import", "a.obj", "-o", "a.gms", "--fps", "0"}},
        {{"thumbnail", "a.gms", "a.png"}}, // no -s
        {{"thumbnail", "-s", "64", "a.gms"}},
    };
    for (const Case& c : usageErrors) {
        const ProgramRun run = RunGms(c.arguments);
        std::string line;
        for (const std::string& a : c.arguments)
            line += a + " ";
        EXPECT_EQ(run.exitCode, 2) << line;
        EXPECT_EQ(run.err.rfind("gms: ", 0), 0u) << line << run.err;
        EXPECT_TRUE(run.out.empty()) << line;
    }
}

// Every help fits a terminal of 80 columns; the axes are told once, in the main help; a
// checked value is shown by its type alone, a value named by us as it is named.
TEST(Command, EveryHelpFitsEightyColumnsAndTellsTheAxesOnce) {
    for (const std::string command :
         {"", "info", "check", "import", "export", "render", "thumbnail"}) {
        SCOPED_TRACE("gms " + command + " --help");
        const ProgramRun help =
            RunGms(command.empty() ? std::vector<std::string>{"--help"}
                                   : std::vector<std::string>{command, "--help"});
        EXPECT_EQ(help.exitCode, 0);
        std::istringstream lines(help.out);
        for (std::string line; std::getline(lines, line);)
            EXPECT_LE(line.size(), 80u) << line;
        EXPECT_EQ(Contains(help.out, "(-x, z, y)"), command.empty()) << help.out;
        EXPECT_FALSE(Contains(help.out, ":FLOAT")) << help.out;
    }
    EXPECT_TRUE(Contains(RunGms({"import", "--help"}).out, "  --time-limit FLOAT  "));
    EXPECT_TRUE(Contains(RunGms({"render", "--help"}).out, "  --frames A:B  "));
}

TEST(Command, FailuresNameTheFileAndExitOne) {
    TempFolder folder;
    const std::string missing = (folder.Path() / "missing.gms").string();
    const std::string png = (folder.Path() / "out.png").string();
    ProgramRun run = RunGms({"render", missing, "-o", png});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "gms: " + missing + ": File not found\n");
    EXPECT_FALSE(std::filesystem::exists(png));

    run = RunGms({"import", (folder.Path() / "missing.obj").string(), "-o",
                  (folder.Path() / "out.gms").string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Contains(run.err, "missing.obj: ")) << run.err;
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "out.gms"));

    const std::string gms = WriteTriangleGms(folder, "t.gms");
    // A picture that cannot be written fails, and what stood at the path stays.
    run = RunGms({"render", gms, "-o", "/dev/full"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "gms: Cannot write /dev/full: No space left on device\n");
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));

    // Output to standard output that cannot be written is a failure too, said on standard
    // error (here a file past its size limit: 60 bytes, which the message fits in).
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"info", gms}, {"--help"}, {"info", "--json", gms}}) {
        SCOPED_TRACE(command.front());
        ProgramLimits small;
        small.fileBytes = 60;
        run = RunGms(command, small);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "gms: cannot write the output: File too large\n");
    }

    // A format no exporter writes is a usage error, as it is for render.
    run = RunGms({"export", gms, "-o", (folder.Path() / "out.nothing").string()});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(Contains(run.err, "no exporter writes .nothing files; known: ")) << run.err;
}

TEST(Command, ImportThenRenderMakesAPicture) {
    TempFolder folder;
    const std::string md2 = (folder.Path() / "lift.md2").string();
    WriteMd2(md2, 3);
    const std::string gms = (folder.Path() / "lift.gms").string();
    const ProgramRun import = RunGms({"import", md2, "-o", gms});
    // The render below needs the imported file, so the test stops here if the import failed.
    ASSERT_EQ(import.exitCode, 0) << import.err;
    // A carriage return is what the bar uses to redraw its line; this run's error output is
    // captured, so none may appear.
    EXPECT_EQ(import.err.find('\r'), std::string::npos)
        << "a progress bar without a terminal: " << import.err;
    const std::string png = (folder.Path() / "sheet.png").string();
    const ProgramRun render =
        RunGms({"render", gms, "-o", png, "--sheet", "3x1", "--size", "300x100"});
    ASSERT_EQ(render.exitCode, 0) << render.err;
    // --size is the size of the whole sheet: three cells side by side still make 300 x 100, not
    // 900 x 100.
    EXPECT_EQ(PngSize(png), std::make_pair(300, 100));
}

// A picture of one frame of a model reads that frame alone; one it does not hold is told
// with those it does, and nothing is written.
TEST(Command, RenderOfAModelsFrameTakesThatFrame) {
    TempFolder folder;
    const std::string md2 = (folder.Path() / "lift.md2").string();
    WriteMd2(md2, 5);
    const std::string png = (folder.Path() / "frame.png").string();
    ProgramRun run = RunGms({"render", md2, "-o", png, "--frame", "4", "--size", "64x48"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(PngSize(png), std::make_pair(64, 48));
    std::filesystem::remove(png);
    run = RunGms({"render", md2, "-o", png, "--frame", "5"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Contains(run.err, "gms: " + md2 + ": no frame 5; the file holds frames 0 to 4\n"))
        << run.err;
    EXPECT_FALSE(std::filesystem::exists(png));
}

TEST(Command, ProgressBarOnlyOnATerminal) {
    TempFolder folder;
    const std::string model = (folder.Path() / "strip.gltf").string();
    WriteTwoBoneGltf(model);
    const std::string gms = (folder.Path() / "strip.gms").string();
    const ProgramRun run = RunGmsOnTerminal({"import", model, "-o", gms, "--fps", "30"});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    // The bar goes back to the start of the line and draws over itself; the check below wants its
    // count to reach the total.
    EXPECT_NE(run.out.find("\r["), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("] 30/30 frames"), std::string::npos) << run.out;
}

// What a file manager may hand the thumbnailer: each ends with a picture or a message and a
// non-zero exit, never a hang, a crash or a picture of a broken file.
TEST(Command, ThumbnailOfGoodAndBadFiles) {
    TempFolder folder;
    const std::string good = WriteTriangleGms(folder, "good.gms");
    const std::string png = (folder.Path() / "thumb.png").string();
    ProgramRun run = RunGms({"thumbnail", "-s", "96", good, png});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(PngSize(png), std::make_pair(96, 96));

    const std::string fifo = (folder.Path() / "pipe.gms").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string input, message;
    };
    // Blank lines past the start, which is looked at for NUL bytes (binary files), and then
    // a hole.
    const std::string claim =
        folder.Write("claim.gms", "New object\nnumverts numfaces\n2000000000 2000000000\n" +
                                      std::string(70000, '\n'));
    ASSERT_EQ(::truncate(claim.c_str(), 2LL << 30), 0);
    const Case bad[] = {
        {folder.Write("comma.gms", "New object\nnumverts numfaces\n1 0\nv\n1,5 0 0\n"),
         "Invalid numeric input"},
        // Arrays far beyond the thumbnailer's address space, in a file (a hole of NUL bytes)
        // long enough to fill them.
        {claim, "Out of memory"},
        {folder.Write("empty.gms", ""), "no mesh found"},
        {folder.Path().string(), "is a folder"},
        {fifo, "is not a regular file"},
        {(folder.Path() / "missing.gms").string(), "File not found"},
    };
    for (const Case& c : bad) {
        const std::string out = (folder.Path() / "bad.png").string();
        run = RunGms({"thumbnail", "-s", "64", c.input, out});
        EXPECT_EQ(run.exitCode, 1) << c.input;
        EXPECT_TRUE(Contains(run.err, c.message)) << c.input << ": " << run.err;
        EXPECT_FALSE(std::filesystem::exists(out)) << c.input;
    }
}

} // namespace
