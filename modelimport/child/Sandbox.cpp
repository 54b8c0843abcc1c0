#include "Sandbox.h"

#include <seccomp.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <stdexcept>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

// AddressSanitizer reserves terabytes of address space for its shadow memory before main:
// under a limit on it every allocation would fail, so its build does without. Its build's
// UndefinedBehaviorSanitizer tells whether memory is readable by writing it to a pipe of
// its own, so that build may make pipes and write to them.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// What reading a file, holding memory and running threads take, and what the C and C++
// libraries call on their own (the time, a random seed, their signal masks).
constexpr int kAllowed[] = {
    SCMP_SYS(read), SCMP_SYS(pread64), SCMP_SYS(readv), SCMP_SYS(lseek), SCMP_SYS(close),
    SCMP_SYS(fstat), SCMP_SYS(newfstatat), SCMP_SYS(statx), SCMP_SYS(stat), SCMP_SYS(lstat),
    SCMP_SYS(access), SCMP_SYS(faccessat), SCMP_SYS(faccessat2), SCMP_SYS(getcwd),
    SCMP_SYS(readlink), SCMP_SYS(readlinkat), SCMP_SYS(getdents64), SCMP_SYS(fcntl),
    SCMP_SYS(brk), SCMP_SYS(mmap), SCMP_SYS(munmap), SCMP_SYS(mremap), SCMP_SYS(mprotect),
    SCMP_SYS(madvise), SCMP_SYS(futex), SCMP_SYS(set_robust_list), SCMP_SYS(rseq),
    SCMP_SYS(exit), SCMP_SYS(exit_group), SCMP_SYS(rt_sigprocmask), SCMP_SYS(rt_sigaction),
    SCMP_SYS(rt_sigreturn), SCMP_SYS(sigaltstack), SCMP_SYS(sched_yield),
    SCMP_SYS(sched_getaffinity), SCMP_SYS(getpid), SCMP_SYS(gettid), SCMP_SYS(getrandom),
    SCMP_SYS(clock_gettime), SCMP_SYS(clock_nanosleep), SCMP_SYS(nanosleep),
    SCMP_SYS(gettimeofday), SCMP_SYS(getrusage), SCMP_SYS(prlimit64), SCMP_SYS(sysinfo),
    SCMP_SYS(uname),
};

void Check(int result, const char* what) {
    if (result < 0)
        throw std::runtime_error(std::string("cannot set up the sandbox (") + what +
                                 "): " + std::strerror(-result));
}

} // namespace

void LimitProcess(double seconds, std::uint64_t bytes) {
    // Ended with us: a parent that dies leaves no import running on.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (!kAddressSanitizer) {
        const rlimit memory{bytes, bytes};
        setrlimit(RLIMIT_AS, &memory);
    }
    const auto cores = std::max(1u, std::thread::hardware_concurrency());
    const auto processor = static_cast<rlim_t>(std::ceil(seconds * cores));
    const rlimit time{processor, processor + 1}; // SIGXCPU, then SIGKILL a second later
    setrlimit(RLIMIT_CPU, &time);
}

void EnterSandbox() {
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ERRNO(EPERM));
    if (!filter) throw std::runtime_error("cannot set up the sandbox: out of memory");
    struct Release {
        scmp_filter_ctx f;
        ~Release() { seccomp_release(f); }
    } release{filter};

    for (const int call : kAllowed)
        Check(seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 0), "a call");
    if (kAddressSanitizer) {
        for (const int call : {SCMP_SYS(pipe), SCMP_SYS(pipe2), SCMP_SYS(write), SCMP_SYS(writev)})
            Check(seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 0), "a sanitizer's call");
    }
    for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        Check(seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(write), 1,
                               SCMP_A0(SCMP_CMP_EQ, static_cast<scmp_datum_t>(fd))),
              "write");
        Check(seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(writev), 1,
                               SCMP_A0(SCMP_CMP_EQ, static_cast<scmp_datum_t>(fd))),
              "writev");
    }
    // Read-only, and never O_CREAT or O_TRUNC, which act even on a read-only open.
    constexpr scmp_datum_t kWriting = O_ACCMODE | O_CREAT | O_TRUNC;
    Check(seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(openat), 1,
                           SCMP_A2(SCMP_CMP_MASKED_EQ, kWriting, O_RDONLY)),
          "openat");
    Check(seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(open), 1,
                           SCMP_A1(SCMP_CMP_MASKED_EQ, kWriting, O_RDONLY)),
          "open");
    // Threads, not processes. clone3 hides its flags from the filter: refused as unknown,
    // so the C library falls back to clone.
    Check(seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(clone), 1,
                           SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, CLONE_THREAD)),
          "clone");
    Check(seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0), "clone3");
    // abort() signals its own process.
    const auto self = static_cast<scmp_datum_t>(getpid());
    Check(seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(tgkill), 1, SCMP_A0(SCMP_CMP_EQ, self)),
          "tgkill");
    Check(seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(kill), 1, SCMP_A0(SCMP_CMP_EQ, self)),
          "kill");
    Check(seccomp_load(filter), "load");
}
