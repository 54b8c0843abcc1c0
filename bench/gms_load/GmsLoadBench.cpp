// How fast the GMS reader loads, on every core and on one, against floors and yardsticks
// on the same files: the time to read the file into memory and of `wc -l` (floors no
// reader can beat), tinyobjloader and assimp reading the same geometry as OBJ, and a plain
// from_chars loader. Three files: a large torus animation (long numbers), the scene's own
// dance (short numbers) and many small frames; and the load's peak memory against the
// arrays it fills. Prints every figure and the goals as ratios. Each time is of the load
// alone: what was loaded is freed after the clock has stopped.
//
// Beside the best of rounds in this process, the torus is loaded once per fresh process, 20
// times, as the viewer, `gms` and the thumbnailer load: the median, the 90th percentile and
// the user and system time, and tinyobjloader measured the same way.
//
//   gms_load_bench [FRAMES [GRID]]    defaults: 16 frames of a 256 x 256 torus
//
// The files are generated into a temporary folder and removed at the end. The machine may
// be shared: the contenders take turns over several rounds and each keeps its best.

#include "GmsWriter.h"
#include "Mesh.h"
#include "PlainGmsLoader.h"
#include "VertexMath.h"

#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <tiny_obj_loader.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sched.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// A torus of rows x columns vertices whose surface ripples a little further each frame.
MeshFrame torusFrame(int rows, int columns, int index, bool withFaces = true) {
    constexpr float kPi = 3.14159265358979f;
    MeshFrame f;
    const float phase = 0.4f * static_cast<float>(index);
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            const float u = 2 * kPi * static_cast<float>(i) / static_cast<float>(rows);
            const float v = 2 * kPi * static_cast<float>(j) / static_cast<float>(columns);
            const float tube = 0.35f + 0.03f * std::sin(5 * u + 3 * v + phase);
            const TVertex n{std::cos(u) * std::cos(v), std::sin(u) * std::cos(v), std::sin(v)};
            f.Vertices.push_back({std::cos(u) + tube * n.x, std::sin(u) + tube * n.y, tube * n.z});
            f.VertexNormals.push_back(n);
        }
    }
    if (!withFaces) return f;
    const auto at = [rows, columns](int i, int j) { return (i % rows) * columns + (j % columns); };
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            f.Faces.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            f.Faces.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    }
    for (const TFace& t : f.Faces) {
        const TVertex &a = f.Vertices[t.a], &b = f.Vertices[t.b], &c = f.Vertices[t.c];
        f.FaceNormals.push_back(Unit(Cross(Minus(b, a), Minus(c, a))));
    }
    return f;
}

void writeGms(const std::string& path, const std::vector<MeshFrame>& frames) {
    std::vector<GmsFrame> views;
    for (const MeshFrame& f : frames)
        views.push_back(ViewOf(f));
    WriteGmsFile(path, views);
}

