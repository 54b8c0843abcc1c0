#pragma once
// Many files in one command: `gms thumbnail|check|info|import|render` over files and
// folders (-r to descend into folders below), the files shared out over every core. A
// command that writes a file per input names each by a pattern, such as
// "thumbs/{stem}.png", and runs each input in a worker process of this program, one per
// core (BatchWorker.h), given the same command line and that input alone: its exit and
// what it printed stay its own, a crash or a hang fails that input alone, and memory is
// one worker's per core. What each input printed comes out in the inputs' order; on a
// terminal a progress bar counts the files, and where folders or a pattern were given a
// summary ends the run.

#include <CLI/CLI.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct BatchInputs {
    std::vector<std::string> Paths;  // files and folders, as given
    bool Recursive = false;          // -r: folders below folders too
    std::optional<std::string> Item; // in a batch's worker: the one file it takes (--batch-item),
                                     // which may be any path, "" too
};

// -r and the hidden --batch-item on `command`.
void AddBatchOptions(CLI::App& command, BatchInputs& batch);

// True for an output that names a pattern ("{" in it).
bool IsOutputPattern(const std::string& output);
// The output for `input`: {name} its file name, {stem} that without the extension, {ext}
// the extension without its dot, {dir} its folder as given ("." for none). Throws
// CLI::ValidationError for another name in braces.
std::string OutputFor(const std::string& pattern, const std::string& input);

using PathTest = std::function<bool(const std::string& path)>;

// The files the inputs name: of each folder the files `wanted` takes, in name order, and
// with -r those of the folders below; any other path as it is, for the command to read or
// to tell what is wrong with it. A folder that `single` takes as one input (a Quake III
// player's) stays as it is too.
std::vector<std::string> FilesOf(const BatchInputs& batch, const PathTest& wanted,
                                 const PathTest& single = nullptr);

// True when the inputs ask for a batch: -r, or a folder among them that `single` does not
// take as one input.
bool AsksForBatch(const BatchInputs& batch, const PathTest& single = nullptr);

// How a command that writes an output per input takes its inputs.
enum class BatchRole {
    Given, // the inputs as given, to the output as given (-r refused)
    Batch, // the output is a pattern: each input file alone in a worker
    Item,  // in such a worker: *batch.Item, to `output` made its own
};
// Throws CLI::ValidationError for -r without a pattern and for an unknown pattern name.
BatchRole RoleOf(const BatchInputs& batch, std::string& output);

// The program's own command line, which each worker repeats for its files; main records it.
void RecordCommandLine(int argc, char** argv);

// Runs the command of the recorded command line once for each of `files` with
// --batch-item, in workers, as many at a time as there are cores; a file that takes more
// than `seconds` (0: no limit) fails and its worker is stopped. Each file's standard output
// is passed on, in the files' order, and its standard error: with `quiet` a failing file's
// last line (its message) and nothing of a file that succeeded (its warnings), otherwise
// all it wrote. With `summary`, PrintBatchSummary ends the run. Where `pattern` is given,
// two files whose outputs it names alike are refused before any runs (std::runtime_error),
// and the outputs' folders are made. Returns 0 when every file succeeded, else 1.
int RunBatch(const std::vector<std::string>& files, const std::string& pattern, bool quiet,
             bool summary, double seconds = 0);

// "gms: N files: M done, K failed", the line that ends a run over folders or to a pattern.
void PrintBatchSummary(std::size_t files, std::size_t failed);

// The batch of a command that writes an output per input (BatchRole::Batch): the files of
// `batch` that `wanted` takes, each to the output `pattern` names, a failure its one line
// and a summary at the end; `seconds` as RunBatch takes it.
int RunOutputBatch(const BatchInputs& batch, const PathTest& wanted, const std::string& pattern,
                   double seconds = 0);
