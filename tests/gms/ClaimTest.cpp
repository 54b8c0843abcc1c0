// A file of a few bytes that claims two billion vertices: every command does its work in
// the time and memory the file's size calls for, far below what the claim would take
// (48 GB of arrays; walking them took seconds), and says how many vertices the file holds.

#include "RunProgram.h"
#include "TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

constexpr std::string_view kClaim = "New object\nnumverts numfaces\n2000000000 1\nx\n1 2 3\n";

// Far below the claim's arrays; the software GL renderer (llvmpipe) takes more than 2 GiB
// of address space for itself.
constexpr ProgramLimits kLimits{4LL << 30, 5};

struct CommandCase {
    const char* name;
    std::vector<std::string> arguments; // IN and OUT stand for the files
    std::string said;                   // in the output or the error output
    const char* written;                // OUT's extension, for a command that writes it
};

void PrintTo(const CommandCase& c, std::ostream* out) {
    *out << c.name;
}

class Claim : public ::testing::TestWithParam<CommandCase> {};

TEST_P(Claim, CostsWhatTheFileHolds) {
    TempFolder folder;
    const std::string in = folder.Write("claim.gms", kClaim);
    const char* written = GetParam().written;
    const std::string out = (folder.Path() / "out").string() + (written ? written : "");
    std::vector<std::string> arguments;
    for (const std::string& a : GetParam().arguments)
        arguments.push_back(a == "IN" ? in : a == "OUT" ? out : a);
    const ProgramRun run = RunGms(arguments, kLimits);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE((run.out + run.err).find(GetParam().said), std::string::npos) << run.out << run.err;
    if (written) {
        EXPECT_TRUE(std::filesystem::exists(out));
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryCommand, Claim,
    ::testing::Values(
        CommandCase{"Info", {"info", "IN"}, "supplied    1 (the file holds fewer", nullptr},
        CommandCase{"Check",
                    {"check", "IN"},
                    "claim.gms:3:1: warning: frame 0: claims 2000000000 vertices, the file holds 1",
                    nullptr},
        CommandCase{"Export",
                    {"export", "IN", "-o", "OUT"},
                    "frame 0 claims 2000000000 vertices, the file holds 1; exporting those",
                    ".obj"},
        CommandCase{"Render", {"render", "IN", "-o", "OUT"}, "", ".png"},
        CommandCase{"Thumbnail", {"thumbnail", "-s", "128", "IN", "OUT"}, "", ".png"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
