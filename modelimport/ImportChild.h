#pragma once
// The import child at work: korveldwarf-import, found beside the running program as
// its scene is, run with a command and its arguments under the import's limits, its
// standard output a pipe to us. What it writes to standard error (the import's warnings)
// is passed on to ours with its controls shown (VisibleText), as the names a model gives
// are its maker's to choose. It is killed when it outlives its wall-clock time, and by the
// kernel when we die first.

#include "ModelImport.h"

#include <atomic>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

// Limits with every 0 replaced by its default.
ImportLimits EffectiveLimits(const ImportLimits& asked);

class ImportChild {
public:
    // Throws EImportError when the helper cannot be run.
    ImportChild(const std::string& command, const std::vector<std::string>& arguments,
                const ImportLimits& limits);
    ~ImportChild(); // a child still running is killed
    ImportChild(const ImportChild&) = delete;
    ImportChild& operator=(const ImportChild&) = delete;

    int Output() const { return pipe_; }

    // Waits for the child's end (closing the pipe first, so that a child still writing
    // stops). True when it exited with 0, false for another exit code or when it
    // stopped for the closed pipe. Throws EImportError with the reason, naming `file`,
    // when it crashed or a limit stopped it.
    bool Finish(const std::string& file);

private:
    void Watch(std::stop_token stop);
    void PassOnWarnings();
    void Reap(int* status);

    ImportLimits limits_;
    pid_t pid_ = -1;
    int pipe_ = -1;
    int warnings_ = -1; // the read end of the child's standard error
    std::atomic<bool> timedOut_{false};
    std::jthread watchdog_;
    std::thread passer_; // PassOnWarnings, to the child's end
};
