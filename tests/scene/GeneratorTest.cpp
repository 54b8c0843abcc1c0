// The generator itself: the same bytes on every run, and a failure it cannot hide.

#include "SceneFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the generator with its output folder, or with no argument for an empty one.
int runGenerator(const std::string& folder) {
    std::string command = "'" + std::string(SCENE_GENERATOR) + "'";
    if (!folder.empty()) command += " '" + folder + "'";
    int status = std::system((command + " 2>/dev/null").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Generator : public testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/korveldwarf-scene-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path folder;
};

TEST_F(Generator, WritesTheSameBytesOnEveryRun) {
    ASSERT_EQ(runGenerator(folder.string()), 0);
    for (const SceneFile& file : sceneFiles()) {
        std::string again = contents(folder / file.path);
        ASSERT_FALSE(again.empty()) << file.path;
        EXPECT_TRUE(again == contents(scenePath(file.path))) << file.path;
    }
}

TEST_F(Generator, FailsWhenItCannotWriteTheScene) {
    std::ofstream(folder / "not-a-folder") << "x";
    EXPECT_EQ(runGenerator((folder / "not-a-folder").string()), 1);
    EXPECT_EQ(runGenerator(""), 2);
}

} // namespace
