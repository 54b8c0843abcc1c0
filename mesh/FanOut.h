#pragma once
// Work shared out over threads, this one among them: the reader, the writer, the import
// and gms all fan out through this one type.

#include <cstddef>
#include <functional>

class FanOut {
public:
    // At most `threads` threads at a time (this one included); 0 for one on every core
    // this process may run on.
    explicit FanOut(int threads = 0);
    int Threads() const { return threads_; }

    // Runs task(item, worker) once for every item of [0, count), items taken in order by
    // whichever thread is free, and returns when all have ended. `worker` (0 to Threads() - 1,
    // 0 being this thread) names the thread, so a task may use what that thread owns. Where
    // no thread can be had, this one runs the items the others would have. The exception of
    // the lowest item that threw is thrown here; items after it may not have run.
    void Run(std::size_t count,
             const std::function<void(std::size_t item, int worker)>& task) const;

    // The cores this process may run on (its affinity, so taskset counts).
    static int AvailableCores();

private:
    int threads_;
};
