#pragma once
// A file written whole or not at all. Its bytes go to a temporary file beside it, named
// .NAME-tmp-PID, that commit() flushes to the disk and renames over the path: a reader
// sees the old file or the new one, never a part of one, and a symlink at the path is
// replaced, not written through. Until then the path stays as it was. The temporary goes
// when the object does, and when SIGINT, SIGTERM or SIGHUP ends the program; one that a
// killed program left is removed by the next that writes the same path.
//
// A path that names a device, a pipe or a descriptor (/dev/null, /dev/stdout, /dev/fd/3)
// is written straight: there is no file there to keep whole.

#include <string>

// Removes every temporary of the outputs being written, for a signal handler that ends
// the program with _exit; async-signal-safe.
void RemoveOutputTemporaries();

class OutputFile {
public:
    // Throws EInOutError when the temporary cannot be made.
    explicit OutputFile(std::string path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    int Fd() const { return fd_; }
    const std::string& Path() const { return path_; }
    // What a library that writes by name (assimp's exporters) is given.
    const std::string& TemporaryPath() const { return temporary_; }

    // Flushes the file and puts it in the path's place. Throws EInOutError.
    void Commit();

private:
    std::string path_;
    std::string temporary_; // the path itself for a device or a pipe
    int fd_ = -1;
    bool direct_ = false;
    int slot_ = -1; // in the list of temporaries a signal removes
};
