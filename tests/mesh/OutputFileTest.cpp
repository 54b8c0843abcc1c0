// Files written whole or not at all: what stood at the path stays until the commit, a
// symlink there is replaced rather than written through, and no temporary file stays
// behind a failure, a signal, or (by the next run's cleaning) a kill.

#include "OutputFile.h"
#include "Errors.h"
#include "TempFolder.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Entries(const TempFolder& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(folder.Path()))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void Write(const OutputFile& file, const std::string& text) {
    ASSERT_EQ(write(file.Fd(), text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

TEST(OutputFile, ReplacesThePathOnlyOnCommit) {
    TempFolder folder;
    const std::string path = folder.Write("out.gms", "old");
    {
        OutputFile file(path);
        Write(file, "half");
        EXPECT_EQ(ReadFile(path), "old");
        EXPECT_EQ(Entries(folder), (std::vector<std::string>{
                                       ".out.gms-tmp-" + std::to_string(getpid()), "out.gms"}));
    }
    EXPECT_EQ(ReadFile(path), "old");
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"out.gms"});

    OutputFile file(path);
    Write(file, "new");
    file.Commit();
    EXPECT_EQ(ReadFile(path), "new");
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"out.gms"});
    struct stat status {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask); // a plain new file's mode
}

TEST(OutputFile, ASymlinkAtThePathIsReplacedAndItsTargetKept) {
    TempFolder folder;
    const std::string target = folder.Write("precious.txt", "keep me");
    const std::string link = folder.File("out.png");
    fs::create_symlink(target, link);
    OutputFile file(link);
    Write(file, "picture");
    file.Commit();
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(ReadFile(link), "picture");
    EXPECT_EQ(ReadFile(target), "keep me");
}

// A device, or our standard output by its name (a regular file here): never replaced,
// which as root would take /dev/stdout from everyone.
TEST(OutputFile, ADeviceOrADescriptorIsWrittenStraight) {
    OutputFile null("/dev/null");
    EXPECT_EQ(null.TemporaryPath(), "/dev/null");
    Write(null, "gone");
    null.Commit();
    EXPECT_TRUE(fs::is_character_file("/dev/null"));

    TempFolder folder;
    const std::string path = folder.Write("redirected.png", "old and longer");
    const int fd = open(path.c_str(), O_WRONLY);
    for (const std::string name : {"/dev/fd/", "/proc/self/fd/"}) {
        OutputFile file(name + std::to_string(fd));
        EXPECT_EQ(file.TemporaryPath(), name + std::to_string(fd));
        Write(file, "new");
        file.Commit();
        EXPECT_EQ(ReadFile(path), "new");
    }
    close(fd);
    EXPECT_TRUE(fs::is_symlink("/dev/stdout"));
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"redirected.png"});
}

TEST(OutputFile, AFolderThatTakesNoFileIsNamed) {
    TempFolder folder;
    const std::string path = (folder.Path() / "missing" / "out.gms").string();
    try {
        OutputFile file(path);
        FAIL();
    } catch (const EInOutError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot write " + path + ": No such file or directory");
    }
}

// A killed program cannot clean up: the next one writing the same path removes what a
// program that is gone left, and keeps what a running one is writing.
TEST(OutputFile, TemporariesOfProgramsThatAreGoneAreRemoved) {
    TempFolder folder;
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    waitpid(gone, nullptr, 0);
    const std::string stale = folder.Write(".out.gms-tmp-" + std::to_string(gone), "cut short");
    const std::string running = folder.Write(".out.gms-tmp-" + std::to_string(getppid()), "busy");
    const std::string other = folder.Write(".other.gms-tmp-" + std::to_string(gone), "not ours");
    OutputFile file(folder.File("out.gms"));
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(running));
    EXPECT_TRUE(fs::exists(other));
}

// SIGTERM, SIGINT and SIGHUP end the program as they would have, the temporary removed.
TEST(OutputFile, AnEndingSignalRemovesTheTemporary) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        TempFolder folder;
        const std::string path = folder.Write("out.gms", "old");
        const pid_t child = fork();
        if (child == 0) {
            OutputFile file(path);
            [[maybe_unused]] const ssize_t n = write(file.Fd(), "half", 4);
            raise(signal);
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal);
        EXPECT_EQ(ReadFile(path), "old");
        EXPECT_EQ(Entries(folder), std::vector<std::string>{"out.gms"});
    }
}

// A write past the limit on file size fails with its reason instead of ending the program,
// and nothing is put in place after it, even when the writer let the failed write pass.
TEST(OutputFile, TheLimitOnFileSizeFailsTheWriteAndTheCommit) {
    TempFolder folder;
    const std::string path = folder.Write("out.gms", "old");
    const pid_t child = fork();
    if (child == 0) {
        const rlimit limit{4, 4};
        setrlimit(RLIMIT_FSIZE, &limit);
        int verdict = 3; // the commit went through
        {
            OutputFile file(path);
            const bool refused = write(file.Fd(), "too long", 8) == 4 &&
                                 write(file.Fd(), "long", 4) < 0 && errno == EFBIG;
            try {
                file.Commit();
            } catch (const EInOutError& e) {
                const bool named =
                    std::string(e.what()) == "Cannot write " + path + ": File too large";
                verdict = refused && named ? 0 : 2;
            }
        }
        _exit(verdict);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(ReadFile(path), "old");
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"out.gms"});
}

// A file manager's thumbnailer makes the output empty and reads it back through the
// descriptor it keeps: an empty regular file is written in place, anything else replaced.
TEST(OutputFile, AnEmptyFileIsWrittenInPlaceWhenAskedFor) {
    constexpr auto kInPlace = OutputFile::Placing::kIntoEmptyFile;
    TempFolder folder;
    const std::string path = folder.Write("thumb.png", "");
    const int kept = open(path.c_str(), O_RDONLY);
    ASSERT_GE(kept, 0);
    {
        OutputFile file(path, kInPlace);
        Write(file, "picture");
        file.Commit();
    }
    char read[16] = {};
    EXPECT_EQ(pread(kept, read, sizeof read, 0), 7);
    EXPECT_EQ(std::string(read), "picture");
    close(kept);
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"thumb.png"});

    // Uncommitted, the file is left as empty as it was given.
    const std::string failed = folder.Write("failed.png", "");
    {
        OutputFile file(failed, kInPlace);
        Write(file, "half");
    }
    EXPECT_EQ(ReadFile(failed), "");

    // A file with contents, and a symlink to an empty file, are replaced as ever.
    const std::string full = folder.Write("full.png", "old");
    const int fullKept = open(full.c_str(), O_RDONLY);
    const std::string target = folder.Write("target.png", "");
    const std::string link = folder.File("link.png");
    fs::create_symlink(target, link);
    for (const std::string& p : {full, link}) {
        OutputFile file(p, kInPlace);
        Write(file, "new");
        file.Commit();
        EXPECT_EQ(ReadFile(p), "new");
    }
    EXPECT_EQ(pread(fullKept, read, sizeof read, 0), 3);
    EXPECT_EQ(std::string(read, 3), "old"); // the descriptor still holds the replaced file
    close(fullKept);
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(ReadFile(target), "");
}

} // namespace
