/*
 * Shares one process-wide atomic flag between signal handler and loop: the guard's constructor
 * clears it, a signal sets it, and the loop's own call turns it into an exception.
 */
#include "Interruption.h"

#include <atomic>
#include <csignal>

namespace {

constexpr int kSignals[] = {SIGINT, SIGHUP, SIGTERM};
std::atomic<bool> interrupted{false};
struct sigaction before[std::size(kSignals)];

extern "C" void NoteInterruption(int) {
    interrupted.store(true);
}

} // namespace

InterruptionGuard::InterruptionGuard() {
    interrupted.store(false);
    struct sigaction action = {};
    // With sa_flags left zero there is no SA_RESTART, so a signal can end a blocking system call
    // with EINTR.
    action.sa_handler = NoteInterruption;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        sigaction(kSignals[i], &action, &before[i]);
}

InterruptionGuard::~InterruptionGuard() {
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        sigaction(kSignals[i], &before[i], nullptr);
}

void InterruptionGuard::ThrowIfInterrupted() const {
    if (interrupted.load()) throw EInterrupted();
}
