#pragma once
// Reads a regular file ahead of its reader on a thread of its own, so the system's copy of
// the next chunks overlaps the parsing of this one. The reader parses each chunk where it
// lies; each has room in front for the bytes it carries over from the chunk before.

#include <array>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

class ReadAhead {
public:
    static constexpr std::size_t kChunkSize = 256 * 1024;
    // Bytes in front of every chunk where the reader may place what goes before it.
    static constexpr std::size_t kFrontRoom = 4096;

    struct Chunk {
        char* data;       // with kFrontRoom writable bytes before it and one after its end
        std::size_t size; // 0 at the end of the file
        int error;        // the error number of a read that failed, or 0
    };

    // Starts reading `fd` from its current offset. The descriptor stays the caller's and
    // must stay open until this object is gone.
    explicit ReadAhead(int fd);
    // Stops the thread; a read in progress finishes first.
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // The next chunk of the file, once it is read. A chunk stays the caller's until two
    // more calls have returned, so the one before the newest is still there to copy from.
    // Not to be called again after the end of the file or a failure.
    Chunk next();

private:
    struct Slot {
        std::vector<char> bytes = std::vector<char>(kFrontRoom + kChunkSize + 1);
        std::size_t size = 0;
        int error = 0;
        bool full = false; // read, and not yet given back by the caller
        char* data() { return bytes.data() + kFrontRoom; }
    };

    void run();

    const int fd_;
    std::array<Slot, 4> slots_;
    std::size_t handedOut_ = 0; // chunks returned by next() so far
    std::mutex mutex_;
    std::condition_variable changed_; // a slot was filled or given back, or stop_ was set
    bool stop_ = false;
    std::thread reader_; // last: it starts once everything above is ready
};
