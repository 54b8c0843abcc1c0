/*
 * Loads a model file into memory and gives checked access to it. The constructor fills data_
 * through ReadModelFile, and the readers pass through Need before they touch a byte. Count and
 * Table build on Int32 to vet the numbers that later loops and offsets depend on.
 */
#include "ModelBytes.h"

#include "ModelImport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::optional<std::string> ReadModelFile(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
    // One read may return fewer bytes than asked for, so it repeats until the size from fstat is
    // reached; an early end of file counts as failure.
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return std::nullopt;
        done += static_cast<std::size_t>(n);
    }
    return bytes;
}

Bytes::Bytes(const std::string& path, const char* format) : path_(path), format_(format) {
    std::optional<std::string> bytes = ReadModelFile(path);
    if (!bytes) throw EImportError(path + ": cannot open the file");
    data_ = std::move(*bytes);
}

void Bytes::Need(std::size_t at, std::size_t count, const char* what) const {
    // Subtracting, rather than adding at and count, avoids wrapping round on huge values. In a
    // 100-byte file, 8 bytes from 96 fail, as 4 remain.
    if (at > data_.size() || count > data_.size() - at)
        throw EImportError(path_ + ": the " + format_ + " file ends inside its " + what);
}

std::string Bytes::Name(std::size_t at, std::size_t length) const {
    Need(at, length, "names");
    const std::string_view field(data_.data() + at, length);
    // With no NUL, find gives npos and substr keeps the whole field.
    return std::string(field.substr(0, field.find('\0')));
}

std::int32_t Bytes::Count(std::size_t at, std::int32_t most, const char* what) const {
    const std::int32_t n = Int32(at);
    if (n < 0 || n > most)
        throw EImportError(path_ + ": the " + format_ + " file's " + what + " count " +
                           std::to_string(n) + " is out of range");
    return n;
}

std::size_t Bytes::Table(std::size_t base, std::size_t at, std::size_t count,
                         std::size_t recordSize, const char* what) const {
    const std::int32_t offset = Int32(at);
    if (offset < 0)
        throw EImportError(path_ + ": the " + format_ + " file's " + what + " offset is negative");
    const std::size_t start = base + static_cast<std::size_t>(offset);
    Need(start, count * recordSize, what);
    return start;
}
