/*
 * Runs the import helper as a separate process and turns the way it ended into a result or an
 * error. The constructor builds the command line, spawns the helper with two pipes and starts two
 * threads: one kills the child when its wall-clock time is up, the other copies its warnings to
 * our standard error. The caller reads from Output() and then calls Finish, which closes the pipe,
 * waits, stops the watchdog and only then reaps. The destructor keeps the same order for a child
 * nobody finished.
 */
#include "ImportChild.h"

#include "ImportArguments.h"
#include "VisibleText.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr double kDefaultSeconds = 60;
// 4 GiB; the 4 is widened before the shift, as it would overflow an int.
constexpr std::uint64_t kDefaultBytes = std::uint64_t{4} << 30;
constexpr int kPipeBytes = 1 << 20; // the most an unprivileged process may ask for

std::string HelperPath() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return (program.parent_path() / KORVELDWARF_IMPORT_FROM_BIN / "korveldwarf-import")
        .lexically_normal()
        .string();
}

double SecondsFromEnvironment() {
    const char* text = std::getenv("KORVELDWARF_IMPORT_SECONDS");
    if (!text || !*text) return kDefaultSeconds;
    double seconds = 0;
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, seconds);
    // The whole text must be a number, so "60s" is refused, and the test written as !(seconds > 0)
    // turns away a NaN along with zero and negatives.
    if (error != std::errc() || stop != end || !(seconds > 0))
        throw EImportError(std::string("KORVELDWARF_IMPORT_SECONDS is no number of seconds: ") +
                           text);
    return seconds;
}

std::uint64_t BytesFromEnvironment() {
    const char* text = std::getenv("KORVELDWARF_IMPORT_MEMORY");
    if (!text || !*text) return kDefaultBytes;
    try {
        // A "0" is refused here rather than taken as unset; only an unset or empty variable gives
        // the default.
        return ParseByteSize(text);
    } catch (const std::invalid_argument&) {
        throw EImportError(std::string("KORVELDWARF_IMPORT_MEMORY is no size: ") + text);
    }
}

std::string Number(double value) {
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return std::string(text, end);
}

// Our own words for the signals a crash ends with: strsignal's follow the locale.
std::string SignalName(int signal) {
    switch (signal) {
    case SIGSEGV:
        return "segmentation fault";
    case SIGABRT:
        return "aborted";
    case SIGBUS:
        return "bus error";
    case SIGFPE:
        return "arithmetic exception";
    case SIGILL:
        return "illegal instruction";
    case SIGTRAP:
        return "trap";
    default:
        return "signal " + std::to_string(signal);
    }
}

} // namespace

ImportLimits EffectiveLimits(const ImportLimits& asked) {
    ImportLimits limits = asked;
    // Negative and NaN seconds count as not asked for, like 0. The environment is read only for a
    // limit the caller left open, so a malformed variable goes unnoticed when both are given.
    if (!(limits.Seconds > 0)) limits.Seconds = SecondsFromEnvironment();
    if (limits.Bytes == 0) limits.Bytes = BytesFromEnvironment();
    return limits;
}

// Takes digits and at most one suffix letter, in powers of 1024: "4G" reads 4, sets the shift to
// 30 and returns 4294967296. Anything else, "4GB" included, throws std::invalid_argument holding
// the text.
std::uint64_t ParseByteSize(const std::string& text) {
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop == text.data()) throw std::invalid_argument(text);
    int shift = 0;
    if (stop != end) {
        if (stop + 1 != end) throw std::invalid_argument(text);
        switch (*stop) {
        case 'K':
        case 'k':
            shift = 10;
            break;
        case 'M':
        case 'm':
            shift = 20;
            break;
        case 'G':
        case 'g':
            shift = 30;
            break;
        case 'T':
        case 't':
            shift = 40;
            break;
        default:
            throw std::invalid_argument(text);
        }
    }
    // The right-hand side is the largest value that loses no bits in the shift: for T it is
    // 16777215, so "16777216T" is refused instead of wrapping to 0. Zero is refused because
    // EffectiveLimits reads it as "not set".
    if (value == 0 || value > (~std::uint64_t{0} >> shift)) throw std::invalid_argument(text);
    return value << shift;
}

