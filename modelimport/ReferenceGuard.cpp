#include "ReferenceGuard.h"

#include <algorithm>
#include <cstring>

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
    if (std::find(refused_.begin(), refused_.end(), path) == refused_.end())
        refused_.push_back(path);
    return nullptr;
}
