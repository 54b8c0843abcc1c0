#include "GmsFile.h"

#include "Errors.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The system has one "no such file" for a missing file and a missing folder on the way;
// the program tells them apart, so look at the folder that should hold the file.
bool FolderExists(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : path.substr(0, slash);
    struct stat info;
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

[[noreturn]] void FailOpen(const std::string& path, int error) {
    switch (error) {
    case ENOENT:
        throw EInOutError(FolderExists(path) ? "File not found" : "Invalid filename");
    case ENOTDIR:
        throw EInOutError("Invalid filename");
    case EMFILE:
    case ENFILE:
        throw EInOutError("Too many open files");
    case EACCES:
    case EPERM:
    case EISDIR:
        throw EInOutError("File access denied");
    default:
        FailGmsRead(error);
    }
}

} // namespace

void FailGmsRead(int error) {
    throw EInOutError("I/O error " + std::to_string(error));
}

GmsFile::GmsFile(const std::string& path, bool allowStreams) {
    // Without O_NONBLOCK, opening a pipe waits for a writer that may never come.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0) FailOpen(path, errno);
    struct stat info;
    int error = ::fstat(fd_, &info) != 0 ? errno : 0;
    if (error == 0 && (S_ISDIR(info.st_mode) || (!S_ISREG(info.st_mode) && !allowStreams)))
        error = EISDIR; // a folder opens like a file here; both are files it may not read
    // From here on reads wait for their bytes as usual.
    if (error == 0 && ::fcntl(fd_, F_SETFL, 0) != 0) error = errno;
    if (error != 0) {
        ::close(fd_);
        FailOpen(path, error);
    }
    regular_ = S_ISREG(info.st_mode);
    size_ = regular_ ? info.st_size : 0;
}

GmsFile::~GmsFile() {
    if (fd_ >= 0) ::close(fd_);
}

void GmsFile::Close() {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) FailGmsRead(errno);
}
