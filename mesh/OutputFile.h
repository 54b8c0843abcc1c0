#pragma once
// A file written whole or not at all. Its bytes go to a temporary file beside it, named
// .NAME-tmp-PID, that Commit() flushes to the disk and renames over the path: a reader
// sees the old file or the new one, never a part of one, and a symlink at the path is
// replaced, not written through. Until then the path stays as it was. The temporary goes
// when the object does, and when SIGINT, SIGTERM or SIGHUP ends the program (EndingSignals
// holds it); one that a killed program left is removed by the next that writes the same
// path. Nothing is put in place after a write past the limit on file size.
//
// A path that names a device, a pipe or a descriptor (/dev/null, /dev/stdout, /dev/fd/3)
// is written straight: there is no file there to keep whole.
//
// With Placing::kIntoEmptyFile, an empty regular file at the path (not a symlink) is
// written in place: a caller that made it and holds it open, as a file manager's
// thumbnailer does, reads the output through its own descriptor. Such a file is emptied
// again when the object goes uncommitted.

#include <string>

class OutputFile {
public:
    enum class Placing { kReplace, kIntoEmptyFile };

    // Throws EInOutError when the temporary cannot be made.
    explicit OutputFile(std::string path, Placing placing = Placing::kReplace);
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
    bool OpenEmptyFile();

    std::string path_;
    std::string temporary_; // the path itself for a device or a pipe
    int fd_ = -1;
    bool direct_ = false;
    bool inPlace_ = false; // direct, into the empty file the caller made
    int slot_ = -1;        // in the list of temporaries a signal removes
};
