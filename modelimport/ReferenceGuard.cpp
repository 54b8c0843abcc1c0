#include "ReferenceGuard.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

ReferenceGuard::ReferenceGuard(std::string model, ReferenceReach reach)
    : model_(std::move(model)), reach_(reach) {}

// assimp asks whether many forms of a name exist (with "./" before it, cut short ...)
// before it opens one: those refused are only not there.
bool ReferenceGuard::Exists(const char* path) const {
    return ReferenceAllowed(model_, path, reach_) && DefaultIOSystem::Exists(path);
}

Assimp::IOStream* ReferenceGuard::Open(const char* path, const char* mode) {
    if (std::strpbrk(mode, "wa+")) return nullptr;
    if (ReferenceAllowed(model_, path, reach_)) return DefaultIOSystem::Open(path, mode);
    // A file that is not there is not told of: readers guess at names (an MD3's shader
    // scripts in the game's folder), and would fail on it anyway. Asked of the file's
    // entry, as the kernel does not let the file itself be opened.
    std::error_code error;
    if (std::filesystem::exists(path, error) &&
        std::find(refused_.begin(), refused_.end(), path) == refused_.end())
        refused_.push_back(path);
    return nullptr;
}
