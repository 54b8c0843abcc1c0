// A file written whole or not at all: what stood at the path stays until Commit, and the
// temporary file beside it goes either way.

#include "WholeFile.h"
#include "TempFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

namespace {

std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::size_t Entries(const TempFolder& folder) {
    return static_cast<std::size_t>(std::distance(
        std::filesystem::directory_iterator(folder.path()), std::filesystem::directory_iterator()));
}

TEST(WholeFile, ReplacesThePathOnlyOnCommit) {
    TempFolder folder;
    const std::string path = folder.write("out.mp4", "old");
    {
        WholeFile file(path);
        std::ofstream(file.TemporaryPath()) << "half";
        EXPECT_EQ(Read(path), "old");
    }
    EXPECT_EQ(Read(path), "old");
    EXPECT_EQ(Entries(folder), 1u);

    WholeFile file(path);
    std::ofstream(file.TemporaryPath()) << "new";
    file.Commit();
    EXPECT_EQ(Read(path), "new");
    EXPECT_EQ(Entries(folder), 1u);
    // The mode a plain new file gets, not the private one of a temporary file.
    struct stat status {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask);
}

TEST(WholeFile, AFolderThatTakesNoFileIsNamed) {
    TempFolder folder;
    const std::string path = (folder.path() / "missing" / "out.gif").string();
    try {
        WholeFile file(path);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), path + ": No such file or directory");
    }
}

} // namespace
