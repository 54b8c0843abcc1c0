/*
 * Creates a hidden temporary file beside the target, lets the caller write to it by name, and
 * renames it over the target on Commit; without a successful Commit the destructor deletes it.
 */
#include "WholeFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::runtime_error failure(const std::string& path) {
    return std::runtime_error(path + ": " + std::strerror(errno));
}

mode_t fileMode() {
    // The umask can only be read by setting it, so it is put back right away. A umask of 022 gives
    // 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

} // namespace

WholeFile::WholeFile(const std::string& path) : path_(path) {
    // ".NAME.XXXXXX" in the same folder, so the rename stays within one file system.
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string pattern = folder + "." + name + ".XXXXXX";
    // mkstemp overwrites the six X's in place, so it needs a writable, zero-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int fd = mkstemp(buffer.data());
    if (fd < 0) throw failure(path);
    temporary_ = buffer.data();
    const bool moded = fchmod(fd, fileMode()) == 0;
    close(fd);
    if (!moded) {
        const std::runtime_error error = failure(path);
        // The destructor does not run when the constructor throws, so the temporary is removed
        // here.
        unlink(temporary_.c_str());
        throw error;
    }
}

WholeFile::~WholeFile() {
    if (!committed_) unlink(temporary_.c_str());
}

void WholeFile::Commit() {
    if (std::rename(temporary_.c_str(), path_.c_str()) != 0) throw failure(path_);
    committed_ = true;
}
