#pragma once
// The import child's confinement, entered before assimp sees the file.

#include <cstdint>

// Address space and processor time. `seconds` is the wall-clock limit the parent keeps;
// processor time gets as much on each core, since the posing and the writing use them all.
void LimitProcess(double seconds, std::uint64_t bytes);

// A seccomp filter: files may be opened read-only and read, memory and threads had, and
// nothing written but to standard output (the pipe) and standard error (the import's
// warnings, and the C library's last words on an assertion).
// Everything else fails with EPERM: no new file, no process, no socket, no signal but to
// ourselves. Throws std::runtime_error when the kernel refuses the filter.
void EnterSandbox();
