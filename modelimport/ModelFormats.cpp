/*
 * Decides by name alone whether a file is a model; the file is not opened. IsModelFile lowers the
 * last path component and compares it with the endings ModelEndings keeps, lowered too, so case
 * does not matter.
 */
#include "ModelFormats.h"

#include <assimp/Importer.hpp>

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

namespace {

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// ".glb", ".mesh.xml" ...: assimp's list "*.3d;*.3ds;..." taken apart once.
const std::vector<std::string>& ModelEndings() {
    static const std::vector<std::string> endings = [] {
        std::string list;
        Assimp::Importer().GetExtensionList(list);
        std::vector<std::string> found;
        std::string_view rest = list;
        while (!rest.empty()) {
            // The last pattern has no semicolon after it; clamping to the size takes all that is
            // left, and rest becomes empty.
            const std::size_t semicolon = std::min(rest.find(';'), rest.size());
            std::string_view pattern = rest.substr(0, semicolon);
            rest.remove_prefix(std::min(semicolon + 1, rest.size()));
            if (pattern.starts_with("*")) pattern.remove_prefix(1);
            if (pattern.size() > 1) found.push_back(Lower(pattern));
        }
        return found;
    }();
    return endings;
}

} // namespace

bool IsModelFile(const std::string& path) {
    // With no slash, npos + 1 wraps to 0 and the whole path is the name.
    const std::string name = Lower(path.substr(path.find_last_of('/') + 1));
    return std::any_of(ModelEndings().begin(), ModelEndings().end(),
                       [&name](const std::string& ending) {
                           // The name must be longer than the ending, so a file called just ".obj"
                           // does not count.
                           return name.size() > ending.size() && name.ends_with(ending);
                       });
}
