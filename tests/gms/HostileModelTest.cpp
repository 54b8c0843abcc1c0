// Model files made to break assimp, through `gms import` and `gms info`: each run ends
// with a message and exit 1 (or a good result), within its limits, whatever assimp does
// inside the import child.

#include "RunProgram.h"
#include "TempFolder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <random>
#include <thread>

namespace {

namespace fs = std::filesystem;

struct TimedRun {
    ProgramRun run;
    double seconds = 0;
};

// What gms said last: assimp may have written its own lines before.
std::string LastLine(std::string text) {
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text.substr(text.rfind('\n') + 1); // the whole text when it holds no line feed
}

TimedRun RunTimed(const std::vector<std::string>& arguments) {
    const auto start = std::chrono::steady_clock::now();
    TimedRun t;
    t.run = RunGms(arguments);
    t.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return t;
}

// Mutants of Debian's assimp test models kept as they were found: each broke the packaged
// libassimp 5.2.5 or our scene walk when assimp ran inside gms.
TEST(HostileModels, EachFixtureEndsInItsMessage) {
    struct Case {
        const char* file;
        const char* message; // gms's last line starts with it; FILE stands for the fixture's path
        const char* seconds = "2";
        const char* memory = "1G";
    };
    const Case cases[] = {
        // The loader leaves child pointers unset, and claims a size no memory holds.
        {"mdl-unset-children.mdl", "FILE: out of memory (the import may take 1 GiB)"},
        {"md5-segfaults.md5mesh", "assimp crashed reading FILE (segmentation fault)"},
        // It crashed in the post-processing, which the scene's validation now stops.
        {"ply-segfaults.ply", "FILE: Validation failed: "},
        {"fbx-aborts.fbx", "assimp crashed reading FILE (aborted)"},
        // It grows by up to a gigabyte a second: with time enough, the memory limit strikes.
        {"collada-hangs.dae", "FILE: out of memory (the import may take 256 MiB)", "60", "256M"},
        {"collada-hangs.dae", "assimp took too long reading FILE: gave up after 1 s", "1", "4G"},
        {"ply-hangs.ply", "assimp took too long reading FILE: gave up after 2 s"},
        {"smd-hangs.smd", "assimp took too long reading FILE: gave up after 2 s"},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        const std::string file = std::string(HOSTILE_DIR) + "/" + c.file;
        std::string expected = c.message;
        expected.replace(expected.find("FILE"), 4, file);
        const std::vector<std::string> limits{"--time-limit", c.seconds, "--memory-limit",
                                              c.memory};
        const std::string out = (folder.Path() / "out.gms").string();
        std::vector<std::string> import{"import", file, "-o", out};
        std::vector<std::string> info{"info", file};
        for (std::vector<std::string> arguments : {import, info}) {
            SCOPED_TRACE(arguments[0] + " " + c.file);
            arguments.insert(arguments.end(), limits.begin(), limits.end());
            const TimedRun t = RunTimed(arguments);
            EXPECT_EQ(t.run.exitCode, 1);
            EXPECT_EQ(LastLine(t.run.err).rfind("gms: " + expected, 0), 0u) << t.run.err;
            EXPECT_LT(t.seconds, std::stod(c.seconds) + 10.0);
        }
        EXPECT_FALSE(fs::exists(out));
    }
}

// The models of every format Debian's assimp-testmodels holds, small enough to mutate.
std::vector<fs::path> SampleModels() {
    static const std::vector<std::string> kExtensions = {
        ".3ds",  ".ac",  ".amf",  ".ase", ".b3d", ".cob", ".dae",     ".dxf", ".fbx",  ".glb",
        ".gltf", ".irr", ".lwo",  ".m3d", ".md2", ".md3", ".md5mesh", ".mdl", ".ms3d", ".nff",
        ".obj",  ".off", ".ogex", ".ply", ".raw", ".smd", ".stl",     ".x",   ".x3d"};
    std::vector<fs::path> models;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(ASSIMP_MODELS)) {
        if (!e.is_regular_file() || e.file_size() > 64 * 1024 || e.file_size() == 0) continue;
        std::string ext = e.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (std::find(kExtensions.begin(), kExtensions.end(), ext) != kExtensions.end())
            models.push_back(e.path());
    }
    std::sort(models.begin(), models.end());
    return models;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A few hundred mutants (bytes changed, or the file cut short) made with a fixed seed,
// each through import and info on a few threads. A crash of gms itself would be a signal
// (-1 here) or an exit code of 128 and up.
TEST(HostileModels, MutantsOfTheTestModelsEndWithAMessage) {
    const std::vector<fs::path> models = SampleModels();
    ASSERT_GE(models.size(), 100u) << "assimp-testmodels is not installed";
    constexpr int kMutants = 300;
    TempFolder folder;
    std::mt19937 random(20261225);
    std::vector<fs::path> mutants;
    for (int i = 0; i < kMutants; ++i) {
        const fs::path& model = models[random() % models.size()];
        std::string bytes = ReadFile(model);
        if (random() % 3 == 0) {
            bytes.resize(random() % bytes.size());
        } else {
            for (unsigned n = 1 + random() % 16; n > 0; --n)
                bytes[random() % bytes.size()] = static_cast<char>(random());
        }
        const fs::path mutant = folder.Path() / (std::to_string(i) + model.extension().string());
        std::ofstream(mutant, std::ios::binary) << bytes;
        mutants.push_back(mutant);
    }

    constexpr double kLimit = 3;
    std::atomic<std::size_t> next{0};
    std::mutex failures;
    const auto work = [&] {
        for (std::size_t i; (i = next++) < mutants.size() * 2;) {
            const fs::path& mutant = mutants[i / 2];
            std::vector<std::string> arguments{"--time-limit", "3", "--memory-limit", "1G"};
            if (i % 2 == 0)
                arguments.insert(arguments.begin(),
                                 {"import", mutant.string(), "-o", mutant.string() + ".gms"});
            else
                arguments.insert(arguments.begin(), {"info", mutant.string()});
            const TimedRun t = RunTimed(arguments);
            const bool ended = t.run.exitCode >= 0 && t.run.exitCode < 128;
            const bool told = t.run.exitCode == 0 || LastLine(t.run.err).rfind("gms: ", 0) == 0;
            if (!ended || !told || t.seconds > kLimit + 10) {
                std::lock_guard lock(failures);
                ADD_FAILURE() << arguments[0] << " " << mutant << ": exit " << t.run.exitCode
                              << " after " << t.seconds << " s: " << t.run.err;
            }
        }
    };
    std::vector<std::jthread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back(work);
}

} // namespace
