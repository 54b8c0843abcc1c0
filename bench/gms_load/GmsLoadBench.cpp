// How fast the GMS reader loads a large animation, against two yardsticks on the same
// geometry: tinyobjloader reading it as an OBJ file, and a plain scan that only counts the
// GMS file's lines (the floor no reader can beat). Also the reader's peak memory against
// the size of the arrays it fills.
//
//   gms_load_bench [FRAMES [GRID]]    defaults: 16 frames of a 256 x 256 torus
//
// The files are generated into a temporary folder and removed at the end.

#include "GmsWriter.h"
#include "Mesh.h"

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
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Frame {
    std::vector<TVertex> vertices, faceNormals, vertexNormals;
    std::vector<TFace> faces;
};

TVertex normalised(TVertex v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 0 ? TVertex{v.x / length, v.y / length, v.z / length} : v;
}

// A torus of grid x grid vertices whose surface ripples a little further each frame.
Frame torusFrame(int grid, int index) {
    constexpr float kPi = 3.14159265358979f;
    Frame f;
    const float phase = 0.4f * static_cast<float>(index);
    for (int i = 0; i < grid; ++i) {
        for (int j = 0; j < grid; ++j) {
            const float u = 2 * kPi * static_cast<float>(i) / static_cast<float>(grid);
            const float v = 2 * kPi * static_cast<float>(j) / static_cast<float>(grid);
            const float tube = 0.35f + 0.03f * std::sin(5 * u + 3 * v + phase);
            const TVertex n{std::cos(u) * std::cos(v), std::sin(u) * std::cos(v), std::sin(v)};
            f.vertices.push_back({std::cos(u) + tube * n.x, std::sin(u) + tube * n.y, tube * n.z});
            f.vertexNormals.push_back(n);
        }
    }
    const auto at = [grid](int i, int j) { return (i % grid) * grid + (j % grid); };
    for (int i = 0; i < grid; ++i) {
        for (int j = 0; j < grid; ++j) {
            f.faces.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            f.faces.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    }
    for (const TFace& t : f.faces) {
        const TVertex &a = f.vertices[t.a], &b = f.vertices[t.b], &c = f.vertices[t.c];
        const TVertex e{b.x - a.x, b.y - a.y, b.z - a.z}, g{c.x - a.x, c.y - a.y, c.z - a.z};
        f.faceNormals.push_back(
            normalised({e.y * g.z - e.z * g.y, e.z * g.x - e.x * g.z, e.x * g.y - e.y * g.x}));
    }
    return f;
}

void appendReal(std::string& out, float value) {
    char text[32];
    out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// The same geometry as OBJ: positions and normals per vertex, faces naming both.
void writeObj(const std::string& path, const std::vector<Frame>& frames) {
    std::ofstream out(path, std::ios::binary);
    std::size_t base = 1;
    for (std::size_t k = 0; k < frames.size(); ++k) {
        std::string text = "o frame" + std::to_string(k) + "\n";
        for (const char* kind : {"v ", "vn "}) {
            const auto& items = kind[1] == 'n' ? frames[k].vertexNormals : frames[k].vertices;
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
        for (const TFace& t : frames[k].faces) {
            text += 'f';
            for (const std::int32_t corner : {t.a, t.b, t.c}) {
                const std::string n = std::to_string(base + static_cast<std::size_t>(corner));
                text += ' ' + n + "//" + n;
            }
            text += '\n';
        }
        base += frames[k].vertices.size();
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

double seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The machine may be shared, so the contenders take turns over several rounds and each keeps
// its best time: a busy moment then slows one round of each, not one contender.
std::vector<double> bestOfRounds(const std::vector<std::function<void()>>& contenders,
                                 int rounds = 5) {
    std::vector<double> best(contenders.size(), 1e300);
    for (int round = 0; round < rounds; ++round)
        for (std::size_t i = 0; i < contenders.size(); ++i)
            best[i] = std::min(best[i], seconds(contenders[i]));
    return best;
}

std::size_t countLines(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY);
    std::vector<char> buffer(1 << 20);
    std::size_t lines = 0;
    for (ssize_t n; (n = read(fd, buffer.data(), buffer.size())) > 0;)
        lines += static_cast<std::size_t>(std::count(buffer.data(), buffer.data() + n, '\n'));
    close(fd);
    return lines;
}

long long statusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0) return std::atoll(line.c_str() + std::strlen(field));
    return -1;
}

struct MemoryFigures {
    long long peakBytes = 0;  // peak resident size during the load, above the start
    long long arrayBytes = 0; // the four arrays of every frame
};

// Loads once in a child process whose peak resident size starts at its current size, so
// the figure holds the load alone.
MemoryFigures measureLoadMemory(const std::string& path) {
    int channel[2];
    if (pipe(channel) != 0) throw std::runtime_error("pipe");
    const pid_t child = fork();
    if (child == 0) {
        std::ofstream("/proc/self/clear_refs") << "5"; // resets the peak to the current size
        const long long start = statusKiB("VmRSS:");
        MemoryFigures figures;
        {
            TGLMultyMesh mesh;
            mesh.LoadFromFile(path);
            figures.peakBytes = (statusKiB("VmHWM:") - start) * 1024;
            for (const TGLMesh* frame : *mesh.Meshes)
                figures.arrayBytes += 24LL * (frame->VertexCount + frame->FaceCount);
        }
        if (write(channel[1], &figures, sizeof figures) != sizeof figures) _exit(1);
        _exit(0);
    }
    MemoryFigures figures;
    if (read(channel[0], &figures, sizeof figures) != sizeof figures)
        throw std::runtime_error("the measuring process failed");
    waitpid(child, nullptr, 0);
    close(channel[0]);
    close(channel[1]);
    return figures;
}

} // namespace

int main(int argc, char** argv) {
    const int frameCount = argc > 1 ? std::atoi(argv[1]) : 16;
    const int grid = argc > 2 ? std::atoi(argv[2]) : 256;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("korveldwarf-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string gmsPath = (folder / "dance.gms").string();
    const std::string objPath = (folder / "dance.obj").string();

    std::printf("Generating %d frames of a %d x %d torus ...\n", frameCount, grid, grid);
    {
        std::vector<Frame> frames;
        for (int k = 0; k < frameCount; ++k)
            frames.push_back(torusFrame(grid, k));
        std::vector<GmsFrame> views;
        for (const Frame& f : frames)
            views.push_back({f.vertices, f.faces, f.faceNormals, f.vertexNormals});
        WriteGmsFile(gmsPath, views);
        writeObj(objPath, frames);
    }
    const double gmsMB = static_cast<double>(std::filesystem::file_size(gmsPath)) / 1e6;
    const double objMB = static_cast<double>(std::filesystem::file_size(objPath)) / 1e6;
    std::printf("GMS file %.1f MB, OBJ file %.1f MB (%d vertices, %d triangles a frame)\n\n", gmsMB,
                objMB, grid * grid, 2 * grid * grid);

    std::size_t lines = 0;
    int loadedFrames = 0;
    std::size_t objVertices = 0;
    const std::vector<double> best = bestOfRounds({
        [&] { lines = countLines(gmsPath); },
        [&] {
            TGLMultyMesh mesh;
            mesh.LoadFromFile(gmsPath);
            loadedFrames = mesh.FrameCount();
        },
        [&] {
            tinyobj::ObjReader reader; // with its default configuration, as it is commonly used
            if (!reader.ParseFromFile(objPath))
                throw std::runtime_error("tinyobjloader: " + reader.Error());
            objVertices = reader.GetAttrib().vertices.size() / 3;
        },
    });
    const double scan = best[0], ours = best[1], tiny = best[2];

    const MemoryFigures memory = measureLoadMemory(gmsPath);
    std::filesystem::remove_all(folder);

    std::printf("%-34s %9s %10s\n", "", "seconds", "MB/s");
    std::printf("%-34s %9.3f %10.0f   (%zu lines)\n", "line count scan of the GMS file", scan,
                gmsMB / scan, lines);
    std::printf("%-34s %9.3f %10.0f   (%d frames)\n", "GMS load (TGLMultyMesh)", ours, gmsMB / ours,
                loadedFrames);
    std::printf("%-34s %9.3f %10.0f   (%zu vertices)\n", "OBJ load (tinyobjloader)", tiny,
                objMB / tiny, objVertices);
    std::printf("\ntinyobjloader time / GMS load time   %6.2f   (goal: at least 6)\n", tiny / ours);
    std::printf("GMS load time / line scan time       %6.2f\n", ours / scan);
    std::printf("peak memory of the load              %6.1f MB\n", memory.peakBytes / 1e6);
    std::printf("arrays it fills                      %6.1f MB\n", memory.arrayBytes / 1e6);
    std::printf("peak / arrays                        %6.3f   (goal: at most 1.25 plus a fixed "
                "buffer)\n",
                static_cast<double>(memory.peakBytes) / static_cast<double>(memory.arrayBytes));
    return 0;
}
