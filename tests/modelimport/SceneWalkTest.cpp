// Mutants of models through every walk of ours, in this process (under AddressSanitizer in
// the sanitized build): the import as the child runs it (our own MD3, MDL and OBJ
// readers, the Quake III player, the scene's pose, the list of what is left out), the
// first pose alone, and the description. Each mutant runs in a process of its own; where
// one dies, assimp alone is given the same file, and a death that assimp alone does not
// share is ours.

#include "AssimpImport.h"
#include "ModelFiles.h"
#include "TempFolder.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

enum class End { Fine, Died, Hung };

// `work` in a child process, its exceptions the import's own messages, its standard error
// kept in `err`.
End InChild(const std::function<void()>& work, const std::string& err) {
    const pid_t child = fork();
    if (child == 0) {
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(e, STDERR_FILENO);
        alarm(3);
        try {
            work();
        } catch (const std::exception&) {
        }
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) return End::Hung;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? End::Fine : End::Died;
}

void OurWalks(const std::string& model) {
    const auto noProgress = [](std::size_t, std::size_t) {};
    ImportOptions options;
    options.Models = {model};
    try {
        ImportModelsInProcess(options, noProgress);
    } catch (const EImportError&) {
    }
    options.FrameLimit = 1;
    options.Facets = true;
    try {
        ImportModelsInProcess(options, noProgress);
    } catch (const EImportError&) {
    }
    if (!fs::is_directory(model)) DescribeModelInProcess(model);
}

void AssimpAlone(const std::string& model) {
    Assimp::Importer importer;
    importer.ReadFile(model, aiProcess_ValidateDataStructure | aiProcess_Triangulate |
                                 aiProcess_SortByPType | aiProcess_JoinIdenticalVertices);
}

std::string Mutant(std::string bytes, std::mt19937& random) {
    if (bytes.empty()) return bytes;
    switch (random() % 4) {
    case 0:
        bytes.resize(random() % bytes.size());
        break;
    case 1:
    case 2: { // a run of zeros or of ones
        const std::size_t at = random() % bytes.size();
        const std::size_t run = std::min<std::size_t>(1 + random() % 16, bytes.size() - at);
        std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), run,
                    random() % 2 ? '\0' : '\xff');
        break;
    }
    default:
        for (unsigned n = 1 + random() % 8; n > 0; --n)
            bytes[random() % bytes.size()] = static_cast<char>(random());
    }
    return bytes;
}

// Our own writers' models, of the formats our own readers and our pose walk, and a few of
// Debian's test models of other kinds.
std::vector<std::string> Originals(const TempFolder& folder) {
    Md3Fixture md3;
    md3.Frames = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}};
    md3.Faces = {{0, 1, 2}};
    md3.Tags = {{"tag_x", {{0, 0, 0}, {0, 0, 1}}, {}}};
    md3.Shader = true;
    WriteMd3(folder.File("m.md3"), md3);
    WriteMdl(folder.File("m.mdl"), 3);
    WriteMd2(folder.File("m.md2"), 3);
    WriteTwoBoneGltf(folder.File("bones.gltf"));
    WriteMorphGltf(folder.File("morph.gltf"), 0.5f, true);
    WriteShapeKeyFbx(folder.File("shape.fbx"), 50);
    WriteObj(folder.File("m.obj"), {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    std::vector<std::string> originals{"m.md3",      "m.mdl",     "m.md2", "bones.gltf",
                                       "morph.gltf", "shape.fbx", "m.obj"};
    for (std::string& name : originals)
        name = folder.File(name);
    for (const char* model :
         {"glTF2/BoxTextured-glTF-Binary/BoxTextured.glb", "MD5/SimpleCube.md5mesh",
          "X/anim_test.x", "MS3D/twospheres.ms3d", "B3D/WusonBlitz.b3d", "3DS/RotatingCube.3DS",
          "Collada/duck.dae", "PLY/cube.ply"}) {
        const fs::path path = fs::path(ASSIMP_MODELS) / model;
        if (fs::exists(path)) originals.push_back(path.string());
    }
    return originals;
}

std::uint32_t Int32At(const std::string& bytes, std::size_t at) {
    std::uint32_t value;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

void PutInt32(std::string& bytes, std::size_t at, std::uint32_t value) {
    std::memcpy(bytes.data() + at, &value, 4);
}

// An MD3 of two surfaces, the second emptied by a run of 11 zeros over its counts of
// vertices and triangles: assimp's loader (which `gms info` reads it with) skips it and
// leaves a mesh unset in a scene still unvalidated, which our list of what the file
// holds walked.
TEST(SceneWalks, AnMd3WithAnEmptySurfaceIsToldNotCrashedOn) {
    TempFolder folder;
    Md3Fixture md3;
    md3.Frames = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};
    md3.Faces = {{0, 1, 2}};
    md3.Shader = true;
    WriteMd3(folder.File("one.md3"), md3);
    std::string bytes = ReadFile(folder.File("one.md3"));
    const std::uint32_t surfaces = Int32At(bytes, 100),
                        surfaceSize = Int32At(bytes, surfaces + 104);
    bytes.insert(surfaces + surfaceSize, bytes.substr(surfaces, surfaceSize));
    PutInt32(bytes, 84, 2);                                  // surfaces
    PutInt32(bytes, 104, Int32At(bytes, 104) + surfaceSize); // the file's end
    bytes.replace(surfaces + surfaceSize + 80, 11, 11, '\0');
    const std::string mutant = folder.Write("two.md3", bytes);
    EXPECT_EQ(InChild([&] { DescribeModelInProcess(mutant); }, folder.File("err")), End::Fine)
        << ReadFile(folder.File("err"));
}

TEST(SceneWalks, MutantsDieInOurWalksNoMoreThanInAssimpAlone) {
    TempFolder folder;
    std::mt19937 random(20270103);
    int ours = 0, assimps = 0, runs = 0;
    for (const std::string& original : Originals(folder)) {
        const std::string bytes = ReadFile(original);
        const std::string extension = fs::path(original).extension().string();
        for (int i = 0; i < 12; ++i, ++runs) {
            const std::string mutant = folder.Write("mutant" + extension, Mutant(bytes, random));
            if (InChild([&] { OurWalks(mutant); }, folder.File("err")) != End::Died) continue;
            const std::string report = ReadFile(folder.File("err"));
            if (InChild([&] { AssimpAlone(mutant); }, folder.File("err")) == End::Died) {
                ++assimps;
                continue;
            }
            ++ours;
            ADD_FAILURE() << "mutant " << i << " of " << original << " died in our walk:\n"
                          << report;
        }
    }
    // A Quake III player, one of its parts a mutant at a time.
    fs::create_directory(folder.File("player"));
    WritePlayer(folder.File("player"));
    for (const char* part : {"lower.md3", "upper.md3", "head.md3", "animation.cfg"}) {
        const std::string path = folder.File(std::string("player/") + part);
        const std::string bytes = ReadFile(path);
        for (int i = 0; i < 6; ++i, ++runs) {
            folder.Write(std::string("player/") + part, Mutant(bytes, random));
            if (InChild([&] { OurWalks(folder.File("player")); }, folder.File("err")) ==
                End::Died) {
                ++ours;
                ADD_FAILURE() << "mutant " << i << " of the player's " << part
                              << " died in our walk:\n"
                              << ReadFile(folder.File("err"));
            }
        }
        folder.Write(std::string("player/") + part, bytes);
    }
    std::printf("%d mutants: %d died in assimp alone, %d in our walks\n", runs, assimps, ours);
}

} // namespace
