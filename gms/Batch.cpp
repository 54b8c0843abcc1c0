#include "Batch.h"

#include "FanOut.h"
#include "Progress.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

std::vector<std::string> recordedArguments;

// What one child left: its exit and what it wrote.
struct ChildResult {
    bool Succeeded = false;
    std::string Out, Err;
};

// Reads both pipes to their ends at once, so a child that fills one is never stuck.
void ReadBoth(int out, int err, ChildResult& result) {
    char buffer[65536];
    int open = 2;
    while (open > 0) {
        fd_set ready;
        FD_ZERO(&ready);
        if (out >= 0) FD_SET(out, &ready);
        if (err >= 0) FD_SET(err, &ready);
        if (select(std::max(out, err) + 1, &ready, nullptr, nullptr, nullptr) < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error(std::string("waiting for a child: ") + std::strerror(errno));
        }
        for (auto [fd, text] : {std::pair{&out, &result.Out}, std::pair{&err, &result.Err}}) {
            if (*fd < 0 || !FD_ISSET(*fd, &ready)) continue;
            const ssize_t got = read(*fd, buffer, sizeof buffer);
            if (got > 0) {
                text->append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                close(*fd);
                *fd = -1;
                --open;
            }
        }
    }
}

// The recorded command with "--batch-item FILE" after the command's name.
ChildResult RunChild(const std::string& file) {
    std::vector<std::string> arguments = {"/proc/self/exe", recordedArguments.at(1), "--batch-item",
                                          file};
    arguments.insert(arguments.end(), recordedArguments.begin() + 2, recordedArguments.end());
    std::vector<char*> argv;
    for (std::string& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error(std::strerror(errno));
    if (pipe2(err, O_CLOEXEC) != 0) {
        close(out[0]);
        close(out[1]);
        throw std::runtime_error(std::strerror(errno));
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    pid_t child = 0;
    const int spawned =
        posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);
    ChildResult result;
    if (spawned != 0) {
        close(out[0]);
        close(err[0]);
        result.Err = "gms: " + file + ": cannot start a process: " + std::strerror(spawned) + "\n";
        return result;
    }
    ReadBoth(out[0], err[0], result);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    result.Succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (WIFSIGNALED(status) && result.Err.empty())
        result.Err =
            "gms: " + file + ": ended by signal " + std::to_string(WTERMSIG(status)) + "\n";
    return result;
}

// A failure's one line: the last the child wrote, its message.
std::string LastLine(const std::string& text) {
    std::size_t end = text.size();
    while (end > 0 && text[end - 1] == '\n')
        --end;
    const std::size_t start = text.rfind('\n', end == 0 ? 0 : end - 1);
    const std::size_t first = start == std::string::npos ? 0 : start + 1;
    return text.substr(first, end - first) + "\n";
}

// Every output the pattern names is another file's; the folders they go to are made.
void PrepareOutputs(const std::vector<std::string>& files, const std::string& pattern) {
    std::map<std::string, const std::string*> writers;
    for (const std::string& file : files) {
        const std::string output = OutputFor(pattern, file);
        const auto [at, added] = writers.emplace(output, &file);
        if (!added)
            throw std::runtime_error(*at->second + " and " + file + " would both be written to " +
                                     output +
                                     "; name the outputs by more of the input, {name} or {dir}");
    }
    for (const auto& [output, file] : writers) {
        const fs::path folder = fs::path(output).parent_path();
        if (!folder.empty()) fs::create_directories(folder);
    }
}

} // namespace

void AddBatchOptions(CLI::App& command, BatchInputs& batch) {
    command.add_flag("-r,--recursive", batch.Recursive,
                     "take the files of folders below the folders given too");
    command.add_option("--batch-item", batch.Item)->group("");
}

bool IsOutputPattern(const std::string& output) {
    return output.find('{') != std::string::npos;
}

