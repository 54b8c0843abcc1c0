#pragma once
// The kernel's hold on what the import child reads (Landlock): only beneath `folders`
// and the `files` themselves, and nothing made, written, removed, run or connected
// anywhere, whoever in the process asks. Entered before the seccomp filter, which does not
// let these calls through.

#include <string>
#include <vector>

// The Landlock ABI entered: every right of the kernel's ABI that this file knows (1 to 6:
// files, moves between folders, truncation, TCP, device ioctls, signals and abstract
// sockets out of the process) is held, so a newer right is taken where the kernel has it.
// 0 where the kernel has no Landlock (before Linux 5.13, or not enabled): the import's
// file layer's own check is then the only one (ReferenceGuard). Throws std::runtime_error
// when the kernel has it but refuses the rules.
int RestrictReadingTo(const std::vector<std::string>& folders,
                      const std::vector<std::string>& files);
