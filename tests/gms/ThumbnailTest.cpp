// The thumbnailer as a file manager runs it: the entry's own command line, with the build's
// programs first on the PATH, on model files of each kind the viewer opens, plainly and
// inside a bwrap sandbox that holds only the system folders, the input's folder and the
// output's folder; and on hostile models, which must fail within the time limit.

#include "GmsWriter.h"
#include "KernelFeature.h"
#include "MeshFrame.h"
#include "ModelFiles.h"
#include "Pictures.h"
#include "TempFolder.h"

#include <chrono>
#include <cmath>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The entry's Exec line with its field codes filled in, each value quoted for the shell.
std::string EntryCommand(int size, const std::string& input, const std::string& output) {
    std::istringstream entry(ReadFile(THUMBNAILER_ENTRY));
    std::string line, command;
    while (std::getline(entry, line))
        if (line.rfind("Exec=", 0) == 0) command = line.substr(5);
    const auto quoted = [](const std::string& text) {
        std::string q = "'";
        for (const char c : text)
            q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    };
    std::string filled;
    for (std::size_t i = 0; i < command.size(); ++i) {
        if (command[i] == '%' && i + 1 < command.size()) {
            const char code = command[++i];
            if (code == 's')
                filled += std::to_string(size);
            else if (code == 'i')
                filled += quoted(input);
            else if (code == 'o')
                filled += quoted(output);
            else
                ADD_FAILURE() << "a field code the thumbnailer does not fill: %" << code;
        } else {
            filled += command[i];
        }
    }
    return filled;
}

// As GNOME's thumbnailer sandbox has it: the system read-only, no network, no other
// process, the environment cleared; the build tree stands for the installed programs.
std::vector<std::string> SandboxPrefix(const std::string& input, const std::string& output) {
    const std::string inputFolder = fs::path(input).parent_path().string();
    const std::string outputFolder = fs::path(output).parent_path().string();
    return {"bwrap",
            "--ro-bind",
            "/usr",
            "/usr",
            "--symlink",
            "usr/lib",
            "/lib",
            "--symlink",
            "usr/lib64",
            "/lib64",
            "--symlink",
            "usr/bin",
            "/bin",
            "--symlink",
            "usr/sbin",
            "/sbin",
            "--ro-bind-try",
            "/etc/ld.so.cache",
            "/etc/ld.so.cache",
            "--proc",
            "/proc",
            "--dev",
            "/dev",
            "--ro-bind",
            BUILD_TREE,
            BUILD_TREE,
            "--ro-bind",
            inputFolder,
            inputFolder,
            "--bind",
            outputFolder,
            outputFolder,
            "--unshare-all",
            "--die-with-parent",
            "--clearenv",
            "--setenv",
            "PATH",
            fs::path(GMS_PROGRAM).parent_path().string() + ":/usr/bin",
            "--chdir",
            "/"};
}

struct EntryRun {
    int exitCode = -1; // -1 when ended by a signal
    std::string err;
    double seconds = 0;
};

// A variable the thumbnailer's environment holds beside PATH, in the sandbox too.
struct Setting {
    std::string name, value;
};

EntryRun RunEntry(int size, const std::string& input, const std::string& output, bool sandboxed,
                  const std::vector<Setting>& settings = {}) {
    std::vector<std::string> words =
        sandboxed ? SandboxPrefix(input, output) : std::vector<std::string>{};
    if (sandboxed)
        for (const Setting& s : settings)
            words.insert(words.end(), {"--setenv", s.name, s.value});
    words.insert(words.end(), {"/bin/sh", "-c", EntryCommand(size, input, output)});
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    TempFolder logs;
    const std::string err = (logs.Path() / "err").string();
    const std::string path = fs::path(GMS_PROGRAM).parent_path().string() + ":" +
                             (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(e, STDERR_FILENO);
        setenv("PATH", path.c_str(), 1);
        for (const Setting& s : settings)
            setenv(s.name.c_str(), s.value.c_str(), 1);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EntryRun run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = ReadFile(err);
    return run;
}

// The viewer's colour (0.4, 0.6, 0.6) under any amount of its light: green equals blue, red
// two thirds of it.
bool IsModelColour(const std::uint8_t* p) {
    return p[1] >= 20 && std::abs(p[1] - p[2]) <= 2 && std::abs(3 * p[0] - 2 * p[1]) <= 9;
}

// The colour lit head-on: 0.2 of ambient light plus full diffuse.
bool IsLitHeadOn(const std::uint8_t* p) {
    return std::abs(p[0] - 122) <= 2 && std::abs(p[1] - 184) <= 2 && std::abs(p[2] - 184) <= 2;
}

// The share of the picture the model covers: a model in its own colours may have any.
double ModelShare(const Image& image) {
    std::size_t model = 0;
    for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4)
        model += !IsPink(image.rgba.data() + i);
    return static_cast<double>(model) / (image.rgba.size() / 4);
}

