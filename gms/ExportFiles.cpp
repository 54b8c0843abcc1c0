#include "ExportFiles.h"

#include "Errors.h"

#include <assimp/IOStream.hpp>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An exporter's writes to an OutputFile's descriptor; a failed write is thrown, as
// assimp's exporters do not all look at what Write returns.
class FileStream : public Assimp::IOStream {
public:
    FileStream(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}

    std::size_t Read(void*, std::size_t, std::size_t) override { return 0; }

    std::size_t Write(const void* buffer, std::size_t size, std::size_t count) override {
        const char* bytes = static_cast<const char*>(buffer);
        const std::size_t total = size * count;
        for (std::size_t done = 0; done < total;) {
            const ssize_t n = ::write(fd_, bytes + done, total - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) throw EInOutError("Cannot write " + path_ + ": " + std::strerror(errno));
            done += static_cast<std::size_t>(n);
        }
        return count;
    }

    aiReturn Seek(std::size_t offset, aiOrigin origin) override {
        const int whence = origin == aiOrigin_SET ? SEEK_SET : origin == aiOrigin_CUR ? SEEK_CUR : SEEK_END;
        return lseek(fd_, static_cast<off_t>(offset), whence) < 0 ? aiReturn_FAILURE : aiReturn_SUCCESS;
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
};

} // namespace

bool ExportFiles::Exists(const char* path) const {
    struct stat info {};
    return stat(path, &info) == 0;
}

Assimp::IOStream* ExportFiles::Open(const char* path, const char* mode) {
    if (std::strchr(mode, 'w') == nullptr) return nullptr;
    files_.emplace_back(path);
    return new FileStream(files_.back().Fd(), path);
}

void ExportFiles::Close(Assimp::IOStream* stream) {
    delete stream;
}

void ExportFiles::Commit() {
    for (OutputFile& file : files_)
        file.Commit();
    files_.clear();
}