// The child's standard input is /dev/null, its output the pipe, its standard error a
// second pipe that PassOnWarnings reads; signals are back at their defaults whatever ours
// are (a viewer may ignore SIGPIPE).
ImportChild::ImportChild(const std::string& command, const std::vector<std::string>& arguments,
                         const ImportLimits& limits)
    : limits_(limits) {
    const std::string helper = HelperPath();
    // The helper gets its words by position, these five before the caller's arguments. The limits
    // go in as they are: a Seconds of 0 is not replaced here, and Watch would then kill the child
    // at once.
    std::vector<std::string> words{helper, command, Number(limits.Seconds),
                                   std::to_string(limits.Bytes), ReachWord(limits.Reach)};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // These pointers look into the strings of `words`, which must not change until posix_spawn has
    // returned.
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    int ends[2], errors[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        throw EImportError(std::string("cannot make a pipe for the import: ") +
                           std::strerror(errno));
    if (pipe2(errors, O_CLOEXEC) != 0) {
        // Kept because the closes below may overwrite errno.
        const int error = errno;
        close(ends[0]);
        close(ends[1]);
        throw EImportError(std::string("cannot make a pipe for the import: ") +
                           std::strerror(error));
    }
    // The frames come through in large pieces: a pipe of 64 KiB would cost a switch
    // between the processes for each (the benchmark's tube of 40,000 vertices took 1.27
    // times the import in one process so, 1.02 times with 1 MiB).
    fcntl(ends[0], F_SETPIPE_SZ, kPipeBytes);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The duplicates on 1 and 2 lose the close-on-exec flag, while the original pipe ends keep it
    // and vanish in the child. An end left open there, or in another process spawned meanwhile,
    // could hide the end of the stream from its reader.
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Blocked and ignored signals stay so across an exec. With SIGPIPE among them, a write to the
    // closed pipe would return an error to the child instead of ending it.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // posix_spawn returns the error number itself, so the message below uses `failed` and not
    // errno.
    const int failed =
        posix_spawn(&pid_, helper.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // Our copies of the write ends must go, or reads would never meet the end of the stream and
    // Reap would wait for passer_ forever.
    close(ends[1]);
    close(errors[1]);
    if (failed != 0) {
        // A constructor that throws gets no destructor call, so the read ends are closed by hand.
        close(ends[0]);
        close(errors[0]);
        pid_ = -1;
        throw EImportError("cannot run " + helper + ": " + std::strerror(failed));
    }
    pipe_ = ends[0];
    warnings_ = errors[0];
    // Started last: both threads use pid_, limits_ or warnings_ without a lock, so these must be
    // set by now.
    watchdog_ = std::jthread([this](std::stop_token stop) { Watch(stop); });
    passer_ = std::thread([this] { PassOnWarnings(); });
}

// Line by line, so that a control split between two reads is still seen whole.
void ImportChild::PassOnWarnings() {
    const auto put = [](const std::string& text) {
        const std::string shown = VisibleText(text);
        for (std::size_t at = 0; at < shown.size();) {
            const ssize_t put = write(STDERR_FILENO, shown.data() + at, shown.size() - at);
            if (put < 0 && errno == EINTR) continue;
            // A failed write drops the rest of this text only. The loop below goes on reading, so
            // the child does not get stuck on a full pipe.
            if (put <= 0) return;
            at += static_cast<std::size_t>(put);
        }
    };
    std::string pending;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(warnings_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        pending.append(buffer, static_cast<std::size_t>(got));
        // Writes up to the last line end and keeps the rest: after "a\nb" it puts "a\n", and "b"
        // waits for the next read.
        const std::size_t last = pending.rfind('\n');
        if (last == std::string::npos) continue;
        put(pending.substr(0, last + 1));
        pending.erase(0, last + 1);
    }
    // The last words may come without a line end, as when the child dies in the middle of one.
    put(pending);
    close(warnings_);
}

// Reaps the child, and then takes the last of what it wrote to standard error, which
// ends with it.
void ImportChild::Reap(int* status) {
    while (waitpid(pid_, status, 0) < 0 && errno == EINTR) {
    }
    // Tells the destructor that no child is left to kill.
    pid_ = -1;
    if (passer_.joinable()) passer_.join();
}

// The child is reaped only after the watchdog has stopped, so it never signals a process
// that took the child's number.
void ImportChild::Watch(std::stop_token stop) {
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    // Nobody notifies `wake`, and the predicate is always false, so only a stop request or the
    // full time ends the wait; a spurious wake does not.
    wake.wait_for(lock, stop, std::chrono::duration<double>(limits_.Seconds), [] { return false; });
    if (stop.stop_requested()) return;
    timedOut_ = true;
    kill(pid_, SIGKILL);
}

// After Finish there is nothing left to do here. Otherwise Reap must run, as it also joins
// passer_: a std::thread destroyed while joinable ends the program.
ImportChild::~ImportChild() {
    if (pipe_ >= 0) close(pipe_);
    watchdog_.request_stop();
    if (watchdog_.joinable()) watchdog_.join();
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        Reap(nullptr);
    }
}

// To be called once: it joins the watchdog and gives up the child's number, so a second call would
// have nothing to wait for.
bool ImportChild::Finish(const std::string& file) {
    close(pipe_);
    pipe_ = -1;
    siginfo_t ended{};
    // WNOWAIT leaves the ended child unreaped, so its number cannot pass to another process while
    // the watchdog may still signal it.
    while (waitid(P_PID, static_cast<id_t>(pid_), &ended, WEXITED | WNOWAIT) != 0 &&
           errno == EINTR) {
    }
    watchdog_.request_stop();
    watchdog_.join();
    int status = 0;
    Reap(&status);

    // Asked before the status, as the watchdog's own SIGKILL would otherwise be reported below as
    // a lack of memory.
    if (timedOut_)
        throw EImportError("assimp took too long reading " + file + ": gave up after " +
                           Number(limits_.Seconds) + " s");
    if (WIFEXITED(status)) return WEXITSTATUS(status) == 0;
    // Without WUNTRACED, waitpid reports only ended children, so one that did not exit was ended
    // by a signal.
    const int signal = WTERMSIG(status);
    switch (signal) {
    // Follows from our closing the pipe on a child still writing, so it is no crash.
    case SIGPIPE:
        return false;
    case SIGXCPU:
        throw EImportError("assimp took too long reading " + file + ": gave up after " +
                           Number(limits_.Seconds) + " s of processor time on each core");
    case SIGKILL:
        throw EImportError("assimp was killed reading " + file +
                           " (out of memory for the whole system, perhaps)");
    case SIGSYS:
        throw EImportError("assimp tried what its sandbox forbids reading " + file);
    default:
        throw EImportError("assimp crashed reading " + file + " (" + SignalName(signal) + ")");
    }
}
