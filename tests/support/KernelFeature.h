#pragma once
// Tests that need what a kernel may refuse: user namespaces (refused in a plain chroot and
// in many containers), Landlock (Linux 5.13 on, where enabled). Where it is refused the
// test is skipped with a line that says why; in CI (CI set), whose machine has them all,
// a refusal is a failure, never a skip.

#include <gtest/gtest.h>

#include <string>

// The Landlock ABI the kernel has, or 0 with the reason in `why`.
int LandlockAbi(std::string& why);

bool InCi();

#define SKIP_UNLESS_KERNEL_HAS(present, why)                                                       \
    do {                                                                                           \
        if (!(present)) {                                                                          \
            if (InCi()) FAIL() << (why) << " (CI's machine must have it)";                         \
            GTEST_SKIP() << (why);                                                                 \
        }                                                                                          \
    } while (false)
