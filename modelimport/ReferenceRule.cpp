#include "ReferenceRule.h"

#include "FileNames.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Where a path leads: absolute, every symlink of its existing part followed, "." and ".."
// taken out.
fs::path Resolved(const fs::path& path) {
    std::error_code error;
    fs::path resolved = fs::weakly_canonical(fs::absolute(path, error), error);
    return error ? fs::absolute(path).lexically_normal() : resolved;
}

// The folder a model's references are named from: a player's folder is its own.
fs::path FolderOf(const std::string& model) {
    std::error_code error;
    if (fs::is_directory(model, error)) return model;
    const fs::path folder = fs::path(model).parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

bool IsBeneath(const fs::path& path, const fs::path& folder) {
    const auto [stop, rest] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    // "/a/b/" has an empty last element that "/a/b/c" does not share.
    return stop == folder.end() || (std::next(stop) == folder.end() && stop->empty());
}

// What a reference is, by the name formats give such files, or by what the model's
// format names besides its images; "file" for any other.
std::string KindOf(const std::string& model, const std::string& reference) {
    const std::string extension = ExtensionOf(reference);
    static const char* const kImages[] = {".png", ".jpg", ".jpeg", ".bmp", ".tga",  ".dds",
                                          ".gif", ".tif", ".tiff", ".ktx", ".ktx2", ".webp",
                                          ".psd", ".hdr", ".pcx",  ".ppm", ".pgm",  ".exr"};
    if (std::find(std::begin(kImages), std::end(kImages), extension) != std::end(kImages))
        return "texture";
    const std::string format = ExtensionOf(model);
    if (extension == ".bin" || format == ".gltf" || format == ".glb") return "buffer";
    if (extension == ".mtl" || format == ".obj") return "material library";
    if (extension == ".material") return "material script";
    if (extension == ".skeleton") return "skeleton";
    if (extension == ".md5anim") return "animation";
    return "file";
}

// The reference as the model named it: readers put the model's folder in front of a
// relative name, which is taken off again.
std::string NameOf(const std::string& model, const std::string& reference) {
    std::string prefix = fs::path(model).parent_path().string();
    if (prefix.empty()) return reference;
    if (prefix.back() != '/') prefix += '/';
    return reference.rfind(prefix, 0) == 0 ? reference.substr(prefix.size()) : reference;
}

std::string Refusal(const std::string& model, const std::string& reference, ReferenceReach reach,
                    bool leftOut) {
    const std::string named = KindOf(model, reference) + " " + NameOf(model, reference);
    if (reach == ReferenceReach::ModelOnly)
        return named + (leftOut ? " left out" : " not read") +
               ": only the model file itself is read";
    return named + " outside the model's folder" + (leftOut ? ": left out" : "") +
           "; --read-anywhere to read it";
}

} // namespace

bool ReferenceAllowed(const std::string& model, const std::string& reference,
                      ReferenceReach reach) {
    if (reach == ReferenceReach::Anywhere) return true;
    const fs::path target = Resolved(reference);
    if (target == Resolved(model)) return true;
    std::error_code error;
    if (reach == ReferenceReach::ModelOnly && !fs::is_directory(model, error)) return false;
    return IsBeneath(target, Resolved(FolderOf(model)));
}

ReadableRoots ReadableRootsOf(const std::vector<std::string>& models, ReferenceReach reach) {
    ReadableRoots roots;
    if (reach == ReferenceReach::Anywhere) {
        roots.Folders.push_back("/");
        return roots;
    }
    for (const std::string& model : models) {
        std::error_code error;
        if (fs::is_directory(model, error) || reach == ReferenceReach::ModelFolder)
            roots.Folders.push_back(Resolved(FolderOf(model)).string());
        // The model itself, where a symlink leads it out of its folder.
        if (!fs::is_directory(model, error)) roots.Files.push_back(Resolved(model).string());
    }
    return roots;
}

std::string RefusalError(const std::string& model, const std::string& reference,
                         ReferenceReach reach) {
    return Refusal(model, reference, reach, false);
}

std::string RefusalWarning(const std::string& model, const std::string& reference,
                           ReferenceReach reach) {
    return Refusal(model, reference, reach, true);
}
