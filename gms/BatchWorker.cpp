#include "BatchWorker.h"

#include "AddressSpace.h"
#include "EndingSignals.h"
#include "Offscreen.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

// The worker's end of the socket, the same in every worker.
constexpr int kWorkerSocket = 3;
// The longest path a request carries.
constexpr std::size_t kMostPathBytes = 64 * 1024;
// How long a worker stopped for its time limit is given to remove its temporaries.
constexpr auto kStopGrace = std::chrono::milliseconds(500);

bool inWorker = false;

// A file's answer: its exit status, and whether the worker ends after it (a signal came,
// so the next file is given a fresh one).
struct Reply {
    int Status = 0;
    int Retiring = 0;
};

[[noreturn]] void Fail(const std::string& what, int error) {
    throw std::runtime_error(what + ": " + std::strerror(error));
}

// What a memory file holds, from its start.
std::string ReadAll(int fd) {
    std::string text;
    char buffer[65536];
    for (off_t at = 0;;) {
        const ssize_t got = pread(fd, buffer, sizeof buffer, at);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return text;
        text.append(buffer, static_cast<std::size_t>(got));
        at += got;
    }
}

// A request's message as both ends make it: `size` bytes at `bytes` (a path), and room for
// the two descriptors that go with them.
struct RequestMessage {
    iovec data;
    char control[CMSG_SPACE(2 * sizeof(int))] = {};
    msghdr message{};

    RequestMessage(char* bytes, std::size_t size) : data{bytes, size} {
        message.msg_iov = &data;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
    }
    RequestMessage(const RequestMessage&) = delete;
    RequestMessage& operator=(const RequestMessage&) = delete;
};

// The request for one file: its path, and the memory files for its output and errors.
bool SendRequest(int socket, const std::string& file, int out, int err) {
    RequestMessage request(const_cast<char*>(file.data()), file.size());
    msghdr& message = request.message;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(2 * sizeof(int));
    const int fds[2] = {out, err};
    std::memcpy(CMSG_DATA(header), fds, sizeof fds);
    ssize_t sent;
    while ((sent = sendmsg(socket, &message, MSG_NOSIGNAL)) < 0 && errno == EINTR) {
    }
    return sent == static_cast<ssize_t>(file.size());
}

// The next request; false when the batch has closed the socket (or is gone). An empty path
// is a message of no bytes, told from the socket's end by the descriptors it carries.
bool ReceiveRequest(std::string& file, int& out, int& err) {
    file.resize(kMostPathBytes);
    RequestMessage request(file.data(), file.size());
    msghdr& message = request.message;
    ssize_t got;
    while ((got = recvmsg(kWorkerSocket, &message, MSG_CMSG_CLOEXEC)) < 0 && errno == EINTR) {
    }
    const cmsghdr* header = CMSG_FIRSTHDR(&message);
    if (got < 0 || (message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) || !header ||
        header->cmsg_type != SCM_RIGHTS || header->cmsg_len != CMSG_LEN(2 * sizeof(int)))
        return false;
    int fds[2];
    std::memcpy(fds, CMSG_DATA(header), sizeof fds);
    out = fds[0];
    err = fds[1];
    file.resize(static_cast<std::size_t>(got));
    return true;
}

// For the batch's tests: a worker that crashes on the file KORVELDWARF_TEST_CRASH names (its
// file name) after a line to each output ("out of FILE", "err of FILE"), or hangs on the
// one KORVELDWARF_TEST_HANG names, stuck where its own time limit (SIGALRM) cannot reach it.
void ActOutTestFault(const std::string& file) {
    const std::string name = std::filesystem::path(file).filename().string();
    const auto names = [&name](const char* variable) {
        const char* value = std::getenv(variable);
        return value && name == value;
    };
    if (names("KORVELDWARF_TEST_CRASH")) {
        std::printf("out of %s\n", file.c_str());
        std::fprintf(stderr, "err of %s\n", file.c_str());
        std::fflush(nullptr);
        std::raise(SIGSEGV);
    }
    if (names("KORVELDWARF_TEST_HANG")) {
        sigset_t alarm;
        sigemptyset(&alarm);
        sigaddset(&alarm, SIGALRM);
        sigprocmask(SIG_BLOCK, &alarm, nullptr);
        for (;;)
            pause();
    }
}

} // namespace

BatchWorker::BatchWorker(std::vector<std::string> commandLine, double seconds)
    : commandLine_(std::move(commandLine)), seconds_(seconds) {}

BatchWorker::~BatchWorker() {
    Stop(false);
}

