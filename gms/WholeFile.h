#pragma once
// A file written whole or not at all: the writing goes to a temporary file beside it, which
// replaces the path only on Commit and is removed otherwise, so a failed or interrupted
// write leaves what stood at the path (or nothing) and no part of a file.

#include <string>

class WholeFile {
public:
    // Creates the temporary file (mode 0666 less the umask, as a plain file would get).
    // Throws std::runtime_error naming the path when its folder takes no new file.
    explicit WholeFile(const std::string& path);
    ~WholeFile();
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    const std::string& TemporaryPath() const { return temporary_; }
    // Renames the temporary file to the path. Throws std::runtime_error naming the path.
    void Commit();

private:
    std::string path_, temporary_;
    bool committed_ = false;
};