void appendReal(std::string& out, float value) {
    char text[32];
    out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// The same geometry as OBJ: positions and normals per vertex, faces naming both.
void writeObj(const std::string& path, const std::vector<MeshFrame>& frames) {
    std::ofstream out(path, std::ios::binary);
    std::size_t base = 1;
    for (std::size_t k = 0; k < frames.size(); ++k) {
        std::string text = "o frame" + std::to_string(k) + "\n";
        for (const char* kind : {"v ", "vn "}) {
            const auto& items = kind[1] == 'n' ? frames[k].VertexNormals : frames[k].Vertices;
            for (const TVertex& v : items) {
                text += kind;
                appendReal(text, v.x);
                text += ' ';
                appendReal(text, v.y);
                text += ' ';
                appendReal(text, v.z);
                text += '\n';
            }
        }
        for (const TFace& t : frames[k].Faces) {
            text += 'f';
            for (const std::int32_t corner : {t.a, t.b, t.c}) {
                const std::string n = std::to_string(base + static_cast<std::size_t>(corner));
                text += ' ' + n + "//" + n;
            }
            text += '\n';
        }
        base += frames[k].Vertices.size();
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

// ---- the contenders ---------------------------------------------------------------------

// What a contender loaded, held until its time is taken: every figure is of the load, as
// the viewer, gms and the thumbnailer load and then use what they loaded, not of freeing it
// afterwards (which took a quarter of the large frame's time on all cores).
using Loaded = std::shared_ptr<const void>;

Loaded ourLoad(const std::string& path, int* frames = nullptr) {
    auto mesh = std::make_shared<TGLMultyMesh>();
    mesh->LoadFromFile(path);
    if (frames) *frames = mesh->FrameCount();
    return mesh;
}

// The floor of any loader: the file into memory with one read, into a buffer kept from run
// to run.
Loaded readWhole(const std::string& path) {
    static std::vector<char> buffer;
    const int fd = open(path.c_str(), O_RDONLY);
    buffer.resize(std::filesystem::file_size(path));
    std::size_t done = 0;
    for (ssize_t n;
         done < buffer.size() && (n = read(fd, buffer.data() + done, buffer.size() - done)) > 0;)
        done += static_cast<std::size_t>(n);
    close(fd);
    return {};
}

Loaded wcLines(const std::string& path) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {"wc", "-l", path.c_str(), nullptr};
    pid_t child;
    if (posix_spawnp(&child, "wc", &actions, nullptr, const_cast<char**>(argv), environ) != 0)
        throw std::runtime_error("cannot run wc");
    waitpid(child, nullptr, 0);
    posix_spawn_file_actions_destroy(&actions);
    return {};
}

Loaded tinyObjLoad(const std::string& path, std::size_t* vertices = nullptr) {
    // With its default configuration, as it is commonly used.
    auto reader = std::make_shared<tinyobj::ObjReader>();
    if (!reader->ParseFromFile(path)) throw std::runtime_error("tinyobjloader: " + reader->Error());
    if (vertices) *vertices = reader->GetAttrib().vertices.size() / 3;
    return reader;
}

Loaded assimpLoad(const std::string& path, unsigned* meshes) {
    auto importer = std::make_shared<Assimp::Importer>(); // which owns the scene
    const aiScene* scene = importer->ReadFile(path, 0);
    if (!scene) throw std::runtime_error(std::string("assimp: ") + importer->GetErrorString());
    *meshes = scene->mNumMeshes;
    return importer;
}

// ---- timing ---------------------------------------------------------------------------

// The time of `work`; what it loaded is released once the clock has stopped.
double seconds(const std::function<Loaded()>& work) {
    const auto start = std::chrono::steady_clock::now();
    const Loaded loaded = work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

cpu_set_t allCores() {
    cpu_set_t cores;
    sched_getaffinity(0, sizeof cores, &cores);
    return cores;
}

// Runs `work` with this thread (and the threads it starts) on the first core it may use.
Loaded onOneCore(const std::function<Loaded()>& work) {
    const cpu_set_t all = allCores();
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int i = 0; i < CPU_SETSIZE; ++i)
        if (CPU_ISSET(i, &all)) {
            CPU_SET(i, &one);
            break;
        }
    sched_setaffinity(0, sizeof one, &one);
    Loaded loaded = work();
    sched_setaffinity(0, sizeof all, &all);
    return loaded;
}

struct Contender {
    const char* name;
    std::function<Loaded()> work;
    int rounds = 5;
};

// The contenders take turns, and each keeps its best time: a busy moment then slows one
// round of each, not one contender.
std::vector<double> bestOfRounds(const std::vector<Contender>& contenders) {
    std::vector<double> best(contenders.size(), 1e300);
    for (int round = 0; round < 5; ++round)
        for (std::size_t i = 0; i < contenders.size(); ++i)
            if (round < contenders[i].rounds)
                best[i] = std::min(best[i], seconds(contenders[i].work));
    return best;
}

// ---- memory ---------------------------------------------------------------------------

long long statusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0) return std::atoll(line.c_str() + std::strlen(field));
    return -1;
}

struct MemoryFigures {
    long long peakBytes = 0;  // peak resident size during the load, above the start
    long long arrayBytes = 0; // the four arrays of every frame, as their counts size them
};

