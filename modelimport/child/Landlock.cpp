/*
 * The calling thread gives up, for good, the file rights it does not need: afterwards it can open
 * for reading only what lies in the given folders and files. The kernel's Landlock version is
 * asked first, and the ruleset is cut to what that version knows. Rules are then added, and the
 * ruleset is enforced last. A kernel without Landlock gives 0 and no restriction, which the caller
 * must check; other failures throw.
 */
#include "Landlock.h"

#include <linux/landlock.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

// The rights of the ABIs after Debian 12's headers, by the kernel's numbers.
#ifndef LANDLOCK_ACCESS_FS_TRUNCATE
#define LANDLOCK_ACCESS_FS_TRUNCATE (1ULL << 14)
#endif
#ifndef LANDLOCK_ACCESS_FS_IOCTL_DEV
#define LANDLOCK_ACCESS_FS_IOCTL_DEV (1ULL << 15)
#endif
#ifndef LANDLOCK_ACCESS_NET_BIND_TCP
// These bits belong to handledNet and those below to `scoped`, so they may repeat the numbers of
// file rights.
#define LANDLOCK_ACCESS_NET_BIND_TCP (1ULL << 0)
#define LANDLOCK_ACCESS_NET_CONNECT_TCP (1ULL << 1)
#endif
#ifndef LANDLOCK_SCOPE_ABSTRACT_UNIX_SOCKET
#define LANDLOCK_SCOPE_ABSTRACT_UNIX_SOCKET (1ULL << 0)
#define LANDLOCK_SCOPE_SIGNAL (1ULL << 1)
#endif

namespace {

// A newer kernel is treated as this version. Raising it means extending Handled, and
// RulesetAttributes and AttributesSize if the structure grows.
constexpr int kNewestKnownAbi = 6;

// The ruleset's attributes as ABI 6 has them; older ABIs take the first fields alone.
struct RulesetAttributes {
    std::uint64_t handledFs = 0;
    std::uint64_t handledNet = 0;
    std::uint64_t scoped = 0;
};

// 8 bytes up to ABI 3, 16 for 4 and 5, 24 from 6.
std::size_t AttributesSize(int abi) {
    if (abi >= 6) return sizeof(RulesetAttributes);
    return abi >= 4 ? 2 * sizeof(std::uint64_t) : sizeof(std::uint64_t);
}

// A right named here is denied wherever no rule grants it. Rules below grant only reading, so
// writing, creating, removing and executing are denied everywhere, as are TCP bind and connect
// from ABI 4. A right the kernel does not know would make it refuse the whole ruleset, hence the
// steps by version.
RulesetAttributes Handled(int abi) {
    RulesetAttributes handled;
    handled.handledFs =
        LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_READ_FILE |
        LANDLOCK_ACCESS_FS_READ_DIR | LANDLOCK_ACCESS_FS_REMOVE_DIR |
        LANDLOCK_ACCESS_FS_REMOVE_FILE | LANDLOCK_ACCESS_FS_MAKE_CHAR |
        LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG | LANDLOCK_ACCESS_FS_MAKE_SOCK |
        LANDLOCK_ACCESS_FS_MAKE_FIFO | LANDLOCK_ACCESS_FS_MAKE_BLOCK | LANDLOCK_ACCESS_FS_MAKE_SYM;
    if (abi >= 2) handled.handledFs |= LANDLOCK_ACCESS_FS_REFER;
    if (abi >= 3) handled.handledFs |= LANDLOCK_ACCESS_FS_TRUNCATE;
    if (abi >= 4)
        handled.handledNet = LANDLOCK_ACCESS_NET_BIND_TCP | LANDLOCK_ACCESS_NET_CONNECT_TCP;
    if (abi >= 5) handled.handledFs |= LANDLOCK_ACCESS_FS_IOCTL_DEV;
    if (abi >= 6) handled.scoped = LANDLOCK_SCOPE_ABSTRACT_UNIX_SOCKET | LANDLOCK_SCOPE_SIGNAL;
    return handled;
}

[[noreturn]] void Fail(const char* what) {
    throw std::runtime_error(std::string("cannot set up the sandbox (Landlock ") + what +
                             "): " + std::strerror(errno));
}

// A path that is not there (a model named by a path that does not exist) gets no rule:
// the import fails on it by itself.
void Allow(int ruleset, const std::string& path, std::uint64_t access) {
    // O_PATH gives a handle that names the place without opening it for reading, which is all a
    // rule needs.
    const int fd = open(path.c_str(), O_PATH | O_CLOEXEC);
    if (fd < 0) return;
    const landlock_path_beneath_attr rule{access, fd};
    const long added =
        syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &rule, 0);
    // The rule stays in the ruleset without this descriptor.
    close(fd);
    if (added != 0) Fail("rule");
}

} // namespace

int RestrictReadingTo(const std::vector<std::string>& folders,
                      const std::vector<std::string>& files) {
    // With the version flag the call creates nothing and returns the ABI number.
    const long kernelAbi =
        syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    if (kernelAbi < 0) {
        // ENOSYS means the kernel was built without Landlock, EOPNOTSUPP that it is turned off.
        if (errno == ENOSYS || errno == EOPNOTSUPP) return 0;
        Fail("version");
    }
    const int abi = static_cast<int>(std::min<long>(kernelAbi, kNewestKnownAbi));
    const RulesetAttributes handled = Handled(abi);
    const long ruleset = syscall(SYS_landlock_create_ruleset, &handled, AttributesSize(abi), 0);
    if (ruleset < 0) Fail("ruleset");
    const int fd = static_cast<int>(ruleset);
    try {
        for (const std::string& folder : folders)
            Allow(fd, folder, LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_READ_DIR);
        // No READ_DIR here: the kernel refuses a rule that gives a directory right to a plain
        // file.
        for (const std::string& file : files)
            Allow(fd, file, LANDLOCK_ACCESS_FS_READ_FILE);
        // Must come before the restriction, which the kernel otherwise refuses to an unprivileged
        // process.
        if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) Fail("no new privileges");
        if (syscall(SYS_landlock_restrict_self, fd, 0) != 0) Fail("restriction");
    } catch (...) {
        close(fd);
        throw;
    }
    // The restriction holds without the descriptor, and threads and processes started from here on
    // inherit it.
    close(fd);
    return abi;
}
