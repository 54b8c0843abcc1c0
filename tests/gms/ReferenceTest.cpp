// The files a model names, as gms reads them: those in the model's folder and below it;
// one outside (absolute, through "..", through a symlink) is left out with a warning
// that names it, or is the import's error where the frames need it, and --read-anywhere
// reads it. Each command that imports keeps to the rule; the thumbnailer reads its input
// alone.

#include "RunProgram.h"
#include "TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// A triangle's three corners as a glTF buffer: 36 bytes of floats.
std::string TriangleBytes() {
    const float corners[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    return std::string(reinterpret_cast<const char*>(corners), sizeof corners);
}

// A glTF of one triangle whose corners are in the buffer at `uri`.
std::string GltfWithBuffer(const std::string& uri) {
    return R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],
"meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],
"buffers":[{"uri":")" +
           uri + R"(","byteLength":36}],
"bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":36}],
"accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3",
"min":[0,0,0],"max":[1,1,0]}]})";
}

constexpr char kTriangleObj[] = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";

struct Refused {
    std::string name;      // how the model names the file
    std::string reference; // the name the message gives it
};

// A secret beside the model's folder, named in each way that leaves it.
TEST(References, ABufferOutsideTheModelsFolderIsNotReadAndTheImportFailsSayingWhy) {
    TempFolder folder;
    folder.Write("secret.bin", TriangleBytes());
    fs::create_directory(folder.Path() / "model");
    fs::create_symlink(folder.Path() / "secret.bin", folder.Path() / "model" / "link.bin");
    const std::string upward = "../../../../../../../../.." + folder.File("secret.bin");
    for (const Refused& c :
         std::vector<Refused>{{"../secret.bin", "../secret.bin"},
                              {upward, upward},
                              {"link.bin", "link.bin"},
                              {folder.File("secret.bin"), folder.File("secret.bin")}}) {
        SCOPED_TRACE(c.name);
        folder.Write("model/m.gltf", GltfWithBuffer(c.name));
        fs::remove(folder.Path() / "model" / "out.gms");
        // In the model's folder, so that an absolute name reaches assimp as it stands.
        const ProgramRun run =
            RunGmsIn(folder.File("model"), {"import", "m.gltf", "-o", "out.gms"});
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_EQ(run.err, "gms: m.gltf: buffer " + c.reference +
                               " outside the model's folder; --read-anywhere to read it\n");
        EXPECT_FALSE(fs::exists(folder.Path() / "model" / "out.gms"));
        const ProgramRun anywhere = RunGmsIn(
            folder.File("model"), {"import", "--read-anywhere", "m.gltf", "-o", "out.gms"});
        EXPECT_EQ(anywhere.exitCode, 0) << anywhere.err;
    }
}

// A model names its files with any bytes: an escape sequence among them reaches the
// terminal shown, not obeyed, both in a warning (the import child's standard error) and in
// the import's error (its answer to us).
TEST(References, ControlsInTheNamesAModelGivesAreShownNotSent) {
    TempFolder folder;
    const std::string clear = "\x1b[2J", title = "\x1b]0;t\x07";
    folder.Write(clear + ".bin", TriangleBytes());
    folder.Write(title + ".mtl", "newmtl red\nKd 1 0 0\n");
    const std::string gltf = folder.Write("model/m.gltf", GltfWithBuffer("../\\u001b[2J.bin"));
    const std::string obj =
        folder.Write("model/m.obj", "mtllib ../" + title + ".mtl\n" + std::string(kTriangleObj));
    const struct {
        std::string model, shown;
        int exitCode;
    } cases[] = {
        {gltf, "buffer ../\\x1b[2J.bin outside the model's folder", 1},
        {obj, "material library ../\\x1b]0;t\\x07.mtl outside the model's folder", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        const ProgramRun run = RunGms({"import", c.model, "-o", folder.File("out.gms")});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_NE(run.err.find(c.shown), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;
    }
}

TEST(References, FilesInTheModelsFolderAndBelowAreRead) {
    TempFolder folder;
    folder.Write("model/parts/tri.bin", TriangleBytes());
    folder.Write("model/m.gltf", GltfWithBuffer("parts/tri.bin"));
    folder.Write("model/parts/up.gltf", GltfWithBuffer("../parts/./tri.bin"));
    for (const char* model : {"model/m.gltf", "model/parts/up.gltf"}) {
        const ProgramRun run = RunGms({"import", folder.File(model), "-o", folder.File("out.gms")});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
    }
}

// An OBJ's material libraries are not needed for its shape: the import goes on without
// them, each told once.
TEST(References, AMaterialLibraryOutsideIsLeftOutWithAWarningThatNamesIt) {
    TempFolder folder;
    folder.Write("model/m.obj",
                 std::string("mtllib ../colours.mtl\nmtllib link.mtl\n") + kTriangleObj);
    folder.Write("colours.mtl", "newmtl red\nKd 1 0 0\n");
    fs::create_symlink(folder.Path() / "colours.mtl", folder.Path() / "model" / "link.mtl");
    const std::string model = folder.File("model/m.obj");
    const ProgramRun run = RunGms({"import", model, "-o", folder.File("out.gms")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find(model + ": warning: material library link.mtl outside the model's "
                                   "folder: left out; --read-anywhere to read it\n"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find(model + ": warning: material library ../colours.mtl outside the "
                                   "model's folder: left out; --read-anywhere to read it\n"),
              std::string::npos)
        << run.err;
    EXPECT_GT(ReadFile(folder.File("out.gms")).size(), 0u);
}

// Every command that imports holds to the rule, and --read-anywhere where it takes options.
TEST(References, EveryCommandThatImportsKeepsToTheModelsFolder) {
    TempFolder folder;
    folder.Write("secret.bin", TriangleBytes());
    const std::string model = folder.Write("model/m.gltf", GltfWithBuffer("../secret.bin"));
    const std::string png = folder.File("out.png");
    for (const std::vector<std::string>& command : {std::vector<std::string>{"info", model},
                                                    {"render", model, "-o", png},
                                                    {"thumbnail", "-s", "32", model, png}}) {
        SCOPED_TRACE(command.front());
        const ProgramRun run = RunGms(command);
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find("buffer ../secret.bin"), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(png));
    }
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"info", "--read-anywhere", model},
          {"render", "--read-anywhere", model, "-o", png}}) {
        SCOPED_TRACE(command.front());
        const ProgramRun run = RunGms(command);
        EXPECT_EQ(run.exitCode, 0) << run.err;
    }
}

// A file manager asks for a picture of one file, and that file is all it reads: not even
// a buffer beside it.
TEST(References, TheThumbnailerReadsItsInputAlone) {
    TempFolder folder;
    folder.Write("model/tri.bin", TriangleBytes());
    const std::string model = folder.Write("model/m.gltf", GltfWithBuffer("tri.bin"));
    const ProgramRun run = RunGms({"thumbnail", "-s", "32", model, folder.File("out.png")});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(run.err, "gms: " + model +
                           ": buffer tri.bin not read: only the model file itself is "
                           "read\n");
}

} // namespace