// The load alone, in a process of its own (this program run again with --peak-memory), so
// that no heap left over from the other contenders hides what the load takes.
MemoryFigures peakOfOneLoad(const std::string& path) {
    std::ofstream("/proc/self/clear_refs") << "5"; // resets the peak to the current size
    const long long start = statusKiB("VmRSS:");
    MemoryFigures figures;
    TGLMultyMesh mesh;
    mesh.LoadFromFile(path);
    figures.peakBytes = (statusKiB("VmHWM:") - start) * 1024;
    for (const TGLMesh* frame : *mesh.Meshes)
        figures.arrayBytes += 24LL * (frame->VertexCount + frame->FaceCount);
    return figures;
}

// This program run again with `arguments` (after its name), which writes its figures to
// standard output.
template <class Figures> Figures figuresOfChild(std::vector<const char*> arguments) {
    int channel[2];
    if (pipe(channel) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, channel[1], 1);
    arguments.insert(arguments.begin(), "gms_load_bench");
    arguments.push_back(nullptr);
    pid_t child;
    if (posix_spawn(&child, "/proc/self/exe", &actions, nullptr,
                    const_cast<char**>(arguments.data()), environ) != 0)
        throw std::runtime_error("cannot run the measuring process");
    posix_spawn_file_actions_destroy(&actions);
    close(channel[1]);
    Figures figures{};
    const bool got = read(channel[0], &figures, sizeof figures) == sizeof figures;
    waitpid(child, nullptr, 0);
    close(channel[0]);
    if (!got) throw std::runtime_error("the measuring process failed");
    return figures;
}

MemoryFigures measureLoadMemory(const std::string& path, bool oneCore) {
    return figuresOfChild<MemoryFigures>({"--peak-memory", path.c_str(), oneCore ? "1" : "0"});
}

// ---- one load per fresh process ------------------------------------------------------

struct FreshLoad {
    double seconds, userSeconds, systemSeconds; // of the load alone
};

double cpuSeconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

// The child's side (this program run again with --fresh-load): one load, its figures on
// standard output.
int freshLoadChild(const std::string& path, const std::string& kind, bool oneCore) {
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    const auto load = [&] { return kind == "obj" ? tinyObjLoad(path) : ourLoad(path); };
    FreshLoad figures{};
    const auto start = std::chrono::steady_clock::now();
    const Loaded loaded = oneCore ? onOneCore(load) : load();
    figures.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    getrusage(RUSAGE_SELF, &after);
    figures.userSeconds = cpuSeconds(after.ru_utime) - cpuSeconds(before.ru_utime);
    figures.systemSeconds = cpuSeconds(after.ru_stime) - cpuSeconds(before.ru_stime);
    return write(1, &figures, sizeof figures) == sizeof figures ? 0 : 1;
}

FreshLoad loadInFreshProcess(const std::string& path, const char* kind, bool oneCore) {
    return figuresOfChild<FreshLoad>({"--fresh-load", path.c_str(), kind, oneCore ? "1" : "0"});
}

struct FreshFigures {
    double median = 0, p90 = 0, user = 0, system = 0; // user and system: medians
};

double percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const auto at =
        static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(values.size()))) - 1;
    return values[std::min(at, values.size() - 1)];
}

struct FreshContender {
    const char* name;
    const char* kind; // "gms" or "obj"
    bool oneCore;
};

// Each contender loads `runs` times, the contenders taking turns, as with the rounds.
std::vector<FreshFigures> freshLoads(const std::vector<FreshContender>& contenders,
                                     const std::string& gms, const std::string& obj, int runs) {
    std::vector<std::vector<FreshLoad>> loads(contenders.size());
    for (int run = 0; run < runs; ++run)
        for (std::size_t i = 0; i < contenders.size(); ++i) {
            const FreshContender& c = contenders[i];
            loads[i].push_back(
                loadInFreshProcess(std::string(c.kind) == "obj" ? obj : gms, c.kind, c.oneCore));
        }
    std::vector<FreshFigures> figures;
    for (const std::vector<FreshLoad>& l : loads) {
        std::vector<double> wall, user, system;
        for (const FreshLoad& one : l) {
            wall.push_back(one.seconds);
            user.push_back(one.userSeconds);
            system.push_back(one.systemSeconds);
        }
        figures.push_back({percentile(wall, 0.5), percentile(wall, 0.9), percentile(user, 0.5),
                           percentile(system, 0.5)});
    }
    return figures;
}

