#pragma once
// The one owner of the signals that end the program early: SIGINT, SIGTERM, SIGHUP, and
// SIGXFSZ, which a write past the limit on file size (ulimit -f) raises. Output files and
// long loops both go through it, so no handler installed first decides for the other.
//
// They are caught where their action is the default; one the caller ignores (nohup's
// SIGHUP) stays ignored. When one comes it is noted, the first one kept, and then:
// - SIGXFSZ is all but ignored: the write past the limit fails with EFBIG, so the writer
//   says why and its temporary goes with it; an output is not put in place after one;
// - the others, while a Watch lives, wait for the loop that watches to end by EEnded (a
//   second one does not wait);
// - otherwise every temporary held is removed and the program ends by the signal, as it
//   would have.
// A program that ends after a noted signal exits 128 + its number (ExitStatus), as a shell
// reports a program the signal ended.

#include <stdexcept>

// The work ended by a signal. what() says which, in the program's words.
class EEnded : public std::runtime_error {
public:
    explicit EEnded(int signal);
    int Signal() const { return signal_; }

private:
    int signal_;
};

class EndingSignals {
public:
    // Installs the handler, once. Every other entry point calls it.
    static void Catch();

    // A temporary file removed when a signal ends the program: its slot, to drop once the
    // file is gone or in place (-1 when every slot is taken: it is then not removed).
    // `path` must live until it is dropped.
    static int HoldTemporary(const char* path);
    static void DropTemporary(int slot);
    // Removes every temporary held; async-signal-safe, for a handler that ends the program.
    static void RemoveTemporaries();

    // The first signal noted, 0 when none has come.
    static int Noted();
    // 128 + the noted signal, or `otherwise` when none has come.
    static int ExitStatus(int otherwise);

    // While one lives, SIGINT, SIGTERM and SIGHUP only wait to be asked after, so that a
    // loop ends by an exception and its files are cleaned up by their destructors.
    class Watch {
    public:
        Watch();
        ~Watch();
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;
        // Throws EEnded once any of the four has come.
        void ThrowIfEnded() const;
    };
};
