// The reference rule on its own: which paths a model may have the import read, by each
// reach, and what the kernel is told to let through.

#include "ReferenceRule.h"
#include "TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

struct Case {
    const char* model;     // in the folder below
    const char* reference; // as a reader opens it, from the folder
    ReferenceReach reach;
    bool allowed;
};

// models/m.gltf beside models/b.bin, models/parts/p.bin and links out and in; secret.bin
// and models-twin/t.bin outside; elsewhere/real.gltf reached through models/alias.gltf;
// the player folder models/player.
TEST(ReferenceRule, ThePathsEachReachAllows) {
    TempFolder folder;
    for (const char* file : {"models/m.gltf", "models/b.bin", "models/parts/p.bin", "secret.bin",
                             "models-twin/t.bin", "elsewhere/real.gltf", "models/player/lower.md3"})
        folder.Write(file, "x");
    fs::create_symlink(folder.Path() / "secret.bin", folder.Path() / "models/out.bin");
    fs::create_symlink("b.bin", folder.Path() / "models/in.bin");
    fs::create_symlink(folder.Path() / "elsewhere/real.gltf", folder.Path() / "models/alias.gltf");
    const std::string secret = folder.File("secret.bin");
    const ReferenceReach near = ReferenceReach::ModelFolder, only = ReferenceReach::ModelOnly,
                         anywhere = ReferenceReach::Anywhere;
    const Case cases[] = {
        {"models/m.gltf", "models/b.bin", near, true},
        {"models/m.gltf", "models/parts/p.bin", near, true},
        {"models/m.gltf", "models/parts/../b.bin", near, true},
        {"models/m.gltf", "models/in.bin", near, true},
        {"models/m.gltf", "models/../secret.bin", near, false},
        {"models/m.gltf", "models/out.bin", near, false},
        {"models/m.gltf", "models-twin/t.bin", near, false},
        {"models/m.gltf", secret.c_str(), near, false},
        {"models/m.gltf", "models/m.gltf", only, true},
        {"models/m.gltf", "models/b.bin", only, false},
        {"models/m.gltf", secret.c_str(), anywhere, true},
        // A model that is a symlink: itself where it leads, its folder where it is named.
        {"models/alias.gltf", "models/alias.gltf", near, true},
        {"models/alias.gltf", "elsewhere/real.gltf", only, true},
        {"models/alias.gltf", "models/b.bin", near, true},
        // A player's folder is its own model folder.
        {"models/player", "models/player/lower.md3", only, true},
        {"models/player", "models/b.bin", near, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " naming " + c.reference);
        const auto inFolder = [&](const char* path) {
            return fs::path(path).is_absolute() ? std::string(path) : folder.File(path);
        };
        EXPECT_EQ(ReferenceAllowed(inFolder(c.model), inFolder(c.reference), c.reach), c.allowed);
    }
}

TEST(ReferenceRule, TheKernelIsToldTheFoldersAndTheModelsThemselves) {
    TempFolder folder;
    const std::string model = folder.Write("models/m.gltf", "x");
    folder.Write("elsewhere/real.gltf", "x");
    fs::create_symlink(folder.Path() / "elsewhere/real.gltf", folder.Path() / "models/alias.gltf");
    const std::string alias = folder.File("models/alias.gltf");
    const std::string models = fs::canonical(folder.File("models")).string();
    const std::string real = fs::canonical(folder.File("elsewhere/real.gltf")).string();

    const ReadableRoots near = ReadableRootsOf({model, alias}, ReferenceReach::ModelFolder);
    EXPECT_EQ(near.Folders, (std::vector<std::string>{models, models}));
    EXPECT_EQ(near.Files, (std::vector<std::string>{fs::canonical(model).string(), real}));
    const ReadableRoots only = ReadableRootsOf({alias}, ReferenceReach::ModelOnly);
    EXPECT_TRUE(only.Folders.empty());
    EXPECT_EQ(only.Files, std::vector<std::string>{real});
    EXPECT_EQ(ReadableRootsOf({model}, ReferenceReach::Anywhere).Folders,
              std::vector<std::string>{"/"});
}

TEST(ReferenceRule, MessagesNameTheReferenceAsTheModelDid) {
    EXPECT_EQ(
        RefusalWarning("m.gltf", "/etc/passwd", ReferenceReach::ModelFolder),
        "buffer /etc/passwd outside the model's folder: left out; --read-anywhere to read it");
    EXPECT_EQ(
        RefusalError("dir/m.obj", "dir/../../x.mtl", ReferenceReach::ModelFolder),
        "material library ../../x.mtl outside the model's folder; --read-anywhere to read it");
    EXPECT_EQ(RefusalWarning("dir/m.dae", "dir/../skin.PNG", ReferenceReach::ModelOnly),
              "texture ../skin.PNG left out: only the model file itself is read");
    EXPECT_EQ(RefusalError("m.x", "/etc/passwd", ReferenceReach::ModelFolder),
              "file /etc/passwd outside the model's folder; --read-anywhere to read it");
}

} // namespace
