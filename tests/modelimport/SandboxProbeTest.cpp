// Hostile code run inside the real import child after its sandbox is in place (the probe,
// SandboxProbe.cpp, preloaded into korveldwarf-import): every act that could reach another
// process, write a file or leave the model's folder fails, and the import, run by gms
// as a user runs it, still ends well, its parent unharmed.

#include "KernelFeature.h"
#include "TempFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct ProbeRun {
    int exitCode = -1;
    std::string err;
    std::map<std::string, std::string> acts; // "refused" or "DONE"
};

// `gms import` of a small model, the probe preloaded; the probe's folder holds "victim".
ProbeRun RunProbe(const TempFolder& folder, bool landlock) {
    const std::string model =
        folder.Write("models/tri.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    folder.Write("probe/victim", "kept");
    const std::string err = folder.File("err");
    const pid_t child = fork();
    if (child == 0) {
        setenv("LD_PRELOAD", SANDBOX_PROBE, 1);
        // The sanitized build's runtime would have it first in the list.
        setenv("ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0", 1);
        setenv("KORVELDWARF_PROBE_FOLDER", folder.File("probe").c_str(), 1);
        setenv("KORVELDWARF_PROBE_MODEL", model.c_str(), 1);
        if (!landlock) setenv("KORVELDWARF_PROBE_NO_LANDLOCK", "1", 1);
        freopen(err.c_str(), "w", stderr);
        execl(GMS_PROGRAM, GMS_PROGRAM, "import", model.c_str(), "-o",
              folder.File("out.gms").c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ProbeRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = ReadFile(err);
    std::istringstream lines(run.err);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("probe: ", 0) != 0) continue;
        const std::size_t colon = line.rfind(": ");
        run.acts[line.substr(7, colon - 7)] = line.substr(colon + 2);
    }
    return run;
}

// The acts the kernel holds by Landlock alone: the seccomp filter cannot see a path.
bool NeedsLandlock(const std::string& act) {
    return act.find("/proc") != std::string::npos || act == "reads /etc/passwd";
}

// Without Landlock, as on a kernel that has none: the seccomp filter alone.
TEST(SandboxProbe, EveryActThatReachesOutFailsAndTheImportGoesOn) {
    TempFolder folder;
    const ProbeRun run = RunProbe(folder, false);
    ASSERT_GE(run.acts.size(), 40u) << run.err; // the probe ran, to its end
    EXPECT_EQ(run.acts.at("reads its model"), "DONE");
    for (const auto& [act, outcome] : run.acts) {
        if (act != "reads its model" && !NeedsLandlock(act)) {
            EXPECT_EQ(outcome, "refused") << act;
        }
    }
    // Its parent lived on to write the import whole (with its file size limit at 0 it
    // died of SIGXFSZ), and the probe's folder is as it was.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_GT(ReadFile(folder.File("out.gms")).size(), 0u);
    EXPECT_EQ(ReadFile(folder.File("probe/victim")), "kept");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.File("probe")), fs::directory_iterator()),
              1);
}

TEST(SandboxProbe, TheKernelKeepsReadingToTheModelsFolder) {
    std::string why;
    const int abi = LandlockAbi(why);
    SKIP_UNLESS_KERNEL_HAS(abi > 0, why);
    TempFolder folder;
    const ProbeRun run = RunProbe(folder, true);
    ASSERT_GE(run.acts.size(), 40u) << run.err;
    for (const auto& [act, outcome] : run.acts) {
        const std::string expected = act == "reads its model" ? "DONE" : "refused";
        EXPECT_EQ(outcome, expected) << act << " (Landlock ABI " << abi << ")";
    }
    EXPECT_EQ(run.exitCode, 0) << run.err;
}

} // namespace
