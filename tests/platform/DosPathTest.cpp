/*
 * Checks how MapDosPath turns the DOS names of scene files into Linux paths, and how SceneFolder
 * finds the folder they go under. That folder is state shared by the whole process, which
 * SetSceneFolder replaces. The fixture puts the default back after each test, so no test depends
 * on the order of the run.
 */
#include "DosPath.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class DosPathTest : public ::testing::Test {
protected:
    void TearDown() override { SetSceneFolder(""); }
};

TEST_F(DosPathTest, MapsTheStartUpFolderAndRelativePaths) {
    SetSceneFolder("/tmp/scene");
    const struct {
        const char* dos;
        const char* linux;
    } cases[] = {
        {"D:\\prog\\opengl\\Ch04\\3\\1.gms", "/tmp/scene/3/1.gms"},
        {"D:\\prog\\opengl\\Ch04\\tree\\bereza.gms", "/tmp/scene/tree/bereza.gms"},
        {"D:\\prog\\opengl\\Ch04\\12.gms", "/tmp/scene/12.gms"},
        {"d:\\PROG\\OpenGL\\ch04\\12.gms", "/tmp/scene/12.gms"}, // DOS ignores case
        {"11\\bodydance.gms", "11/bodydance.gms"},
        {"1\\l.gms", "1/l.gms"},
        {"3/1.gms", "3/1.gms"},
        {"/home/user/odd\\name.gms", "/home/user/odd\\name.gms"}, // a Linux name may hold "\"
        {"D:\\prog\\opengl\\Ch05\\1.gms", "D:\\prog\\opengl\\Ch05\\1.gms"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MapDosPath(c.dos), c.linux) << c.dos;
}

TEST_F(DosPathTest, SceneFolderIsFoundFromTheProgramsOwnLocation) {
    // Test programs are built beside the viewer, so they find the same scene folder.
    EXPECT_EQ(std::filesystem::weakly_canonical(SceneFolder()),
              std::filesystem::weakly_canonical(KORVELDWARF_SCENE_DIR));
}

TEST_F(DosPathTest, AnEmptyOverrideBringsTheDefaultBack) {
    const std::string standard = SceneFolder();
    SetSceneFolder("/elsewhere");
    EXPECT_EQ(MapDosPath("D:\\prog\\opengl\\Ch04\\12.gms"), "/elsewhere/12.gms");
    SetSceneFolder("");
    EXPECT_EQ(SceneFolder(), standard);
}

} // namespace
