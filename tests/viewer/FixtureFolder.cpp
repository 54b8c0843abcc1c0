/*
 * Places test files in the temporary folder and deletes them, resolving each name through Path.
 */
#include "FixtureFolder.h"

#include <filesystem>
#include <fstream>

std::string FixtureFolder::Path(const std::string& file) const {
    return (std::filesystem::path(Folder()) / file).string();
}

void FixtureFolder::WriteText(const std::string& file, const std::string& text) const {
    // The output stream creates no folders, so "tree/dub.gms" needs "tree" first.
    std::filesystem::create_directories(std::filesystem::path(Path(file)).parent_path());
    std::ofstream(Path(file), std::ios::binary) << text;
}

void FixtureFolder::Remove(const std::string& file) const {
    // A missing file is no error here.
    std::filesystem::remove(Path(file));
}