// ---- one file ---------------------------------------------------------------------------

struct FileFigures {
    double read = 0, wc = 0, ours = 0, oursOneCore = 0, plain = 0, tiny = 0, assimp = 0;
    MemoryFigures memory, memoryOneCore;
};

FileFigures measure(const char* title, const std::string& gms, const std::string& obj) {
    const double mb = static_cast<double>(std::filesystem::file_size(gms)) / 1e6;
    std::printf("\n%s: GMS file %.1f MB", title, mb);
    if (!obj.empty())
        std::printf(", OBJ file %.1f MB",
                    static_cast<double>(std::filesystem::file_size(obj)) / 1e6);
    std::printf("\n");
    FileFigures f;
    int frames = 0, plainFrames = 0;
    std::size_t tinyVertices = 0;
    unsigned assimpMeshes = 0;
    std::vector<Contender> contenders{
        {"read of the whole file (floor)", [&] { return readWhole(gms); }},
        {"wc -l (floor)", [&] { return wcLines(gms); }},
        {"GMS load, all cores", [&] { return ourLoad(gms, &frames); }},
        {"GMS load, one core", [&] { return onOneCore([&] { return ourLoad(gms, &frames); }); }},
        {"plain from_chars GMS loader",
         [&] {
             auto loaded = std::make_shared<std::vector<MeshFrame>>(LoadPlainGms(gms));
             plainFrames = static_cast<int>(loaded->size());
             return Loaded(loaded);
         }},
    };
    if (!obj.empty()) {
        contenders.push_back(
            {"tinyobjloader, OBJ", [&] { return tinyObjLoad(obj, &tinyVertices); }});
        contenders.push_back({"assimp, OBJ", [&] { return assimpLoad(obj, &assimpMeshes); }, 2});
    }
    const std::vector<double> best = bestOfRounds(contenders);
    double* const slots[] = {&f.read, &f.wc, &f.ours, &f.oursOneCore, &f.plain, &f.tiny, &f.assimp};
    for (std::size_t i = 0; i < contenders.size(); ++i) {
        *slots[i] = best[i];
        std::printf("  %-34s %8.4f s %8.0f MB/s\n", contenders[i].name, best[i], mb / best[i]);
    }
    std::printf("  (%d frames; plain loader %d; tinyobjloader %zu vertices; assimp %u meshes)\n",
                frames, plainFrames, tinyVertices, assimpMeshes);
    f.memory = measureLoadMemory(gms, false);
    f.memoryOneCore = measureLoadMemory(gms, true);
    for (const auto& [name, m] : {std::pair{"all cores", f.memory}, {"one core", f.memoryOneCore}})
        std::printf("  peak memory of the load, %-9s %7.1f MB for %7.1f MB of arrays: %.3f\n", name,
                    m.peakBytes / 1e6, m.arrayBytes / 1e6,
                    static_cast<double>(m.peakBytes) / static_cast<double>(m.arrayBytes));
    return f;
}

void ratio(const char* what, double value) {
    std::printf("  %-58s %7.2f\n", what, value);
}

void goal(const char* what, double ratio, double target, bool atLeast) {
    const bool met = atLeast ? ratio >= target : ratio <= target;
    std::printf("  %-58s %7.2f   goal %s %5.2f   %s\n", what, ratio, atLeast ? ">=" : "<=", target,
                met ? "met" : "NOT MET");
}

constexpr const char* kUsage =
    "usage: gms_load_bench [FRAMES [GRID]]\n"
    "Measures the GMS reader against floors and other loaders on a generated torus animation\n"
    "of FRAMES frames of GRID x GRID vertices (defaults 16 and 256), the scene's dance and many\n"
    "small frames, in this process (best of rounds) and once per fresh process.\n";

int run(int argc, char** argv);

} // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gms_load_bench: %s\n", e.what());
        return 1;
    }
}

