// What the commands write is whole or not there: a symlink at the output is replaced, not
// written through; a command that fails or is ended leaves what stood there, and no
// temporary file beside it.

#include "GmsWriter.h"
#include "MeshFrame.h"
#include "ModelFiles.h"
#include "RunProgram.h"
#include "TempFolder.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool HasTemporary(const fs::path& folder) {
    for (const std::string& name : Entries(folder))
        if (name.find("-tmp-") != std::string::npos) return true;
    return false;
}

std::string WriteSquareGms(const fs::path& folder) {
    MeshFrame f;
    f.Vertices = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    f.Faces = {{0, 1, 2}, {0, 2, 3}};
    ComputeNormals(f);
    const std::string path = (folder / "square.gms").string();
    const std::vector<GmsFrame> frames = {ViewOf(f)};
    WriteGmsFile(path, frames);
    return path;
}

// A grid of 100 x 100 vertices, whose 3MF model part takes some 100 KB.
std::string WriteGridGms(const fs::path& folder) {
    MeshFrame f;
    constexpr int kSide = 100;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            f.Vertices.push_back({x * 0.37f, y * 0.71f, (x * y % 7) * 0.13f});
    for (int y = 0; y + 1 < kSide; ++y)
        for (int x = 0; x + 1 < kSide; ++x) {
            const int at = y * kSide + x;
            f.Faces.push_back({at, at + 1, at + kSide});
            f.Faces.push_back({at + 1, at + kSide + 1, at + kSide});
        }
    ComputeNormals(f);
    const std::string path = (folder / "grid.gms").string();
    WriteGmsFile(path, std::vector<GmsFrame>{ViewOf(f)});
    return path;
}

