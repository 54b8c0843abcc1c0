/*
 * Starts the gms program in a child process and hands back its exit code and what it wrote.
 * Captured runs share one fork-and-exec path that sends output to files in a temporary folder,
 * while a terminal run reads a pseudo-terminal as the program writes. A quiet start returns at
 * once with the child's pid, which the caller must later pass on to be waited for.
 */
#include "RunProgram.h"

#include "QuietProgram.h"
#include "TempFolder.h"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <pty.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The pointers lead into the strings of `arguments`, which must outlive the exec; the closing null
// is what execv stops at.
std::vector<char*> argvOf(const std::vector<std::string>& arguments) {
    std::vector<char*> argv{const_cast<char*>(GMS_PROGRAM)};
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// Reaps the child, so call it once for each pid: exit(2) gives 2, death by SIGKILL gives -1.
int exitCodeOf(pid_t child) {
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ProgramRun Run(const std::vector<std::string>& arguments, const ProgramLimits& limits,
               bool withoutThreads, const std::string& workingFolder = "") {
    TempFolder folder;
    const std::string out = (folder.Path() / "out").string(),
                      err = (folder.Path() / "err").string();
    std::vector<char*> argv = argvOf(arguments);
    const pid_t child = fork();
    if (child == 0) {
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(o, STDOUT_FILENO);
        dup2(e, STDERR_FILENO);
        // Soft and hard limit are set alike, so the program cannot raise its own again. Exit code
        // 126 tells that the setup failed, 127 that the exec did.
        const auto limit = [](int resource, long long value) {
            const rlimit l{static_cast<rlim_t>(value), static_cast<rlim_t>(value)};
            if (value > 0 && setrlimit(resource, &l) != 0) _exit(126);
        };
        limit(RLIMIT_AS, limits.addressBytes);
        limit(RLIMIT_CPU, limits.cpuSeconds);
        // An ignored signal stays ignored across exec, so this choice reaches the program.
        if (limits.fileBytes > 0) std::signal(SIGXFSZ, limits.fileSizeSignal ? SIG_DFL : SIG_IGN);
        limit(RLIMIT_FSIZE, limits.fileBytes);
        if (limits.cores > 0) {
            cpu_set_t allowed, cores;
            CPU_ZERO(&cores);
            if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) _exit(126);
            // With cores 2, 3 and 5 allowed and a limit of 2, this takes 2 and 3.
            for (int core = 0, taken = 0; core < CPU_SETSIZE && taken < limits.cores; ++core)
                if (CPU_ISSET(core, &allowed)) {
                    CPU_SET(core, &cores);
                    ++taken;
                }
            if (sched_setaffinity(0, sizeof cores, &cores) != 0) _exit(126);
        }
        if (withoutThreads) {
            rlimit stack{};
            getrlimit(RLIMIT_STACK, &stack);
            // The soft limit may not pass the hard one: an unlimited hard limit gives 2^48 bytes,
            // a lower one is taken as it is.
            stack.rlim_cur = std::min<rlim_t>(stack.rlim_max, rlim_t{1} << 48);
            if (setrlimit(RLIMIT_STACK, &stack) != 0) _exit(126);
        }
        if (!workingFolder.empty() && chdir(workingFolder.c_str()) != 0) _exit(126);
        execv(GMS_PROGRAM, argv.data());
        _exit(127);
    }
    ProgramRun run;
    // Waiting comes first, so the files are complete when read.
    run.exitCode = exitCodeOf(child);
    run.out = ReadFile(out);
    run.err = ReadFile(err);
    return run;
}

} // namespace

ProgramRun RunGms(const std::vector<std::string>& arguments, const ProgramLimits& limits) {
    return Run(arguments, limits, false);
}

ProgramRun RunGmsIn(const std::string& workingFolder, const std::vector<std::string>& arguments) {
    return Run(arguments, {}, false, workingFolder);
}

ProgramRun RunGmsWithoutThreads(const std::vector<std::string>& arguments) {
    return Run(arguments, {}, true);
}

ProgramRun RunGmsOnTerminal(const std::vector<std::string>& arguments) {
    std::vector<char*> argv = argvOf(arguments);
    int terminal = -1;
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child == 0) {
        execv(GMS_PROGRAM, argv.data());
        _exit(127);
    }
    // The terminal is drained before the wait: a program that fills its buffer would block and
    // never exit. `err` stays empty.
    ProgramRun run;
    char chunk[4096];
    // Reading fails (EIO) once the program has closed its side of the terminal.
    for (ssize_t got; (got = read(terminal, chunk, sizeof chunk)) > 0;)
        run.out.append(chunk, static_cast<std::size_t>(got));
    close(terminal);
    run.exitCode = exitCodeOf(child);
    return run;
}

pid_t StartGms(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{GMS_PROGRAM};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return StartQuietly(argv);
}

int FinishGms(pid_t child) {
    return exitCodeOf(child);
}
