#pragma once
// Runs the gms program as a user runs it, with its output captured.

#include <string>
#include <sys/types.h>
#include <vector>

struct ProgramRun {
    int exitCode = -1; // -1 when the program did not exit by itself (a signal)
    std::string out, err;
};

// Limits the program runs under (setrlimit in the child); 0 is none.
struct ProgramLimits {
    long long addressBytes = 0;  // RLIMIT_AS
    int cpuSeconds = 0;          // RLIMIT_CPU: the program is killed past it
    long long fileBytes = 0;     // RLIMIT_FSIZE, SIGXFSZ ignored: a write past it fails
    bool fileSizeSignal = false; // SIGXFSZ left at its default instead, as `ulimit -f` leaves it
    int cores = 0;               // the cores it may run on (taskset): the first so many of ours
};

ProgramRun RunGms(const std::vector<std::string>& arguments, const ProgramLimits& limits = {});

// The same started in `workingFolder`, for paths relative to it.
ProgramRun RunGmsIn(const std::string& workingFolder, const std::vector<std::string>& arguments);

// The same where no thread can be had: every thread's stack, which the C library sizes by
// the stack limit, would be larger than any address space.
ProgramRun RunGmsWithoutThreads(const std::vector<std::string>& arguments);

// The same with standard output and standard error on a terminal (a pseudo-terminal);
// what the program wrote there is in `out`, as the terminal got it.
ProgramRun RunGmsOnTerminal(const std::vector<std::string>& arguments);

// The program started with its output thrown away, to be signalled while it runs; its exit
// code (-1 for a signal) from FinishGms.
pid_t StartGms(const std::vector<std::string>& arguments);
int FinishGms(pid_t child);
