#include "Sandbox.h"

#include "Landlock.h"

#include <seccomp.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <stdexcept>
#include <string>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

// AddressSanitizer reserves terabytes of address space for its shadow memory before main:
// under a limit on it every allocation would fail, so its build does without. Its build's
// UndefinedBehaviorSanitizer tells whether memory is readable by writing it to a pipe of
// its own, so that build may make pipes and write to them; and its runtime reads each new
// thread's processor set by the thread's number.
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
// libraries call on their own (the time, a random seed, their signal masks), none of which
// can reach another process. The calls that could are allowed below only with arguments
// that keep them to this one.
constexpr int kAllowed[] = {
    SCMP_SYS(read),
    SCMP_SYS(pread64),
    SCMP_SYS(readv),
    SCMP_SYS(lseek),
    SCMP_SYS(close),
    SCMP_SYS(fstat),
    SCMP_SYS(newfstatat),
    SCMP_SYS(statx),
    SCMP_SYS(stat),
    SCMP_SYS(lstat),
    SCMP_SYS(access),
    SCMP_SYS(faccessat),
    SCMP_SYS(faccessat2),
    SCMP_SYS(getcwd),
    SCMP_SYS(readlink),
    SCMP_SYS(readlinkat),
    SCMP_SYS(getdents64),
    SCMP_SYS(brk),
    SCMP_SYS(mmap),
    SCMP_SYS(munmap),
    SCMP_SYS(mremap),
    SCMP_SYS(mprotect),
    SCMP_SYS(futex),
    SCMP_SYS(set_robust_list),
    SCMP_SYS(rseq),
    SCMP_SYS(exit),
    SCMP_SYS(exit_group),
    SCMP_SYS(rt_sigprocmask),
    SCMP_SYS(rt_sigaction),
    SCMP_SYS(rt_sigreturn),
    SCMP_SYS(sigaltstack),
    SCMP_SYS(sched_yield),
    SCMP_SYS(getpid),
    SCMP_SYS(gettid),
    SCMP_SYS(getrandom),
    SCMP_SYS(clock_gettime),
    SCMP_SYS(clock_nanosleep),
    SCMP_SYS(nanosleep),
    SCMP_SYS(gettimeofday),
    SCMP_SYS(getrusage),
    SCMP_SYS(sysinfo),
    SCMP_SYS(uname),
};

// Descriptor flags and copies. Not F_SETOWN (which has the kernel signal another process
// when the descriptor is ready), locks or leases (which hold another process up).
constexpr int kFcntlCommands[] = {F_DUPFD, F_DUPFD_CLOEXEC, F_GETFD, F_SETFD, F_GETFL, F_SETFL};

// What the allocators ask of the kernel. Not MADV_HWPOISON (which spoils the memory behind
// a page, a shared library's for every process, where it is allowed), KSM's merging (which
// tells what other processes hold), nor a page-out of memory others share.
constexpr int kMadvice[] = {MADV_NORMAL,   MADV_RANDOM,     MADV_SEQUENTIAL, MADV_WILLNEED,
                            MADV_DONTNEED, MADV_FREE,       MADV_DONTFORK,   MADV_DOFORK,
                            MADV_HUGEPAGE, MADV_NOHUGEPAGE, MADV_DONTDUMP,   MADV_DODUMP};

// The flags a thread of the C library is made with may be set; none of those that would
// make a process (or a thread with a namespace, a tracer, a parent of its own) may.
constexpr scmp_datum_t kThreadFlags =
    CLONE_VM | CLONE_FS | CLONE_FILES | CLONE_SIGHAND | CLONE_THREAD;
constexpr scmp_datum_t kThreadDetails = CLONE_SYSVSEM | CLONE_SETTLS | CLONE_PARENT_SETTID |
                                        CLONE_CHILD_CLEARTID | CLONE_CHILD_SETTID | CLONE_DETACHED;

// Argument `arg` of a call equal to `value`. libseccomp's SCMP_An macros leave the
// comparison's second datum unset for an equality, which clang warns of.
scmp_arg_cmp ArgumentIs(unsigned arg, scmp_datum_t value) {
    return scmp_arg_cmp{arg, SCMP_CMP_EQ, value, 0};
}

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

void EnterSandbox(const std::vector<std::string>& readFolders,
                  const std::vector<std::string>& readFiles) {
    RestrictReadingTo(readFolders, readFiles);
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ERRNO(EPERM));
    if (!filter) throw std::runtime_error("cannot set up the sandbox: out of memory");
    struct Release {
        scmp_filter_ctx f;
        ~Release() { seccomp_release(f); }
    } release{filter};
    const auto allow = [filter](int call, const char* what, auto... comparisons) {
        Check(
            seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, sizeof...(comparisons), comparisons...),
            what);
    };

    for (const int call : kAllowed)
        allow(call, "a call");
    if (kAddressSanitizer) {
        for (const int call : {SCMP_SYS(pipe), SCMP_SYS(pipe2), SCMP_SYS(write), SCMP_SYS(writev),
                               SCMP_SYS(sched_getaffinity)})
            allow(call, "a sanitizer's call");
    }
    for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        allow(SCMP_SYS(write), "write", ArgumentIs(0, static_cast<scmp_datum_t>(fd)));
        allow(SCMP_SYS(writev), "writev", ArgumentIs(0, static_cast<scmp_datum_t>(fd)));
    }
    // Read-only, and never O_CREAT or O_TRUNC, which act even on a read-only open.
    constexpr scmp_datum_t kWriting = O_ACCMODE | O_CREAT | O_TRUNC;
    allow(SCMP_SYS(openat), "openat", SCMP_A2(SCMP_CMP_MASKED_EQ, kWriting, O_RDONLY));
    allow(SCMP_SYS(open), "open", SCMP_A1(SCMP_CMP_MASKED_EQ, kWriting, O_RDONLY));
    for (const int command : kFcntlCommands)
        allow(SCMP_SYS(fcntl), "fcntl", ArgumentIs(1, static_cast<scmp_datum_t>(command)));
    for (const int advice : kMadvice)
        allow(SCMP_SYS(madvise), "madvise", ArgumentIs(2, static_cast<scmp_datum_t>(advice)));
    // Threads, not processes. clone3 hides its flags from the filter: refused as unknown,
    // so the C library falls back to clone.
    allow(SCMP_SYS(clone), "clone", SCMP_A0(SCMP_CMP_MASKED_EQ, ~kThreadDetails, kThreadFlags));
    Check(seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0), "clone3");
    // This process alone, by its number or as 0: abort() signals itself, the C library
    // reads its own limits and processor set. No limit is set here: they were set before.
    const auto self = static_cast<scmp_datum_t>(getpid());
    allow(SCMP_SYS(tgkill), "tgkill", ArgumentIs(0, self));
    allow(SCMP_SYS(kill), "kill", ArgumentIs(0, self));
    for (const scmp_datum_t pid : {scmp_datum_t{0}, self}) {
        allow(SCMP_SYS(prlimit64), "prlimit64", ArgumentIs(0, pid), ArgumentIs(2, scmp_datum_t{0}));
        allow(SCMP_SYS(sched_getaffinity), "sched_getaffinity", ArgumentIs(0, pid));
    }
    Check(seccomp_load(filter), "load");
}
