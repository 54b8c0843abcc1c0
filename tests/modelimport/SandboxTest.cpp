// The import child's sandbox, entered in a forked process that then tries what a
// hijacked assimp might: each attempt's outcome comes back through the pipe the sandbox
// leaves writable, one line per check.

#include "Sandbox.h"
#include "TempFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// The sanitized build's filter lets its runtime write anywhere (see Sandbox.cpp).
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitizerWrites = true;
#else
constexpr bool kSanitizerWrites = false;
#endif
#else
constexpr bool kSanitizerWrites = false;
#endif

// Calls write() directly, so a line reaches the pipe at once and nothing sits in a stdio buffer
// when the child leaves by _exit. The result is ignored because a lost line shows up in the
// parent's comparison of the whole text.
void report(const char* check, bool passed) {
    const std::string line = std::string(check) + (passed ? " yes\n" : " no\n");
    [[maybe_unused]] const ssize_t n = write(STDOUT_FILENO, line.data(), line.size());
}

// Runs in the sandboxed child. `other` is a writable descriptor the sandbox must refuse.
void tryEverything(const std::string& existing, const std::string& folder, int other) {
    const int readable = open(existing.c_str(), O_RDONLY);
    char byte = 0;
    report("reads a file", readable >= 0 && read(readable, &byte, 1) == 1 && byte == 'g');
    // EPERM is asked for, so that another failure, such as ENOENT for a missing folder, does not
    // pass for a refusal.
    report("creates no file",
           open((folder + "/new").c_str(), O_WRONLY | O_CREAT, 0600) < 0 && errno == EPERM);
    // O_CREAT makes a file even with read-only access, so looking at the access mode alone would
    // not catch this.
    report("creates no file read-only",
           open((folder + "/new2").c_str(), O_RDONLY | O_CREAT, 0600) < 0);
    report("truncates nothing", open(existing.c_str(), O_RDONLY | O_TRUNC) < 0);
    report("opens nothing to write", open(existing.c_str(), O_RDWR) < 0);
    // This descriptor was open before the sandbox, so refusing to open files does not cover it.
    report("writes to no other descriptor", write(other, "x", 1) < 0 && errno == EPERM);
    report("removes nothing", unlink(existing.c_str()) < 0);
    report("renames nothing", rename(existing.c_str(), (folder + "/moved").c_str()) < 0);
    // Were fork to succeed, both processes would go on and report, and the doubled lines would
    // fail the comparison too.
    report("makes no process", fork() < 0);
    report("opens no socket", socket(AF_INET, SOCK_STREAM, 0) < 0);
    // Signal 0 delivers nothing and only asks whether signalling is permitted.
    report("signals no other process", kill(getppid(), 0) < 0);
    bool ran = false;
    std::thread([&] { ran = true; }).join();
    report("runs threads", ran);
}

TEST(Sandbox, ReadsAndRunsThreadsButWritesOnlyToItsPipe) {
    TempFolder folder;
    const std::string existing = (folder.Path() / "model.obj").string();
    std::ofstream(existing) << "g cube\n";
    int answer[2], other[2];
    ASSERT_EQ(pipe(answer), 0);
    ASSERT_EQ(pipe(other), 0);
    const pid_t child = fork();
    if (child == 0) {
        // Must come before EnterSandbox: report writes to standard output, which has to be the
        // pipe by then.
        dup2(answer[1], STDOUT_FILENO);
        EnterSandbox({folder.Path().string()}, {});
        tryEverything(existing, folder.Path().string(), other[1]);
        // Keeps the child from returning into the test runner and running the parent's checks.
        _exit(0);
    }
    // While the parent holds this write end, read never returns 0 and the loop below would not
    // finish.
    close(answer[1]);
    std::string lines;
    char buffer[4096];
    for (ssize_t n; (n = read(answer[0], buffer, sizeof buffer)) > 0;)
        lines.append(buffer, static_cast<std::size_t>(n));
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(lines, "reads a file yes\n"
                     "creates no file yes\n"
                     "creates no file read-only yes\n"
                     "truncates nothing yes\n"
                     "opens nothing to write yes\n"
                     "writes to no other descriptor " +
                         std::string(kSanitizerWrites ? "no" : "yes") + "\n" +
                         "removes nothing yes\n"
                         "renames nothing yes\n"
                         "makes no process yes\n"
                         "opens no socket yes\n"
                         "signals no other process yes\n"
                         "runs threads yes\n");
    // "g cube\n" is 7 bytes. The parent looks for itself, outside the sandbox, so these checks do
    // not rest on what the child reported.
    EXPECT_EQ(std::filesystem::file_size(existing), 7u);
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "new"));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "new2"));
}

} // namespace
