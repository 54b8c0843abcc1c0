/*
 * Shares numbered items among threads through one atomic counter. Run starts helpers, works
 * alongside them on the calling thread, joins them, then rethrows any kept failure. The counter
 * and failure state are locals of Run, shared by its workers alone.
 */
#include "FanOut.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <limits>
#include <mutex>
#include <sched.h>
#include <system_error>
#include <thread>
#include <vector>

FanOut::FanOut(int threads) : threads_(threads > 0 ? threads : AvailableCores()) {}

int FanOut::AvailableCores() {
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof cores, &cores) != 0) return 1;
    return std::max(1, CPU_COUNT(&cores));
}

void FanOut::Run(std::size_t count,
                 const std::function<void(std::size_t item, int worker)>& task) const {
    std::atomic<std::size_t> next{0};
    // The lowest item that failed: the items after it need not run.
    std::atomic<std::size_t> firstFailed{std::numeric_limits<std::size_t>::max()};
    std::mutex failureLock;
    std::exception_ptr failure;
    const auto work = [&](int worker) {
        for (std::size_t item; (item = next.fetch_add(1, std::memory_order_relaxed)) < count;) {
            // Lower items still run, since one may fail too: if 7 fails and then 3, the failure of
            // 3 is kept.
            if (item > firstFailed.load(std::memory_order_relaxed)) continue;
            try {
                task(item, worker);
            } catch (...) {
                const std::lock_guard<std::mutex> hold(failureLock);
                if (item < firstFailed) {
                    firstFailed = item;
                    failure = std::current_exception();
                }
            }
        }
    };
    {
        // The caller is a worker too: 3 items on 8 threads need 2 helpers, and 0 items give -1.
        const int helpers = static_cast<int>(std::min<std::size_t>(count, threads_)) - 1;
        std::vector<std::jthread> threads;
        threads.reserve(static_cast<std::size_t>(std::max(helpers, 0)));
        try {
            for (int worker = 1; worker <= helpers; ++worker)
                threads.emplace_back(work, worker);
        } catch (const std::system_error&) {
            // No thread to spare: the ones started and this one share the items.
        }
        work(0);
    }
    // The jthreads joined as the block above closed, so this needs no lock.
    if (failure) std::rethrow_exception(failure);
}
