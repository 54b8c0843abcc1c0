#pragma once
// Ctrl+C, a hang-up or a termination turned into a flag that a long loop asks after, so the
// loop ends by an exception and its files are cleaned up by their destructors.

#include <stdexcept>

class EInterrupted : public std::runtime_error {
public:
    EInterrupted() : std::runtime_error("interrupted") {}
};

// Catches SIGINT, SIGHUP and SIGTERM while it lives; the handlers before come back after.
class InterruptionGuard {
public:
    InterruptionGuard();
    ~InterruptionGuard();
    InterruptionGuard(const InterruptionGuard&) = delete;
    InterruptionGuard& operator=(const InterruptionGuard&) = delete;

    // Throws EInterrupted once one of the signals has come.
    void ThrowIfInterrupted() const;
};
