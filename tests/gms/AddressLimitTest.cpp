// The drawing commands under a caller's limit on address space (ulimit -v): a picture or a
// message with exit 1, never a crash in the software renderer, whose thread per core took
// more than 2 GiB before it drew anything.

#include "GmsWriter.h"
#include "MeshFrame.h"
#include "RunProgram.h"
#include "TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

std::string WriteTriangle(const TempFolder& folder) {
    MeshFrame f;
    f.Vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    f.Faces = {{0, 1, 2}};
    ComputeNormals(f);
    const std::string path = (folder.Path() / "triangle.gms").string();
    WriteGmsFile(path, std::vector<GmsFrame>{ViewOf(f), ViewOf(f)});
    return path;
}

TEST(AddressLimit, EachDrawingCommandGivesItsPictureUnderOneAndTwoGigabytes) {
    TempFolder folder;
    const std::string gms = WriteTriangle(folder);
    const std::string out = (folder.Path() / "out").string();
    const std::vector<std::vector<std::string>> commands = {
        {"render", gms, "-o", out + ".png"},
        {"render", gms, "-o", out + ".png", "--sheet", "2x1"},
        {"thumbnail", "-s", "256", gms, out + ".png"},
        {"render", gms, "-o", out + ".mp4", "--size", "1920x1080"},
    };
    for (const long long limit : {1000LL << 20, 2000LL << 20})
        for (const std::vector<std::string>& command : commands)
            for (int run = 0; run < 2; ++run) {
                SCOPED_TRACE(command[0] + " " + command[3] + ", limit " +
                             std::to_string(limit >> 20) + " MiB");
                fs::remove(command[0] == "thumbnail" ? command[4] : command[3]);
                ProgramLimits limits;
                limits.addressBytes = limit;
                const ProgramRun result = RunGms(command, limits);
                ASSERT_EQ(result.exitCode, 0) << result.err;
            }
}

// Too little room for the renderer at all is told before it starts.
TEST(AddressLimit, TooLittleRoomIsRefusedWithTheReason) {
    TempFolder folder;
    const std::string gms = WriteTriangle(folder);
    ProgramLimits limits;
    limits.addressBytes = 250LL << 20;
    const std::string out = (folder.Path() / "out.png").string();
    const ProgramRun result = RunGms({"render", gms, "-o", out}, limits);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err.rfind("gms: the limit on address space (ulimit -v) of 250 MiB", 0), 0u)
        << result.err;
    EXPECT_FALSE(fs::exists(out));
}

} // namespace
