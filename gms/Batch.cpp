/*
 * Turns a command's paths and output pattern into a run over many files. RoleOf, AsksForBatch and
 * FilesOf read the BatchInputs, and OutputFor makes one file's output from the pattern, both for
 * the check before a run and inside a worker. RunBatch shares the files out over threads, each
 * with its own BatchWorker, and passes results on in input order under one mutex.
 * RecordCommandLine has to come before it, since the workers start from the arguments kept there.
 */
#include "Batch.h"

#include "BatchWorker.h"
#include "FanOut.h"
#include "Progress.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> recordedArguments;

// A failure's one line: the last its file wrote, its message.
std::string LastLine(const std::string& text) {
    std::size_t end = text.size();
    while (end > 0 && text[end - 1] == '\n')
        --end;
    // The search starts before the trailing newlines: for "a\nb\n", end is 3, start 1 and first 2,
    // which gives "b" and one newline.
    const std::size_t start = text.rfind('\n', end == 0 ? 0 : end - 1);
    const std::size_t first = start == std::string::npos ? 0 : start + 1;
    return text.substr(first, end - first) + "\n";
}

// Every output the pattern names is another file's; the folders they go to are made.
void PrepareOutputs(const std::vector<std::string>& files, const std::string& pattern) {
    // Output name to the input that claimed it; the pointers refer into `files`, which outlives
    // the map.
    std::map<std::string, const std::string*> writers;
    for (const std::string& file : files) {
        const std::string output = OutputFor(pattern, file);
        const auto [at, added] = writers.emplace(output, &file);
        if (!added)
            throw std::runtime_error(*at->second + " and " + file + " would both be written to " +
                                     output +
                                     "; name the outputs by more of the input, {name} or {dir}");
    }
    // Folders are made only once every name has passed, so a clash leaves none behind.
    for (const auto& [output, file] : writers) {
        const fs::path folder = fs::path(output).parent_path();
        // An output without a folder part goes to the current directory and has nothing to create.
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
    // One pass over the pattern: inserted text is not scanned again, so a brace in a file's own
    // name stays as it is. With "thumbs/{stem}.png", "in/a.b.obj" gives "thumbs/a.b.png".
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
        // With the error_code overload a missing path does not throw here; it counts as no folder
        // and is kept for the command to report.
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
        // Directory iteration has no fixed order. Each folder is sorted by itself, so the order of
        // the given paths is kept, and a file reached twice stays in twice.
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
    // A worker repeats the batch's command line, pattern included, so only Item tells it apart;
    // without this test it would start a batch of its own.
    if (!batch.Item) {
        // The result is dropped; "a" merely stands in for an input so that the names get checked.
        OutputFor(output, "a"); // a name it does not know is a usage error now
        return BatchRole::Batch;
    }
    output = OutputFor(output, *batch.Item);
    return BatchRole::Item;
}

void RecordCommandLine(int argc, char** argv) {
    recordedArguments.assign(argv, argv + argc);
}

int RunBatch(const std::vector<std::string>& files, const std::string& pattern, bool quiet,
             bool summary, double seconds) {
    if (!pattern.empty()) PrepareOutputs(files, pattern);
    // An empty slot is a file whose result has not come in yet, or has already been passed on.
    std::vector<std::optional<FileResult>> results(files.size());
    std::mutex mutex;
    std::size_t printed = 0, done = 0, failed = 0;
    // Each result is passed on as soon as those before it are.
    const auto report = [&](std::size_t item, FileResult&& result) {
        const std::lock_guard lock(mutex);
        results[item] = std::move(result);
        ++done;
        // Stops at the first gap: if files finish in the order 2, 0, 1, then 2 waits, 0 is printed
        // at once, and 1 and 2 follow together.
        for (; printed < files.size() && results[printed]; ++printed) {
            FileResult& r = *results[printed];
            if (!r.Succeeded) ++failed;
            const std::string err = !quiet ? r.Err : r.Succeeded ? "" : LastLine(r.Err);
            ClearProgress();
            std::fwrite(r.Out.data(), 1, r.Out.size(), stdout);
            // Flushed before the errors are written, so that a file's output precedes its errors
            // when both streams share a terminal.
            std::fflush(stdout);
            std::fwrite(err.data(), 1, err.size(), stderr);
            // Frees the captured text, so memory holds only results still waiting for an earlier
            // file.
            results[printed].reset();
        }
        ShowProgressIn("files", done, files.size());
    };
    // A worker for each thread, started by it at its first file: a worker ends with the
    // thread that started it (PR_SET_PDEATHSIG), so it must be that thread's alone.
    const FanOut fan;
    // Indexed by thread number, so each thread touches its own slot alone and needs no lock.
    std::vector<std::unique_ptr<BatchWorker>> workers(static_cast<std::size_t>(fan.Threads()));
    fan.Run(files.size(), [&](std::size_t item, int thread) {
        std::unique_ptr<BatchWorker>& worker = workers[static_cast<std::size_t>(thread)];
        if (!worker) worker = std::make_unique<BatchWorker>(recordedArguments, seconds);
        report(item, worker->Run(files[item]));
    });
    // `failed` is read without the mutex, which relies on fan.Run returning only after every item
    // is reported.
    if (summary) PrintBatchSummary(files.size(), failed);
    return failed > 0 ? 1 : 0;
}

void PrintBatchSummary(std::size_t files, std::size_t failed) {
    std::fprintf(stderr, "gms: %zu files: %zu done, %zu failed\n", files, files - failed, failed);
}

int RunOutputBatch(const BatchInputs& batch, const PathTest& wanted, const std::string& pattern,
                   double seconds) {
    return RunBatch(FilesOf(batch, wanted), pattern, true, true, seconds);
}