// A unit cube's corners and its twelve triangles, wound outwards.
const std::vector<TVertex> kCube = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                    {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
const std::vector<TFace> kCubeFaces = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7},
                                       {0, 1, 5}, {0, 5, 4}, {2, 3, 7}, {2, 7, 6},
                                       {1, 2, 6}, {1, 6, 5}, {0, 4, 7}, {0, 7, 3}};

// MD2 winds its front faces the other way round.
std::vector<TFace> Reversed(const std::vector<TFace>& faces) {
    std::vector<TFace> out;
    for (const TFace& f : faces)
        out.push_back({f.a, f.c, f.b});
    return out;
}

std::vector<TVertex> Scaled(const std::vector<TVertex>& corners, TVertex by) {
    std::vector<TVertex> out;
    for (const TVertex& v : corners)
        out.push_back({v.x * by.x, v.y * by.y, v.z * by.z});
    return out;
}

struct ModelCase {
    std::string name;
    std::function<std::string(const TempFolder&)> write; // the model's path
    bool cube;                                           // a cube face on, filling the height
};

std::vector<ModelCase> ModelCases() {
    std::vector<ModelCase> cases = {
        {"cube.obj",
         [](const TempFolder& f) {
             const std::string path = (f.Path() / "cube.obj").string();
             WriteObj(path, Scaled(kCube, {8, 8, 8}), kCubeFaces);
             return path;
         },
         true},
        // Its later keyframes are a long bar: a picture of them, or of the box of all of
        // them, leaves the top of the square empty.
        {"keyframes.md2",
         [](const TempFolder& f) {
             const std::string path = (f.Path() / "keyframes.md2").string();
             const std::vector<TVertex> bar = Scaled(kCube, {-400, 10, 10});
             WriteKeyframeMd2(path, {Scaled(kCube, {40, 40, 40}), bar, bar}, Reversed(kCubeFaces));
             return path;
         },
         true},
        {"skinned tube.gltf",
         [](const TempFolder& f) {
             const std::string path = (f.Path() / "skinned tube.gltf").string();
             WriteSkinnedTube(path, 12, 16, 3, 1.0f);
             return path;
         },
         false},
    };
    // Debian's assimp test models: a static glTF, a skinned FBX, a keyframe MD2 and others.
    for (const char* model :
         {"glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb",
          "FBX/animation_with_skeleton.fbx", "MD2/faerie.md2", "Collada/duck.dae",
          "3DS/RotatingCube.3DS", "PLY/Wuson.ply", "STL/Spider_binary.stl"}) {
        const std::string path = std::string("/usr/share/assimp/models/") + model;
        cases.push_back({fs::path(model).filename().string(),
                         [path](const TempFolder&) { return path; }, false});
    }
    return cases;
}

void CheckModelPictures(bool sandboxed) {
    for (const ModelCase& c : ModelCases()) {
        SCOPED_TRACE(c.name);
        TempFolder in, out;
        const std::string input = c.write(in);
        ASSERT_TRUE(fs::is_regular_file(input)) << input;
        const std::string png = (out.Path() / "thumbnail.png").string();
        const EntryRun run = RunEntry(128, input, png, sandboxed);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const Image image = ReadPng(png);
        ASSERT_EQ(image.width, 128);
        ASSERT_EQ(image.height, 128);
        EXPECT_TRUE(IsPink(image.at(0, 0)));
        EXPECT_TRUE(IsPink(image.at(1, 1)));
        EXPECT_GT(ModelShare(image), 0.002);
        if (c.cube) {
            EXPECT_TRUE(IsLitHeadOn(image.at(0.5, 0.5)));
            EXPECT_TRUE(IsModelColour(image.at(0.5, 0.15)));
        }
    }
}

