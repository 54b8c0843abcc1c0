/*
 * Turns DOS paths into ones that open here: those under a fixed root move to the scene folder,
 * relative ones get forward slashes, and the rest pass unchanged.
 */
#include "DosPath.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace {

// The closing backslash keeps a folder such as Ch04b from matching.
const std::string kSceneRoot = "D:\\prog\\opengl\\Ch04\\";

std::string& SceneFolderOverride() {
    static std::string folder;
    return folder;
}

std::string DefaultSceneFolder() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    // If the program's own link can't be read, the current directory stands in.
    const std::filesystem::path folder =
        (error ? std::filesystem::current_path() : program.parent_path()) /
        KORVELDWARF_SCENE_FROM_BIN;
    return folder.lexically_normal().string();
}

bool StartsWithIgnoringCase(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               // tolower is undefined for negative values, hence the casts.
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

bool IsDosAbsolute(const std::string& path) {
    const bool drive =
        path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
    return drive || (!path.empty() && path[0] == '\\');
}

std::string WithForwardSlashes(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

} // namespace

std::string SceneFolder() {
    // Asked on every call, so a folder set later still wins over the cached default; setting an
    // empty one restores the default.
    if (!SceneFolderOverride().empty()) return SceneFolderOverride();
    static const std::string folder = DefaultSceneFolder();
    return folder;
}

void SetSceneFolder(const std::string& folder) {
    SceneFolderOverride() = folder;
}

std::string MapDosPath(const std::string& path) {
    // Must precede the absolute test, which this root would also meet:
    // "d:\PROG\opengl\ch04\a\b.txt" becomes the scene folder plus "/a/b.txt".
    if (StartsWithIgnoringCase(path, kSceneRoot))
        return SceneFolder() + "/" + WithForwardSlashes(path.substr(kSceneRoot.size()));
    if (path.empty() || path[0] == '/' || IsDosAbsolute(path)) return path;
    return WithForwardSlashes(path);
}
