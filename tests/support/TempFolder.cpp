/*
 * Makes a uniquely named folder on construction, resolves file names against it, and deletes the
 * whole tree on destruction. Failures to create or write throw, while clean-up errors are ignored.
 */
#include "TempFolder.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <stdlib.h>

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "korveldwarf-XXXXXX").string();
    // mkdtemp replaces the X's in the string's own buffer, so the pattern then holds the real
    // path.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // A test may have taken away the folder's permissions; without them its contents could not be
    // removed.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::File(const std::string& name) const {
    return (path_ / name).string();
}

std::string TempFolder::Write(const std::string& name, std::string_view bytes) const {
    const std::filesystem::path file = path_ / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing here brings out write errors that buffering would otherwise delay until the stream
    // closes unchecked.
    if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
    return file.string();
}

void TempFolder::Remove(const std::string& name) const {
    std::filesystem::remove(path_ / name);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}