namespace {

int run(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--fresh-load")
        return freshLoadChild(argv[2], argv[3], argv[4][0] == '1');
    if (argc == 4 && std::string(argv[1]) == "--peak-memory") {
        MemoryFigures figures;
        const auto load = [&] {
            figures = peakOfOneLoad(argv[2]);
            return Loaded();
        };
        if (argv[3][0] == '1')
            onOneCore(load);
        else
            load();
        return write(1, &figures, sizeof figures) == sizeof figures ? 0 : 1;
    }
    if (argc > 1 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::printf("%s", kUsage);
        return 0;
    }
    const auto count = [](const char* text) {
        int value = 0;
        const char* end = text + std::strlen(text);
        const auto [stop, error] = std::from_chars(text, end, value);
        return error == std::errc() && stop == end && value > 0 ? value : 0;
    };
    const int frameCount = argc > 1 ? count(argv[1]) : 16;
    const int grid = argc > 2 ? count(argv[2]) : 256;
    if (argc > 3 || frameCount < 1 || grid < 3) {
        std::fprintf(stderr, "%s", kUsage);
        return 2;
    }
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("korveldwarf-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const auto file = [&folder](const char* name) { return (folder / name).string(); };
    const cpu_set_t all = allCores();
    const int cores = CPU_COUNT(&all);
    std::printf("%d cores. Generating the files ...\n", cores);

    {
        std::vector<MeshFrame> torus;
        for (int k = 0; k < frameCount; ++k)
            torus.push_back(torusFrame(grid, grid, k));
        writeGms(file("torus.gms"), torus);
        writeObj(file("torus.obj"), torus);
    }
    {
        // The scene's dance, and the same frames as OBJ.
        TGLMultyMesh dance;
        dance.LoadFromFile(KORVELDWARF_DANCE_FILE);
        std::vector<MeshFrame> frames;
        for (const TGLMesh* m : *dance.Meshes)
            frames.push_back({{m->Vertices, m->Vertices + m->VertexCount},
                              {m->Faces, m->Faces + m->FaceCount},
                              {m->FaceNormals, m->FaceNormals + m->FaceCount},
                              {m->VertexNormals, m->VertexNormals + m->VertexCount},
                              {},
                              {}});
        writeObj(file("dance.obj"), frames);
        std::filesystem::copy_file(KORVELDWARF_DANCE_FILE, file("dance.gms"));
    }
    {
        // One frame of a million vertices, as `gms import` makes of a big static model.
        writeGms(file("big.gms"), {torusFrame(1000, 1000, 0)});
    }
    {
        // Frames just over 4 KiB: 171 vertices and no faces.
        std::vector<MeshFrame> small;
        for (int k = 0; k < 10000; ++k)
            small.push_back(torusFrame(9, 19, k, false));
        writeGms(file("small.gms"), small);
    }

    {
        // One number of 64 MiB digits: its time grows with its length, no faster, and its
        // memory not at all (it is taken in pieces as it streams past).
        std::ofstream(file("long.gms"), std::ios::binary)
            << "New object\nnumverts numfaces\n1 0\n\n"
            << std::string(64 << 20, '7') << " 1 1\n";
        const double t = bestOfRounds({{"", [&] { return ourLoad(file("long.gms")); }, 3}})[0];
        // On all cores every thread looking for block starts holds up to 1 MiB of the line
        // before the line is left to one pass.
        const MemoryFigures all = measureLoadMemory(file("long.gms"), false);
        const MemoryFigures one = measureLoadMemory(file("long.gms"), true);
        std::printf(
            "\nA vertex with a number of 64 MiB digits: loaded in %.3f s, peak memory %.1f MB"
            " (%.1f MB on one core)\n",
            t, all.peakBytes / 1e6, one.peakBytes / 1e6);
    }

    const std::string torusTitle = "Torus, " + std::to_string(frameCount) + " frames of " +
                                   std::to_string(grid) + " x " + std::to_string(grid) +
                                   " (long numbers)";
    const FileFigures torus = measure(torusTitle.c_str(), file("torus.gms"), file("torus.obj"));
    const FileFigures dance =
        measure("The scene's dance 3/1.gms (short numbers)", file("dance.gms"), file("dance.obj"));
    const FileFigures small =
        measure("10,000 frames of 171 vertices (small frames)", file("small.gms"), "");
    const FileFigures big =
        measure("One frame of 1000 x 1000 (a large static model)", file("big.gms"), "");

    constexpr int kFreshRuns = 20;
    const std::vector<FreshContender> freshContenders{
        {"GMS load, one core", "gms", true},
        {"GMS load, all cores", "gms", false},
        {"tinyobjloader, OBJ, one core", "obj", true},
    };
    std::printf("\n%s, one load per fresh process, %d runs each:\n", torusTitle.c_str(),
                kFreshRuns);
    std::printf("  %-38s %8s %8s %8s %8s\n", "", "median", "90th", "user", "system");
    const std::vector<FreshFigures> fresh =
        freshLoads(freshContenders, file("torus.gms"), file("torus.obj"), kFreshRuns);
    for (std::size_t i = 0; i < fresh.size(); ++i)
        std::printf("  %-38s %8.4f %8.4f %8.4f %8.4f\n", freshContenders[i].name, fresh[i].median,
                    fresh[i].p90, fresh[i].user, fresh[i].system);
    std::filesystem::remove_all(folder);

    // With fewer than 8 cores the all-core goals scale with the cores.
    const double n = cores;
    const double tinyGoal = cores >= 8 ? 20 : 6.5 + 2 * (n - 1);
    const double plainGoal = cores >= 8 ? 3 : std::min(3.0, 1 + 0.5 * (n - 1));
    const double readGoal = cores >= 8 ? 3 : std::max(3.0, 12 / n);
    std::printf("\nGoals (%d cores):\n", cores);
    goal("all cores: tinyobjloader time / ours, torus", torus.tiny / torus.ours, tinyGoal, true);
    goal("all cores: plain loader time / ours, 3/1.gms", dance.plain / dance.ours, plainGoal, true);
    goal("all cores: ours / read floor, torus", torus.ours / torus.read, readGoal, false);
    goal("one core: tinyobjloader time / ours, torus", torus.tiny / torus.oursOneCore, 6.5, true);
    goal("one large frame: one core / all cores", big.oursOneCore / big.ours,
         cores >= 8 ? 4.0 : 0.5 * n, true);
    goal("one core: plain loader time / ours, 3/1.gms", dance.plain / dance.oursOneCore, 1.0, true);
    goal("fresh processes, one core: tinyobjloader median / ours, torus",
         fresh[2].median / fresh[0].median, 6.5, true);
    goal("fresh processes, one core: our 90th percentile / median", fresh[0].p90 / fresh[0].median,
         1.3, false);
    goal("fresh processes, all cores: our 90th percentile / median", fresh[1].p90 / fresh[1].median,
         1.3, false);
    std::printf("Other ratios:\n");
    ratio("all cores: assimp time / ours, torus", torus.assimp / torus.ours);
    ratio("all cores: ours / wc -l, torus", torus.ours / torus.wc);
    ratio("all cores: tinyobjloader time / ours, 3/1.gms", dance.tiny / dance.ours);
    ratio("all cores: ours / read floor, 3/1.gms", dance.ours / dance.read);
    ratio("one core: ours / read floor, torus", torus.oursOneCore / torus.read);
    ratio("all cores: plain loader time / ours, small frames", small.plain / small.ours);
    ratio("one core: plain loader time / ours, small frames", small.plain / small.oursOneCore);
    std::printf("Memory (goal: 1.25 plus a fixed buffer of 16 windows of 256 KiB):\n");
    for (const auto& [name, f] :
         {std::pair{"torus", torus}, {"3/1.gms", dance}, {"small frames", small}})
        for (const auto& [cores, m] :
             {std::pair{"all cores", f.memory}, {"one core", f.memoryOneCore}}) {
            // The fixed buffer: a 256 KiB window for each reading thread, and the page tables.
            const std::string what = std::string("peak / arrays, ") + name + ", " + cores;
            goal(what.c_str(), static_cast<double>(m.peakBytes) / static_cast<double>(m.arrayBytes),
                 1.25 + (16.0 * 0.25 * 1024 * 1024) / static_cast<double>(m.arrayBytes), false);
        }
    return 0;
}

} // namespace