std::string OutputFor(const std::string& pattern, const std::string& input) {
    const fs::path path(input);
    const std::string folder = path.parent_path().string();
    const std::string extension = path.extension().string();
    const std::map<std::string, std::string> names = {
        {"name", path.filename().string()},
        {"stem", path.stem().string()},
        {"ext", extension.empty() ? "" : extension.substr(1)},
        {"dir", folder.empty() ? "." : folder},
    };
    std::string output;
    for (std::size_t i = 0; i < pattern.size();) {
        if (pattern[i] != '{') {
            output += pattern[i++];
            continue;
        }
        const std::size_t close = pattern.find('}', i);
        const std::string name =
            pattern.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
        const auto known = names.find(name);
        if (close == std::string::npos || known == names.end())
            throw CLI::ValidationError("--output", "a pattern names {name}, {stem}, {ext} or "
                                                   "{dir}, not \"" +
                                                       pattern.substr(i, close - i + 1) + "\"");
        output += known->second;
        i = close + 1;
    }
    return output;
}

std::vector<std::string> FilesOf(const BatchInputs& batch, const PathTest& wanted,
                                 const PathTest& single) {
    std::vector<std::string> files;
    for (const std::string& path : batch.Paths) {
        std::error_code error;
        const fs::file_status status = fs::status(path, error);
        if (!fs::is_directory(status) || (single && single(path))) {
            files.push_back(path);
            continue;
        }
        std::vector<std::string> found;
        const auto take = [&](const fs::directory_entry& entry) {
            if (entry.is_regular_file() && wanted(entry.path().string()))
                found.push_back(entry.path().string());
        };
        if (batch.Recursive)
            for (const auto& entry : fs::recursive_directory_iterator(path))
                take(entry);
        else
            for (const auto& entry : fs::directory_iterator(path))
                take(entry);
        std::sort(found.begin(), found.end());
        files.insert(files.end(), found.begin(), found.end());
    }
    return files;
}

bool AsksForBatch(const BatchInputs& batch, const PathTest& single) {
    if (batch.Recursive) return true;
    return std::any_of(batch.Paths.begin(), batch.Paths.end(), [&](const std::string& path) {
        return fs::is_directory(path) && !(single && single(path));
    });
}

BatchRole RoleOf(const BatchInputs& batch, std::string& output) {
    if (!IsOutputPattern(output)) {
        if (batch.Recursive)
            throw CLI::ValidationError("-r", "takes the files of folders, whose outputs --output "
                                             "names by a pattern such as 'out/{stem}.png'");
        return BatchRole::Given;
    }
    if (batch.Item.empty()) {
        OutputFor(output, "a"); // a name it does not know is a usage error now
        return BatchRole::Batch;
    }
    output = OutputFor(output, batch.Item);
    return BatchRole::Item;
}

void RecordCommandLine(int argc, char** argv) {
    recordedArguments.assign(argv, argv + argc);
}

int RunBatch(const std::vector<std::string>& files, const std::string& pattern, bool quiet,
             bool summary) {
    if (!pattern.empty()) PrepareOutputs(files, pattern);
    std::vector<std::optional<ChildResult>> results(files.size());
    std::mutex mutex;
    std::size_t printed = 0, done = 0, failed = 0;
    // Each result is passed on as soon as those before it are.
    const auto report = [&](std::size_t item, ChildResult&& result) {
        const std::lock_guard lock(mutex);
        results[item] = std::move(result);
        ++done;
        for (; printed < files.size() && results[printed]; ++printed) {
            ChildResult& r = *results[printed];
            if (!r.Succeeded) ++failed;
            const std::string err = !quiet ? r.Err : r.Succeeded ? "" : LastLine(r.Err);
            ClearProgress();
            std::fwrite(r.Out.data(), 1, r.Out.size(), stdout);
            std::fflush(stdout);
            std::fwrite(err.data(), 1, err.size(), stderr);
            results[printed].reset();
        }
        ShowProgressIn("files", done, files.size());
    };
    FanOut().Run(files.size(), [&](std::size_t item, int) { report(item, RunChild(files[item])); });
    if (summary) PrintBatchSummary(files.size(), failed);
    return failed > 0 ? 1 : 0;
}

void PrintBatchSummary(std::size_t files, std::size_t failed) {
    std::fprintf(stderr, "gms: %zu files: %zu done, %zu failed\n", files, files - failed, failed);
}

int RunOutputBatch(const BatchInputs& batch, const PathTest& wanted, const std::string& pattern) {
    return RunBatch(FilesOf(batch, wanted), pattern, true, true);
}
