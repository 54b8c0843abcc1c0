#include "EndingSignals.h"

#include <array>
#include <atomic>
#include <csignal>
#include <mutex>
#include <string>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGXFSZ};

// The temporaries the handler removes. It may run at any moment, so it only reads the
// slots (each holds the temporary's name or null) and calls unlink.
constexpr int kSlots = 256;
std::array<std::atomic<const char*>, kSlots> gTemporaries;

std::atomic<int> gNoted{0};
std::atomic<int> gWatches{0};
std::atomic<int> gEndings{0}; // how many of SIGINT, SIGTERM and SIGHUP have come

extern "C" void OnEndingSignal(int signal) {
    int none = 0;
    gNoted.compare_exchange_strong(none, signal);
    if (signal == SIGXFSZ) return;
    // A second Ctrl+C ends a loop that is slow to ask at once.
    if (gEndings.fetch_add(1) == 0 && gWatches.load() > 0) return;
    EndingSignals::RemoveTemporaries();
    std::signal(signal, SIG_DFL);
    std::raise(signal); // delivered when the handler returns: the program ends as it would have
}

std::string Reason(int signal) {
    switch (signal) {
    case SIGINT:
        return "interrupted";
    case SIGTERM:
        return "terminated";
    case SIGHUP:
        return "hung up";
    case SIGXFSZ:
        return "File too large (past the limit on file size, ulimit -f)";
    default:
        return "ended by signal " + std::to_string(signal);
    }
}

} // namespace

EEnded::EEnded(int signal) : std::runtime_error(Reason(signal)), signal_(signal) {}

void EndingSignals::Catch() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (const int signal : kSignals) {
            struct sigaction current {};
            if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL)
                continue;
            struct sigaction ours {};
            ours.sa_handler = OnEndingSignal;
            sigemptyset(&ours.sa_mask);
            sigaction(signal, &ours, nullptr);
        }
    });
}

int EndingSignals::HoldTemporary(const char* path) {
    Catch();
    for (auto& slot : gTemporaries) {
        const char* empty = nullptr;
        if (slot.compare_exchange_strong(empty, path))
            return static_cast<int>(&slot - gTemporaries.data());
    }
    return -1;
}

void EndingSignals::DropTemporary(int slot) {
    if (slot >= 0) gTemporaries[static_cast<std::size_t>(slot)].store(nullptr);
}

void EndingSignals::RemoveTemporaries() {
    for (auto& slot : gTemporaries)
        if (const char* name = slot.load()) unlink(name);
}

int EndingSignals::Noted() {
    return gNoted.load();
}

int EndingSignals::ExitStatus(int otherwise) {
    const int signal = Noted();
    return signal ? 128 + signal : otherwise;
}

EndingSignals::Watch::Watch() {
    Catch();
    ++gWatches;
}

EndingSignals::Watch::~Watch() {
    --gWatches;
}

void EndingSignals::Watch::ThrowIfEnded() const {
    if (const int signal = Noted()) throw EEnded(signal);
}
