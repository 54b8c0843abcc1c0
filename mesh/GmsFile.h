#pragma once
// An open GMS file: its descriptor, released when the object goes, and whether it is a
// regular file (its size known, its reads never waiting, readable at any offset by several
// readers at once). Opening never waits, not even for a pipe that has no writer.

#include <cstdint>
#include <string>

class GmsFile {
public:
    // Opens `path` read-only. Fails with EInOutError and the program's message when it
    // cannot, and with "File access denied" for a folder, and for anything that is not a
    // regular file (a pipe, a device, a socket) unless `allowStreams`: a viewer that waits
    // on a pipe or reads /dev/zero for ever would stop drawing.
    GmsFile(const std::string& path, bool allowStreams);
    ~GmsFile();
    GmsFile(const GmsFile&) = delete;
    GmsFile& operator=(const GmsFile&) = delete;

    // Releases the file; EInOutError when the system reports a failure.
    void Close();

    int Fd() const { return fd_; }
    bool Regular() const { return regular_; }
    std::int64_t size() const { return size_; } // as opened; 0 for a stream

private:
    int fd_ = -1;
    bool regular_ = false;
    std::int64_t size_ = 0;
};

// The program's message for a failed read.
[[noreturn]] void FailGmsRead(int error);
