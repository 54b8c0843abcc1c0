#include "ModelFormats.h"

#include "FileNames.h"
#include "GmsParser.h"

#include <assimp/Importer.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>
#include <vector>

namespace {

// Whether a regular file begins with the line that begins a GMS block, as the file type's
// magic says it ("New object" and a line end). Only a regular file is opened (a device may
// act on an open), without waiting for anything.
bool BeginsWithGmsBlock(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    char start[kGmsBlockMarker.size() + 2];
    const ssize_t got =
        fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? pread(fd, start, sizeof start, 0) : -1;
    close(fd);
    const std::string_view line(start, got > 0 ? static_cast<std::size_t>(got) : 0);
    return line.starts_with(std::string(kGmsBlockMarker) + "\n") ||
           line.starts_with(std::string(kGmsBlockMarker) + "\r\n");
}

// ".glb", ".mesh.xml" ...: assimp's list "*.3d;*.3ds;..." taken apart once.
const std::vector<std::string>& ModelEndings() {
    static const std::vector<std::string> endings = [] {
        std::string list;
        Assimp::Importer().GetExtensionList(list);
        std::vector<std::string> found;
        std::string_view rest = list;
        while (!rest.empty()) {
            const std::size_t semicolon = std::min(rest.find(';'), rest.size());
            std::string_view pattern = rest.substr(0, semicolon);
            rest.remove_prefix(std::min(semicolon + 1, rest.size()));
            if (pattern.starts_with("*")) pattern.remove_prefix(1);
            if (pattern.size() > 1) found.push_back(LowerCase(pattern));
        }
        return found;
    }();
    return endings;
}

} // namespace

FileKind KindOfFile(const std::string& path) {
    if (ExtensionOf(path) == ".gms" || BeginsWithGmsBlock(path)) return FileKind::Gms;
    return IsModelFile(path) ? FileKind::Model : FileKind::Unknown;
}

bool IsModelFile(const std::string& path) {
    return std::any_of(ModelEndings().begin(), ModelEndings().end(),
                       [&path](const std::string& ending) { return NameEndsWith(path, ending); });
}
