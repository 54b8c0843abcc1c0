/*
 * Tries the name as given before reading the folder, so a file with that exact spelling wins over
 * others that differ in case.
 */
#include "FileAnyCase.h"

#include "FileNames.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::string FileAnyCase(const std::string& folder, const std::string& name) {
    std::error_code error;
    const fs::path given = fs::path(folder) / name;
    if (fs::is_regular_file(given, error)) return given.string();
    const std::string wanted = LowerCase(name);
    // A folder that can't be opened yields no entries here, so the result is empty.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
        if (LowerCase(entry.path().filename().string()) == wanted && entry.is_regular_file(error))
            return entry.path().string();
    return {};
}
