/*
 * Probes the running kernel and the environment, changing neither.
 */
#include "KernelFeature.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <linux/landlock.h>
#include <sys/syscall.h>
#include <unistd.h>

int LandlockAbi(std::string& why) {
    // With the version flag, a null attribute and size 0, this returns the ABI number and creates
    // no ruleset descriptor to close.
    const long abi =
        syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    if (abi > 0) return static_cast<int>(abi);
    why = std::string("the kernel has no Landlock (") + std::strerror(errno) +
          "): only the import's file layer keeps reading to the model's folder";
    return 0;
}

bool InCi() {
    const char* ci = std::getenv("CI");
    // A CI variable set but empty counts as unset.
    return ci && *ci;
}