void BatchWorker::Start() {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        Fail("cannot make a socket for a worker", errno);
    // Above the three standard ones, so that the child's dup2 to kWorkerSocket always moves it.
    const int theirs = fcntl(ends[1], F_DUPFD_CLOEXEC, kWorkerSocket + 1);
    const int error = errno;
    close(ends[1]);
    if (theirs < 0) {
        close(ends[0]);
        Fail("cannot make a socket for a worker", error);
    }
    std::vector<std::string> words = {commandLine_.at(0), kBatchWorkerWord};
    words.insert(words.end(), commandLine_.begin() + 1, commandLine_.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Between files the worker writes nowhere: all it says is in a file's answer.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, theirs, kWorkerSocket);
    const int spawned =
        posix_spawn(&pid_, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(theirs);
    if (spawned != 0) {
        close(ends[0]);
        pid_ = -1;
        Fail("cannot start a process", spawned);
    }
    socket_ = ends[0];
}

int BatchWorker::Stop(bool kill) {
    if (socket_ >= 0) close(socket_); // the worker ends at its next request
    socket_ = -1;
    if (pid_ <= 0) return 0;
    int status = 0;
    pid_t ended = 0;
    if (kill) {
        // A moment to remove its temporaries, then for good.
        ::kill(pid_, SIGTERM);
        const auto until = std::chrono::steady_clock::now() + kStopGrace;
        while ((ended = waitpid(pid_, &status, WNOHANG)) == 0 &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (ended == 0) ::kill(pid_, SIGKILL);
    }
    while (ended <= 0 && (ended = waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return status;
}

FileResult BatchWorker::Run(const std::string& file) {
    FileResult result;
    const auto failure = [&](const std::string& why) {
        result.Err += "gms: " + file + ": " + why + "\n";
        return result;
    };
    const int out = memfd_create("gms-out", MFD_CLOEXEC);
    const int err = memfd_create("gms-err", MFD_CLOEXEC);
    struct Closer {
        int a, b;
        ~Closer() {
            if (a >= 0) close(a);
            if (b >= 0) close(b);
        }
    } closer{out, err};
    if (out < 0 || err < 0) return failure(std::string("no memory file: ") + std::strerror(errno));
    if (file.size() >= kMostPathBytes) return failure(std::strerror(ENAMETOOLONG));
    try {
        if (socket_ < 0) Start();
    } catch (const std::exception& e) {
        return failure(e.what());
    }
    if (!SendRequest(socket_, file, out, err)) {
        // Gone since its last file: one more try with a new one.
        Stop(false);
        try {
            Start();
        } catch (const std::exception& e) {
            return failure(e.what());
        }
        if (!SendRequest(socket_, file, out, err))
            return failure(std::string("cannot reach a worker: ") + std::strerror(errno));
    }

    pollfd answer{socket_, POLLIN, 0};
    const int timeout = seconds_ > 0 ? static_cast<int>(seconds_ * 1000) : -1;
    int ready;
    while ((ready = poll(&answer, 1, timeout)) < 0 && errno == EINTR) {
    }
    Reply reply;
    ssize_t got = -1;
    if (ready > 0)
        while ((got = recv(socket_, &reply, sizeof reply, 0)) < 0 && errno == EINTR) {
        }
    if (got == static_cast<ssize_t>(sizeof reply)) {
        result.Succeeded = reply.Status == 0;
        if (reply.Retiring) Stop(false);
        result.Out = ReadAll(out);
        result.Err = ReadAll(err);
        return result;
    }
    // No answer: the worker ended on this file, or is stopped for its time limit.
    const bool late = ready == 0;
    const int status = Stop(late);
    result.Out = ReadAll(out);
    result.Err = ReadAll(err);
    if (late) {
        char limit[32];
        std::snprintf(limit, sizeof limit, "%g", seconds_);
        return failure(std::string("time limit reached (") + limit + " s)");
    }
    result.Succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // Told last, so that it is the one line of a batch that tells failures alone.
    if (WIFSIGNALED(status)) return failure("ended by signal " + std::to_string(WTERMSIG(status)));
    return result;
}

void ServeBatchFiles(int argc, char** argv,
                     int (*run)(const std::vector<std::string>& commandLine)) {
    inWorker = true;
    // The socket is the worker's alone: an import child, which runs assimp on a file that
    // may be hostile, must not answer for it.
    fcntl(kWorkerSocket, F_SETFD, FD_CLOEXEC);
    // A batch that ends by a signal takes its workers with it: SIGTERM, so that a worker
    // removes the temporary of the output it was writing.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // One core each: there is a worker on every other.
    ShareCoresWithOtherRenderers();
    OffscreenContext::KeepForReuse();
    EndingSignals::Catch();

    std::vector<std::string> commandLine = {argv[0]};
    commandLine.insert(commandLine.end(), argv + 2, argv + argc);
    const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    std::string file;
    int out = -1, err = -1;
    while (ReceiveRequest(file, out, err)) {
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        close(out);
        close(err);
        ActOutTestFault(file);
        std::vector<std::string> words = commandLine;
        words.insert(words.begin() + 2, {"--batch-item", file});
        Reply reply;
        reply.Status = run(words);
        std::fflush(nullptr);
        dup2(nowhere, STDOUT_FILENO);
        dup2(nowhere, STDERR_FILENO);
        reply.Retiring = EndingSignals::Noted() != 0;
        send(kWorkerSocket, &reply, sizeof reply, MSG_NOSIGNAL);
        if (reply.Retiring) break;
    }
    // The GL driver's teardown would only cost time: the kernel takes it all back at once.
    _exit(0);
}

bool InBatchWorker() {
    return inWorker;
}
