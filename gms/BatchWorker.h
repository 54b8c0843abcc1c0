#pragma once
// The long-lived processes a batch shares its files out to: one per core, each a `gms` of
// the batch's own command line that takes file after file over a socket, so that the
// program's start, Mesa's and LLVM's loading, the GL context and its compiled shaders are
// paid once per core, not once per file. Each model is still imported in a sandboxed
// import child of its own.
//
// For each file the batch gives the worker two fresh memory files, and the worker makes
// them its standard output and standard error while it runs the command on that file
// alone: what each file printed stays apart from the others', whole even when the worker
// crashes half-way. A worker that crashes, or gives no answer within the file's time limit
// (it is then killed), is that file's failure; the next file goes to a new worker.

#include <string>
#include <sys/types.h>
#include <vector>

// What one file left: its exit and what it wrote.
struct FileResult {
    bool Succeeded = false;
    std::string Out, Err;
};

class BatchWorker {
public:
    // Starts no process yet: the first Run does. `commandLine` is the program's own (argv),
    // its command's name second; `seconds` the most a file may take (0: no limit).
    BatchWorker(std::vector<std::string> commandLine, double seconds);
    ~BatchWorker();
    BatchWorker(const BatchWorker&) = delete;
    BatchWorker& operator=(const BatchWorker&) = delete;

    // The command run on `file` alone, as `gms COMMAND --batch-item FILE ...` would run it.
    FileResult Run(const std::string& file);

private:
    void Start();
    // Closes the socket and reaps the process; its exit status as waitpid gave it.
    int Stop(bool kill);

    std::vector<std::string> commandLine_;
    double seconds_;
    pid_t pid_ = -1;
    int socket_ = -1;
};

// The first word of a worker's command line, before the command it repeats.
inline constexpr const char* kBatchWorkerWord = "--batch-worker";

// The worker's side, for `gms --batch-worker COMMAND ARGUMENTS...`: runs `run` on the
// command line without its first word and with "--batch-item FILE" after the command's
// name, once for each file the batch sends, until the batch closes the socket; then ends
// the process.
[[noreturn]] void ServeBatchFiles(int argc, char** argv,
                                  int (*run)(const std::vector<std::string>& commandLine));

// True in a worker: a command leaves the process as it found it, for the next file.
bool InBatchWorker();
