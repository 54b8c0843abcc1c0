#include "OutputFile.h"

#include "EndingSignals.h"
#include "Errors.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void Fail(const std::string& path, int error) {
    throw EInOutError("Cannot write " + path + ": " + std::strerror(error));
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// ".NAME-tmp-": the name cut so that a PID and a number still fit in a file name.
std::string TemporaryPrefix(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return "." + name.substr(0, 200) + "-tmp-";
}

// Temporaries of this path left by programs that are gone (killed before they could
// remove them). A PID that is in use again keeps its file until a later run.
void RemoveStaleTemporaries(const std::string& folder, const std::string& prefix) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0) continue;
        char* end = nullptr;
        const long pid = std::strtol(name + prefix.size(), &end, 10);
        if (end == name + prefix.size() || (*end != '\0' && *end != '.') || pid <= 0) continue;
        if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) unlinkat(dirfd(dir), name, 0);
    }
    closedir(dir);
}

bool StartsWithProc(const std::string& path) {
    return path.rfind("/proc/", 0) == 0;
}

// A device, a pipe, or a descriptor named through /proc (/dev/stdout, /dev/fd/1): written
// straight, since there is no file of ours there to replace, and replacing the link
// /dev/stdout would take it from everyone.
bool WrittenStraight(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode))
        return true;
    char target[PATH_MAX];
    const ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
    if (length > 0 && StartsWithProc(std::string(target, static_cast<std::size_t>(length))))
        return true;
    char* folder = realpath(FolderOf(path).c_str(), nullptr);
    const bool inProc = folder && StartsWithProc(std::string(folder) + "/");
    std::free(folder);
    return inProc;
}

} // namespace

OutputFile::OutputFile(std::string path, Placing placing) : path_(std::move(path)) {
    if (placing == Placing::kIntoEmptyFile && OpenEmptyFile()) return;
    if (WrittenStraight(path_)) {
        direct_ = true;
        temporary_ = path_;
        struct stat info {};
        const bool regular = stat(path_.c_str(), &info) == 0 && S_ISREG(info.st_mode);
        fd_ = open(path_.c_str(), O_WRONLY | O_CLOEXEC | (regular ? O_TRUNC : 0));
        if (fd_ < 0) Fail(path_, errno);
        return;
    }
    const std::string folder = FolderOf(path_);
    const std::string prefix = TemporaryPrefix(path_);
    RemoveStaleTemporaries(folder, prefix);
    const std::size_t slash = path_.rfind('/');
    const std::string base = (slash == std::string::npos ? "" : path_.substr(0, slash + 1)) +
                             prefix + std::to_string(getpid());
    // The ending signals wait while the temporary is made and listed: one that came in
    // between would end the program with the file made but not yet known to the handler.
    sigset_t ending, before;
    sigemptyset(&ending);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&ending, signal);
    EndingSignals::Catch();
    pthread_sigmask(SIG_BLOCK, &ending, &before);
    int error = 0;
    for (int n = 1; fd_ < 0 && error == 0; ++n) {
        temporary_ = n == 1 ? base : base + "." + std::to_string(n);
        fd_ = open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST) error = errno;
    }
    if (fd_ >= 0) slot_ = EndingSignals::HoldTemporary(temporary_.c_str());
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (error != 0) {
        temporary_.clear();
        Fail(path_, error);
    }
}

// The path's own empty regular file, not a symlink: opened to be written in place, so that
// whoever made it and holds it open reads what is written. False where there is none.
bool OutputFile::OpenEmptyFile() {
    struct stat info {};
    if (lstat(path_.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size != 0)
        return false;
    const int fd = open(path_.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    // What is open is what was looked at, not a file put there in between.
    struct stat opened {};
    if (fstat(fd, &opened) != 0 || opened.st_ino != info.st_ino || opened.st_dev != info.st_dev ||
        !S_ISREG(opened.st_mode) || opened.st_size != 0) {
        close(fd);
        return false;
    }
    fd_ = fd;
    direct_ = inPlace_ = true;
    temporary_ = path_;
    return true;
}

OutputFile::~OutputFile() {
    // A file written in place and not committed is left empty, as its maker gave it.
    if (inPlace_ && fd_ >= 0) [[maybe_unused]]
        const int cut = ftruncate(fd_, 0);
    if (fd_ >= 0) close(fd_);
    if (!direct_ && !temporary_.empty()) {
        unlink(temporary_.c_str());
        EndingSignals::DropTemporary(slot_);
    }
}

void OutputFile::Commit() {
    // A write past the limit on file size may have gone through a writer that does not look
    // at what its writes return.
    if (EndingSignals::Noted() == SIGXFSZ) Fail(path_, EFBIG);
    if (inPlace_) {
        if (fsync(fd_) != 0) Fail(path_, errno); // the file is emptied as it is closed
        const int fd = fd_;
        fd_ = -1;
        if (close(fd) != 0) Fail(path_, errno);
        return;
    }
    const int fd = fd_;
    fd_ = -1;
    if (direct_) {
        if (close(fd) != 0) Fail(path_, errno);
        return;
    }
    if (fsync(fd) != 0) {
        const int error = errno;
        close(fd);
        Fail(path_, error);
    }
    if (close(fd) != 0) Fail(path_, errno);
    if (rename(temporary_.c_str(), path_.c_str()) != 0) Fail(path_, errno);
    EndingSignals::DropTemporary(slot_);
    temporary_.clear();
    // The rename itself reaches the disk with the folder.
    const int folder = open(FolderOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
}
