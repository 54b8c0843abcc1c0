// How fast the gms tool does what its users wait for, each the best of five runs of the
// program itself (a figure against another, the median ratio of nine runs taken in turns):
//   - importing a skinned tube of 10,000 vertices over a 3-second animation at 60 fps,
//     and the import of a tube of 40,000 through the guarded child against assimp in the
//     same process, each in a program that does nothing else (this one, run with
//     --import or --import-here FILE);
//   - a contact sheet of 16 frames at 800 x 600 of the sample figure's dance;
//   - a 256-pixel thumbnail of the same file, as a file manager asks for it;
//   - `gms info` on a large animation against the mesh reader's own load of it, in this
//     process and as a program that does nothing else (this one, run with --load FILE);
//   - `gms check` of a file with 20,000 warnings against `gms info` of it, and of one whose
//     20,000 frames each drop a face.
//
//   gms_tool_bench [GMS_FILE]   default: 16 frames of a 256 x 256 torus, written for the run
//
// Files are written into a temporary folder and removed at the end.

#include "AssimpImport.h"
#include "GmsWriter.h"
#include "Mesh.h"
#include "MeshFrame.h"
#include "ModelFiles.h"
#include "QuietProgram.h"
#include "TempFolder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kTurns = 5;

double secondsOf(void (*run)(const std::vector<std::string>&),
                 const std::vector<std::string>& args) {
    double best = 1e9;
    for (int i = 0; i < kTurns; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run(args);
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// Two commands taken in turns, `kPairs` times: the best time of each and the median of the
// turn-by-turn ratios, first / second. A machine that others share slows whole stretches
// of a run, which a best-of figure of each taken apart catches at different moments; a
// pair's two runs meet the same moment.
constexpr int kPairs = 9;

struct Pairing {
    double first, second, medianRatio;
};

Pairing Paired(void (*first)(const std::vector<std::string>&),
               const std::vector<std::string>& firstArgs,
               void (*second)(const std::vector<std::string>&),
               const std::vector<std::string>& secondArgs) {
    const auto timed = [](void (*run)(const std::vector<std::string>&),
                          const std::vector<std::string>& args) {
        const auto start = std::chrono::steady_clock::now();
        run(args);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    Pairing p{1e9, 1e9, 0};
    std::vector<double> ratios;
    for (int i = 0; i < kPairs; ++i) {
        const double a = timed(first, firstArgs);
        const double b = timed(second, secondArgs);
        p.first = std::min(p.first, a);
        p.second = std::min(p.second, b);
        ratios.push_back(a / b);
    }
    std::sort(ratios.begin(), ratios.end());
    p.medianRatio = ratios[ratios.size() / 2];
    return p;
}

// Runs `program` with the arguments, its output and error output thrown away; exits when
// it fails.
void runProgram(const char* program, const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const pid_t child = StartQuietly(argv);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s %s failed\n", program, arguments.front().c_str());
        std::exit(1);
    }
}

void runGms(const std::vector<std::string>& arguments) {
    runProgram(GMS_PROGRAM, arguments);
}

// This benchmark again, as a program that only loads the file (see main).
void loadInOwnProcess(const std::vector<std::string>& arguments) {
    runProgram("/proc/self/exe", {"--load", arguments.front()});
}

void importInOwnProcess(const std::vector<std::string>& arguments) {
    runProgram("/proc/self/exe", {"--import", arguments.front()});
}

void importHereInOwnProcess(const std::vector<std::string>& arguments) {
    runProgram("/proc/self/exe", {"--import-here", arguments.front()});
}

void loadInProcess(const std::vector<std::string>& arguments) {
    TGLMultyMesh mesh;
    mesh.LoadFromFile(arguments.front());
}

void noProgress(std::size_t, std::size_t) {}

void importInChild(const std::vector<std::string>& arguments) {
    ImportOptions options;
    options.Models = arguments;
    ImportModels(options, noProgress);
}

void importInProcess(const std::vector<std::string>& arguments) {
    ImportOptions options;
    options.Models = arguments;
    ImportModelsInProcess(options, noProgress);
}

// The load benchmark's animation: a torus of grid x grid vertices rippling a little
// further each frame.
void writeTorus(const std::string& path, int frames, int grid) {
    std::vector<MeshFrame> all(static_cast<std::size_t>(frames));
    for (int k = 0; k < frames; ++k) {
        MeshFrame& f = all[static_cast<std::size_t>(k)];
        for (int i = 0; i < grid; ++i)
            for (int j = 0; j < grid; ++j) {
                const float u = 6.2831853f * static_cast<float>(i) / static_cast<float>(grid);
                const float v = 6.2831853f * static_cast<float>(j) / static_cast<float>(grid);
                const float tube =
                    0.35f + 0.03f * std::sin(5 * u + 3 * v + 0.4f * static_cast<float>(k));
                f.Vertices.push_back({std::cos(u) * (1 + tube * std::cos(v)),
                                      std::sin(u) * (1 + tube * std::cos(v)), tube * std::sin(v)});
            }
        const auto at = [grid](int i, int j) { return (i % grid) * grid + (j % grid); };
        for (int i = 0; i < grid; ++i)
            for (int j = 0; j < grid; ++j) {
                f.Faces.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
                f.Faces.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
            }
        ComputeNormals(f);
    }
    std::vector<GmsFrame> views;
    for (const MeshFrame& f : all)
        views.push_back(ViewOf(f));
    WriteGmsFile(path, views);
}

void writeText(const std::string& path, const std::string& text) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(text.data(), 1, text.size(), file) != text.size() ||
        std::fclose(file) != 0) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

// 4,000 small frames with five findings each for `gms check`: a coordinate that is no finite
// number, a degenerate triangle, a face normal against the winding and one far from unit
// length, and vertex normals far from unit length.
void writeWarnings(const std::string& path) {
    constexpr int kFrames = 4000, kVertices = 26;
    std::string text;
    for (int f = 0; f < kFrames; ++f) {
        text += "New object\nframe " + std::to_string(f) + "\nnumverts numfaces\n" +
                std::to_string(kVertices) + " " + std::to_string(kVertices) + "\nMesh vertices:\n";
        for (int v = 0; v < kVertices; ++v)
            text += v == kVertices - 1
                        ? "1e39 0 0\n"
                        : std::to_string(v) + ".25 " + std::to_string(v % 3) + ".5 0\n";
        text += "end vertices\nMesh faces:\n";
        for (int v = 0; v < kVertices; ++v)
            text += std::to_string(v + 1) + " " + std::to_string((v + 1) % kVertices + 1) + " " +
                    std::to_string(v == 3 ? v + 1 : (v + 2) % kVertices + 1) + "\n";
        text += "end faces\nFace normals:\n";
        for (int v = 0; v < kVertices; ++v)
            text += v == 5 ? "0 0 3\n" : "0 0 -1\n";
        text += "end face normals\nVertex normals:\n";
        for (int v = 0; v < kVertices; ++v)
            text += "0 0 2\n";
    }
    writeText(path, text);
}

// 20,000 frames of 40 faces, the first of each with a corner outside the frame's vertices.
void writeDropped(const std::string& path) {
    std::string text;
    for (int f = 0; f < 20000; ++f) {
        text += "New object\nnumverts numfaces\n3 40\nMesh vertices:\n0 0 0\n1 0 0\n0 1 0\n"
                "end vertices\nMesh faces:\n1 2 9\n";
        for (int i = 1; i < 40; ++i)
            text += "1 2 3\n";
        text += "end faces\nFace normals:\n";
        for (int i = 0; i < 40; ++i)
            text += "0 0 1\n";
        text += "end face normals\nVertex normals:\n0 0 1\n0 0 1\n0 0 1\n";
    }
    writeText(path, text);
}

// `gms check` of the file against `gms info` of it.
void checkAgainstInfo(const char* what, const std::string& path, const char* goal) {
    const Pairing p = Paired(runGms, {"check", path}, runGms, {"info", path});
    std::printf("gms check of %s (%lld bytes): %.3f s, gms info %.3f s at best; in turns, the "
                "median ratio %.2f times%s\n",
                what, static_cast<long long>(std::filesystem::file_size(path)), p.first, p.second,
                p.medianRatio, goal);
}

} // namespace

