#include "ExportFiles.h"

#include "Errors.h"

#include <assimp/IOStream.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An exporter's writes to an OutputFile's descriptor; a failed write is thrown, as
// assimp's exporters do not all look at what Write returns, and kept in `failure`, as
// assimp swallows what it throws.
class FileStream : public Assimp::IOStream {
public:
    // The descriptor is borrowed from the OutputFile and not closed here; failure refers to a
    // string that must outlive the stream.
    FileStream(int fd, std::string path, std::string& failure)
        : fd_(fd), path_(std::move(path)), failure_(failure) {}

    std::size_t Read(void*, std::size_t, std::size_t) override { return 0; }

    // Loops because write may take fewer bytes than asked: if the first call takes 60 of 100, the
    // next starts at offset 60 with 40 left.
    std::size_t Write(const void* buffer, std::size_t size, std::size_t count) override {
        const char* bytes = static_cast<const char*>(buffer);
        const std::size_t total = size * count;
        for (std::size_t done = 0; done < total;) {
            const ssize_t n = ::write(fd_, bytes + done, total - done);
            // A signal interrupted the call before it wrote anything, so the same bytes are tried
            // again.
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                // A later failure does not replace the first message; it throws that one again.
                if (failure_.empty())
                    failure_ = "Cannot write " + path_ + ": " + std::strerror(errno);
                throw EInOutError(failure_);
            }
            done += static_cast<std::size_t>(n);
        }
        return count;
    }

    aiReturn Seek(std::size_t offset, aiOrigin origin) override {
        const int whence = origin == aiOrigin_SET   ? SEEK_SET
                           : origin == aiOrigin_CUR ? SEEK_CUR
                                                    : SEEK_END;
        return lseek(fd_, static_cast<off_t>(offset), whence) < 0 ? aiReturn_FAILURE
                                                                  : aiReturn_SUCCESS;
    }

    std::size_t Tell() const override {
        const off_t at = lseek(fd_, 0, SEEK_CUR);
        return at < 0 ? 0 : static_cast<std::size_t>(at);
    }

    std::size_t FileSize() const override {
        struct stat info {};
        return fstat(fd_, &info) == 0 ? static_cast<std::size_t>(info.st_size) : 0;
    }

    void Flush() override {}

private:
    int fd_;
    std::string path_;
    std::string& failure_;
};

} // namespace

bool ExportFiles::Exists(const char* path) const {
    if (std::find(byName_.begin(), byName_.end(), path) != byName_.end()) return false;
    struct stat info {};
    return stat(path, &info) == 0;
}

// assimp takes a file it cannot open for a failure of its own, with no reason: ours is kept.
Assimp::IOStream* ExportFiles::Open(const char* path, const char* mode) {
    if (std::strchr(mode, 'w') == nullptr) return nullptr;
    try {
        files_.emplace_back(path);
    } catch (const EInOutError& e) {
        if (failure_.empty()) failure_ = e.what();
        return nullptr;
    }
    return new FileStream(files_.back().Fd(), path, failure_);
}

// Only the stream goes; its OutputFile stays in files_ for Commit.
void ExportFiles::Close(Assimp::IOStream* stream) {
    delete stream;
}

std::string ExportFiles::ByName(const std::string& path) {
    files_.emplace_back(path);
    byName_.push_back(files_.back().TemporaryPath());
    return byName_.back();
}

void ExportFiles::Commit() {
    // Files go into place in the order they were added, and the lists are cleared only once all
    // have succeeded.
    for (OutputFile& file : files_)
        file.Commit();
    files_.clear();
    byName_.clear();
}