// Models that crash, abort or hang assimp: each a message and exit 1 within the thumbnail's
// time limit (5 s, where an import's own is 60 s: the slack is for a loaded machine and the
// sandbox's start), and nothing in the output's folder. The import's limit is cut to 1 s
// from the environment, so the hanging ones do not wait out the 4 s of its own.
void CheckHostileModels(bool sandboxed) {
    for (const auto& fixture : fs::directory_iterator(HOSTILE_FIXTURES)) {
        const std::string input = fixture.path().string();
        SCOPED_TRACE(input);
        TempFolder out;
        const EntryRun run = RunEntry(128, input, (out.Path() / "thumbnail.png").string(),
                                      sandboxed, {{"KORVELDWARF_IMPORT_SECONDS", "1"}});
        EXPECT_EQ(run.exitCode, 1) << run.err;
        // The import's own reason, naming the file: the child ran, in the sandbox too.
        EXPECT_NE(run.err.find("gms: "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(input), std::string::npos) << run.err;
        EXPECT_LT(run.seconds, 15.0);
        EXPECT_TRUE(fs::is_empty(out.Path()));
    }
}

// Why bwrap cannot make a sandbox here (its own words), or empty where it can: the kernel
// refuses the namespaces it needs in a plain chroot and in many containers.
std::string BwrapRefusal() {
    TempFolder logs;
    const std::string err = (logs.Path() / "err").string();
    const pid_t child = fork();
    if (child == 0) {
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(e, STDERR_FILENO);
        execlp("bwrap", "bwrap", "--ro-bind", "/", "/", "--unshare-all", "--die-with-parent",
               "/bin/true", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "";
    std::string said = ReadFile(err);
    while (!said.empty() && said.back() == '\n')
        said.pop_back();
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) said = "bwrap is not installed";
    return "the kernel refuses the file manager's sandbox its namespaces here (a plain chroot, "
           "or a container): " +
           said;
}

TEST(Thumbnailer, ModelsOfEachKindGiveTheirPicture) {
    CheckModelPictures(false);
}

TEST(Thumbnailer, ModelsOfEachKindGiveTheirPictureInTheFileManagersSandbox) {
    const std::string refusal = BwrapRefusal();
    SKIP_UNLESS_KERNEL_HAS(refusal.empty(), refusal);
    CheckModelPictures(true);
}

TEST(Thumbnailer, HostileModelsFailWithinTheLimitAndLeaveNoPicture) {
    CheckHostileModels(false);
}

TEST(Thumbnailer, HostileModelsFailWithinTheLimitAlsoInTheFileManagersSandbox) {
    const std::string refusal = BwrapRefusal();
    SKIP_UNLESS_KERNEL_HAS(refusal.empty(), refusal);
    CheckHostileModels(true);
}

// With the import's own 4 s, a model that hangs assimp is still told by the import, before
// the thumbnail's 5 s end it as a whole; a longer limit in the environment is not taken.
TEST(Thumbnailer, AHangIsToldByTheImportBeforeTheThumbnailsLimit) {
    const std::string input = std::string(HOSTILE_FIXTURES) + "/ply-hangs.ply";
    TempFolder out;
    const EntryRun run = RunEntry(128, input, (out.Path() / "thumbnail.png").string(), false,
                                  {{"KORVELDWARF_IMPORT_SECONDS", "60"}});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("assimp took too long reading " + input + ": gave up after 4 s"),
              std::string::npos)
        << run.err;
    EXPECT_TRUE(fs::is_empty(out.Path()));
}

// Thunar's tumbler makes the output file, keeps it open and reads the picture back through
// its descriptor: the picture must be in that file, not in a new one renamed over it.
TEST(Thumbnailer, AFileManagerHoldingTheOutputOpenReadsThePictureThroughIt) {
    TempFolder in, out;
    MeshFrame cube;
    cube.Vertices = Scaled(kCube, {8, 8, 8});
    cube.Faces = kCubeFaces;
    ComputeNormals(cube);
    const std::string gms = (in.Path() / "cube.gms").string();
    WriteGmsFile(gms, std::vector<GmsFrame>{ViewOf(cube)});
    for (const std::string& input :
         {gms, std::string("/usr/share/assimp/models/glTF2/2CylinderEngine-glTF-Binary/"
                           "2CylinderEngine.glb")}) {
        SCOPED_TRACE(input);
        const std::string png = (out.Path() / "tumbler-XXXXXX.png").string();
        const int kept = open(png.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(kept, 0);
        const EntryRun run = RunEntry(128, input, png, false);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const Image image = ReadPng("/proc/self/fd/" + std::to_string(kept));
        close(kept);
        EXPECT_EQ(image.width, 128);
        EXPECT_EQ(image.height, 128);
        if (image.width > 0) {
            EXPECT_TRUE(IsPink(image.at(0, 0)));
        }
        EXPECT_EQ(fs::directory_iterator(out.Path())->path(), png); // and nothing beside it
        fs::remove(png);
    }
}

} // namespace