TEST(Outputs, ASymlinkAtTheOutputIsReplacedByEveryCommand) {
    TempFolder folder;
    const fs::path out = folder.Path() / "out";
    fs::create_directory(out);
    const std::string gms = WriteSquareGms(folder.Path());
    const std::string obj = (folder.Path() / "square.obj").string();
    WriteObj(obj, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    struct Case {
        std::string output;
        std::vector<std::string> arguments; // OUT stands for the output
    };
    const Case cases[] = {
        {"a.gms", {"import", obj, "-o", "OUT"}},
        {"a.png", {"render", gms, "-o", "OUT", "--size", "64x48"}},
        {"b.png", {"render", gms, "-o", "OUT", "--sheet", "2x1", "--size", "64x48"}},
        {"c.png", {"thumbnail", "-s", "32", gms, "OUT"}},
        {"a.obj", {"export", gms, "-o", "OUT"}},
        {"a.stl", {"export", gms, "-o", "OUT"}},
        {"a.3mf", {"export", gms, "-o", "OUT"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front() + " " + c.output);
        const std::string victim = (folder.Path() / ("victim-" + c.output)).string();
        std::ofstream(victim) << "not yours";
        const fs::path link = out / c.output;
        fs::create_symlink(victim, link);
        std::vector<std::string> arguments = c.arguments;
        std::replace(arguments.begin(), arguments.end(), std::string("OUT"), link.string());
        const ProgramRun run = RunGms(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_FALSE(fs::is_symlink(link));
        EXPECT_GT(fs::file_size(link), 0u);
        EXPECT_EQ(ReadFile(victim), "not yours");
    }
    EXPECT_FALSE(HasTemporary(out));
}

// A model that does not import, and exports whose writes fail past a file size limit
// (the 3MF exporter writes its archive by name, past the writes the others make).
TEST(Outputs, AFailedCommandLeavesTheOutputAsItWas) {
    TempFolder folder;
    const std::string broken = folder.Write("broken.obj", "f 1 2 3\n");
    const std::string gms = WriteSquareGms(folder.Path());
    const std::string grid = WriteGridGms(folder.Path());
    struct Case {
        std::string output;
        std::vector<std::string> arguments; // OUT stands for the output
        long long fileBytes;
        std::string message; // the start of the error output's text after "gms: "
    };
    const Case cases[] = {
        {"out.gms", {"import", broken, "-o", "OUT"}, 0, broken},
        {"out.obj", {"export", gms, "-o", "OUT"}, 200, "Cannot write OUT: File too large"},
        {"out.3mf", {"export", gms, "-o", "OUT"}, 200, "Cannot write OUT: File too large"},
        // As on a full disk: the small parts fit and the model part does not, which the
        // exporter leaves out and writes on.
        {"big.3mf", {"export", grid, "-o", "OUT"}, 3000, "Cannot write OUT: File too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        const std::string out = folder.Write(c.output, "the old contents");
        std::vector<std::string> arguments = c.arguments;
        std::replace(arguments.begin(), arguments.end(), std::string("OUT"), out);
        ProgramLimits limits;
        limits.fileBytes = c.fileBytes;
        const ProgramRun run = RunGms(arguments, limits);
        EXPECT_EQ(run.exitCode, 1);
        std::string message = c.message;
        if (const std::size_t at = message.find("OUT"); at != std::string::npos)
            message.replace(at, 3, out);
        EXPECT_EQ(run.err.rfind("gms: " + message, 0), 0u) << run.err;
        EXPECT_EQ(ReadFile(out), "the old contents");
        EXPECT_FALSE(HasTemporary(folder.Path()));
    }
}

// An output that cannot be made is told with the reason, in every format (assimp took the
// failure for one of its own and gave an empty reason).
TEST(Outputs, AnExportThatCannotBeMadeSaysWhy) {
    TempFolder folder;
    const std::string gms = WriteSquareGms(folder.Path());
    const std::string missing = (folder.Path() / "missing").string();
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const Case cases[] = {
        {{"-o", missing + "/x.obj"},
         "Cannot write " + missing + "/x.obj: No such file or directory"},
        {{"-o", missing + "/x.glb"},
         "Cannot write " + missing + "/x.glb: No such file or directory"},
        {{"-o", missing + "/x.stl"},
         "Cannot write " + missing + "/x.stl: No such file or directory"},
        {{"-o", missing + "/x.3mf"},
         "Cannot write " + missing + "/x.3mf: No such file or directory"},
        {{"-o", missing + "/x.obj", "--all"},
         "Cannot write " + missing + "/x_0000.obj: No such file or directory"},
        {{"-o", gms + "/x.obj"}, "Cannot write " + gms + "/x.obj: Not a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[1]);
        std::vector<std::string> arguments{"export", gms};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const ProgramRun run = RunGms(arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "gms: " + c.message + "\n");
    }
}

// Under `ulimit -f`, which leaves SIGXFSZ at its default, a write past the limit ends no
// command by the signal: each names its file and the reason, removes its temporary, keeps
// what stood there and exits as the signal would have (128 + 25).
TEST(Outputs, TheLimitOnFileSizeEndsEveryWriterWithItsReason) {
    TempFolder folder;
    const std::string gms = WriteSquareGms(folder.Path());
    const std::string obj = (folder.Path() / "square.obj").string();
    WriteObj(obj, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    struct Case {
        std::string output;
        std::vector<std::string> arguments; // OUT stands for the output
    };
    const Case cases[] = {
        {"out.gms", {"import", obj, "-o", "OUT"}},
        {"out.png", {"render", gms, "-o", "OUT", "--size", "64x48"}},
        {"out.mp4", {"render", gms, "-o", "OUT", "--size", "64x48"}},
        {"out.obj", {"export", gms, "-o", "OUT"}},
        {"out.3mf", {"export", gms, "-o", "OUT"}},
        {"thumb.png", {"thumbnail", "-s", "64", gms, "OUT"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        const std::string out = folder.Write(c.output, "the old contents");
        std::vector<std::string> arguments = c.arguments;
        std::replace(arguments.begin(), arguments.end(), std::string("OUT"), out);
        ProgramLimits limits;
        limits.fileBytes = 100;
        limits.fileSizeSignal = true;
        const ProgramRun run = RunGms(arguments, limits);
        EXPECT_EQ(run.exitCode, 128 + SIGXFSZ) << run.err;
        EXPECT_NE(run.err.find("gms: "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(out), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("File too large"), std::string::npos) << run.err;
        EXPECT_EQ(ReadFile(out), "the old contents");
        EXPECT_FALSE(HasTemporary(folder.Path()));
    }
}

// SIGTERM while the GMS file is being written: the program ends by the signal, the old
// file stays, the temporary goes.
TEST(Outputs, SigtermInTheMiddleOfALargeImportLeavesTheOutputAsItWas) {
    TempFolder folder;
    const std::string model = (folder.Path() / "tube.gltf").string();
    WriteSkinnedTube(model, 100, 100, 4, 2.0f); // 120 frames of 10,000 vertices, some 200 MB
    const std::string out = folder.Write("out.gms", "the old animation");
    const pid_t gms = StartGms({"import", model, "-o", out});
    const auto start = std::chrono::steady_clock::now();
    while (!HasTemporary(folder.Path()) &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(60))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(HasTemporary(folder.Path()));
    kill(gms, SIGTERM);
    EXPECT_EQ(FinishGms(gms), -1);
    EXPECT_EQ(ReadFile(out), "the old animation");
    EXPECT_EQ(Entries(folder.Path()), (std::vector<std::string>{"out.gms", "tube.gltf"}));
}

} // namespace
