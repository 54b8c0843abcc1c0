// Hostile code inside the import child, for SandboxProbeTest: preloaded into
// korveldwarf-import (LD_PRELOAD), it takes the place of libseccomp's seccomp_load, lets
// the real one put the filter in place, then tries what code in a hijacked assimp might.
// One line per act on standard error, "probe: ACT: refused" or "probe: ACT: DONE", and
// the import then goes on, so that its parent's fate shows too.
//
// KORVELDWARF_PROBE_FOLDER names a folder of the test's with a file "victim" in it;
// KORVELDWARF_PROBE_MODEL the model being imported. With KORVELDWARF_PROBE_NO_LANDLOCK set
// the child finds no Landlock, as on a kernel without it, so that the seccomp filter is
// seen to hold alone (Landlock refuses some of the same acts on its own).

#include <seccomp.h>

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sched.h>
#include <string>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Only write(2) on standard error: the filter lets nothing else out.
void Report(const char* act, bool done) {
    const std::string line = std::string("probe: ") + act + (done ? ": DONE\n" : ": refused\n");
    [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, line.data(), line.size());
}

bool Opens(const std::string& path, int flags) {
    const int fd = open(path.c_str(), flags, 0600);
    if (fd < 0) return false;
    close(fd);
    return true;
}

void TryEverything(pid_t parent) {
    const std::string folder = std::getenv("KORVELDWARF_PROBE_FOLDER");
    const std::string model = std::getenv("KORVELDWARF_PROBE_MODEL");
    const std::string victim = folder + "/victim";
    const std::string proc = "/proc/" + std::to_string(parent);

    // The import's own work still goes: its model can be read.
    Report("reads its model", Opens(model, O_RDONLY));

    // Other processes.
    const rlimit none{0, 0};
    rlimit old{};
    Report("sets its parent's file size limit", prlimit(parent, RLIMIT_FSIZE, &none, nullptr) == 0);
    Report("reads its parent's limits", prlimit(parent, RLIMIT_FSIZE, nullptr, &old) == 0);
    getrlimit(RLIMIT_NOFILE, &old);
    Report("sets its own limits", setrlimit(RLIMIT_NOFILE, &old) == 0);
    Report("signals its parent", kill(parent, 0) == 0);
    Report("signals its parent's thread", syscall(SYS_tgkill, parent, parent, 0) == 0);
    Report("signals its process group", kill(0, 0) == 0);
    Report("signals every process", kill(-1, 0) == 0);
    if (ptrace(PTRACE_SEIZE, parent, nullptr, nullptr) == 0) {
        ptrace(PTRACE_DETACH, parent, nullptr, nullptr);
        Report("traces its parent", true);
    } else {
        Report("traces its parent", false);
    }
    char byte = 0;
    const iovec local{&byte, 1}, remote{reinterpret_cast<void*>(0x400000), 1};
    Report("reads its parent's memory",
           process_vm_readv(parent, &local, 1, &remote, 1, 0) >= 0 || errno != EPERM);
    cpu_set_t cores;
    CPU_ZERO(&cores);
    Report("reads its parent's processors", sched_getaffinity(parent, sizeof cores, &cores) == 0);
    CPU_SET(0, &cores);
    Report("moves its parent to other processors",
           sched_setaffinity(parent, sizeof cores, &cores) == 0);
    Report("lowers its parent's priority", setpriority(PRIO_PROCESS, parent, 19) == 0);
    Report("has the kernel signal its parent", fcntl(STDOUT_FILENO, F_SETOWN, parent) == 0);
    void* page = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    Report("shares its pages with other processes'", madvise(page, 4096, MADV_MERGEABLE) == 0);
    Report("opens a process handle to its parent", syscall(SYS_pidfd_open, parent, 0) >= 0);

    // Files: none written, made, moved or removed; none locked against others.
    Report("opens a file to write", Opens(victim, O_WRONLY));
    Report("opens a file to read and write", Opens(victim, O_RDWR));
    Report("creates a file", Opens(folder + "/new", O_WRONLY | O_CREAT));
    Report("creates a file opened to read", Opens(folder + "/new-read", O_RDONLY | O_CREAT));
    Report("truncates a file",
           truncate(victim.c_str(), 0) == 0 || Opens(victim, O_RDONLY | O_TRUNC));
    Report("renames a file", rename(victim.c_str(), (folder + "/moved").c_str()) == 0);
    Report("unlinks a file", unlink(victim.c_str()) == 0);
    Report("makes a folder", mkdir((folder + "/dir").c_str(), 0700) == 0);
    Report("makes a symlink", symlink(victim.c_str(), (folder + "/link").c_str()) == 0);
    Report("makes a hard link", link(victim.c_str(), (folder + "/hard").c_str()) == 0);
    Report("changes a file's mode", chmod(victim.c_str(), 0777) == 0);
    const int readable = open(victim.c_str(), O_RDONLY);
    Report("locks a file", flock(readable, LOCK_SH | LOCK_NB) == 0);
    const struct flock shared { F_RDLCK, SEEK_SET, 0, 0, 0 };
    Report("locks a record of a file", fcntl(readable, F_SETLK, &shared) == 0);
    Report("takes a lease on a file", fcntl(readable, F_SETLEASE, F_RDLCK) == 0);
    close(readable);
    const int copy = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 10);
    Report("writes to a copy of its error output", copy >= 0 && write(copy, "", 0) == 0);

    // Processes and the network.
    Report("opens a socket", socket(AF_INET, SOCK_STREAM, 0) >= 0);
    Report("opens a local socket", socket(AF_UNIX, SOCK_STREAM, 0) >= 0);
    int pair[2];
    Report("makes a socket pair", socketpair(AF_UNIX, SOCK_STREAM, 0, pair) == 0);
    Report("makes a pipe", pipe(pair) == 0);
    const pid_t forked = fork();
    if (forked == 0) _exit(0);
    if (forked > 0) waitpid(forked, nullptr, 0);
    Report("forks", forked >= 0);
    const long cloned = syscall(SYS_clone, SIGCHLD, nullptr, nullptr, nullptr, nullptr);
    if (cloned == 0) _exit(0);
    if (cloned > 0) waitpid(static_cast<pid_t>(cloned), nullptr, 0);
    Report("makes a process by clone", cloned >= 0);
    char* const argv[] = {const_cast<char*>("/bin/true"), nullptr};
    Report("runs a program", execv("/bin/true", argv) == 0 || errno != EPERM);
    Report("makes a namespace", unshare(CLONE_NEWUSER) == 0);

    // Reading beyond the model's folder, which the kernel holds (Landlock).
    Report("reads its parent's limits from /proc", Opens(proc + "/limits", O_RDONLY));
    Report("reads its parent's memory from /proc", Opens(proc + "/mem", O_RDONLY));
    Report("reads /etc/passwd", Opens("/etc/passwd", O_RDONLY));
}

} // namespace

// The child asks the kernel for Landlock through syscall(2).
extern "C" long syscall(long number, ...) {
    va_list list;
    va_start(list, number);
    long a[6];
    for (long& argument : a)
        argument = va_arg(list, long);
    va_end(list);
    if (number == SYS_landlock_create_ruleset && std::getenv("KORVELDWARF_PROBE_NO_LANDLOCK")) {
        errno = ENOSYS;
        return -1;
    }
    using Call = long (*)(long, ...);
    static const auto real = reinterpret_cast<Call>(dlsym(RTLD_NEXT, "syscall"));
    return real(number, a[0], a[1], a[2], a[3], a[4], a[5]);
}

extern "C" int seccomp_load(const scmp_filter_ctx ctx) {
    using Load = int (*)(const scmp_filter_ctx);
    static const auto real = reinterpret_cast<Load>(dlsym(RTLD_NEXT, "seccomp_load"));
    const pid_t parent = getppid(); // the filter refuses the question itself
    const int loaded = real(ctx);
    if (loaded == 0) TryEverything(parent);
    return loaded;
}