int main(int argc, char** argv) {
    const std::string first = argc > 1 ? argv[1] : "";
    if (first == "-h" || first == "--help" || argc > 3 ||
        (!first.empty() && first[0] == '-' && argc != 3)) {
        std::printf("usage: gms_tool_bench [GMS_FILE]\n"
                    "  times import, render, thumbnail, info and check as a user runs them;\n"
                    "  GMS_FILE is the animation info is timed on (default: a torus written for "
                    "the run)\n");
        return first == "-h" || first == "--help" ? 0 : 2;
    }
    if (argc == 3 && std::string(argv[1]) == "--load") {
        loadInProcess({argv[2]});
        return 0;
    }
    if (argc == 3 && std::string(argv[1]) == "--import") {
        importInChild({argv[2]});
        return 0;
    }
    if (argc == 3 && std::string(argv[1]) == "--import-here") {
        importInProcess({argv[2]});
        return 0;
    }
    TempFolder folder;
    const std::string figure = std::string(SCENE_DIR) + "/3/1.gms";

    const std::string tube = (folder.Path() / "tube.gltf").string();
    WriteSkinnedTube(tube, 100, 100, 4, 3.0f);
    const double import =
        secondsOf(runGms, {"import", tube, "-o", (folder.Path() / "tube.gms").string()});
    std::printf("import, skinned tube of 10000 vertices, 180 frames: %.3f s (goal < 1 s)\n",
                import);
    const double posing = secondsOf(importInChild, {tube});
    std::printf("  of which reading and posing, without writing:    %.3f s\n", posing);

    const std::string large = (folder.Path() / "large.gltf").string();
    WriteSkinnedTube(large, 200, 200, 4, 3.0f);
    const Pairing guarded = Paired(importInOwnProcess, {large}, importHereInOwnProcess, {large});
    std::printf("import of a tube of 40000 vertices, 180 frames:    %.3f s through the child, "
                "%.3f s in one process at best; in turns, the median ratio %.2f times "
                "(goal <= 1.3)\n",
                guarded.first, guarded.second, guarded.medianRatio);

    const double sheet =
        secondsOf(runGms, {"render", figure, "-o", (folder.Path() / "sheet.png").string(),
                           "--sheet", "4x4", "--size", "800x600"});
    std::printf("render, 4x4 sheet at 800x600 of 3/1.gms:          %.3f s (goal < 2 s)\n", sheet);

    const double thumbnail = secondsOf(
        runGms, {"thumbnail", "-s", "256", figure, (folder.Path() / "thumb.png").string()});
    std::printf("thumbnail, 256 pixels of 3/1.gms:                 %.3f s (goal < 0.5 s)\n",
                thumbnail);

    std::string animation = argc > 1 ? argv[1] : "";
    if (animation.empty()) {
        animation = (folder.Path() / "torus.gms").string();
        writeTorus(animation, 16, 256);
    }
    const double load = secondsOf(loadInProcess, {animation});
    const double loadProcess = secondsOf(loadInOwnProcess, {animation});
    const double info = secondsOf(runGms, {"info", animation});
    std::printf("reader's own load of %s: %.3f s in this process, %.3f s as a program of its own\n",
                animation.c_str(), load, loadProcess);
    std::printf("gms info on it, the whole program:                %.3f s, %.2f times the load, "
                "%.2f times the loading program (goal <= 1.1)\n",
                info, info / load, info / loadProcess);

    const std::string warned = (folder.Path() / "warnings.gms").string();
    writeWarnings(warned);
    checkAgainstInfo("a file with 20000 warnings", warned, " (goal <= 1.5)");
    const std::string dropping = (folder.Path() / "dropped.gms").string();
    writeDropped(dropping);
    checkAgainstInfo("20000 frames that each drop a face", dropping, "");
    return 0;
}
