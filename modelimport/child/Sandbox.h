#pragma once
// The import child's confinement, entered before assimp sees the file.

#include <cstdint>
#include <string>
#include <vector>

// Address space and processor time. `seconds` is the wall-clock limit the parent keeps;
// processor time gets as much on each core, since the posing and the writing use them all.
void LimitProcess(double seconds, std::uint64_t bytes);

// Files may be opened read-only and read, beneath `readFolders` and the `readFiles`
// themselves where the kernel has Landlock (see Landlock.h; everywhere where it has none),
// memory and threads had, and nothing written but to standard output (the pipe) and
// standard error (the import's warnings, and the C library's last words on an assertion).
// Everything else fails with EPERM, by a seccomp filter: no new file, no process, no
// socket, no signal, limit, processor set or file lock that reaches another process.
// Throws std::runtime_error when the kernel refuses the filter.
void EnterSandbox(const std::vector<std::string>& readFolders,
                  const std::vector<std::string>& readFiles);
