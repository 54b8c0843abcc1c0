// Files beside a model found by name in any letters' case, as a player's parts and a
// model's textures are.

#include "FileAnyCase.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(FileAnyCase, FindsTheNameInAnyCase) {
    TempFolder folder;
    const std::string lower = folder.Write("LOWER.MD3", "x");
    const std::string skin = folder.Write("Skin.PCX", "x");
    const std::string dir = folder.Path().string();
    EXPECT_EQ(FileAnyCase(dir, "lower.md3"), lower);
    EXPECT_EQ(FileAnyCase(dir, "LOWER.MD3"), lower);
    EXPECT_EQ(FileAnyCase(dir, "skin.pcx"), skin);
    EXPECT_EQ(FileAnyCase(dir, "head.md3"), "");
    EXPECT_EQ(FileAnyCase(dir + "/missing", "lower.md3"), "");
}

TEST(FileAnyCase, TheNameAsGivenComesFirst) {
    TempFolder folder;
    folder.Write("Animation.cfg", "x");
    const std::string exact = folder.Write("animation.cfg", "x");
    EXPECT_EQ(FileAnyCase(folder.Path().string(), "animation.cfg"), exact);
}

TEST(FileAnyCase, OnlyARegularFile) {
    TempFolder folder;
    std::filesystem::create_directory(folder.Path() / "upper.md3");
    std::filesystem::create_directory(folder.Path() / "HEAD.MD3");
    EXPECT_EQ(FileAnyCase(folder.Path().string(), "upper.md3"), "");
    EXPECT_EQ(FileAnyCase(folder.Path().string(), "head.md3"), "");
}

} // namespace
