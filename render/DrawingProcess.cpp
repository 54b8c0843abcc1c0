/*
 * Forks a child that draws frames into memory mapped by both processes, while a socket pair
 * carries only small messages. Ask sends a frame and slot number and queues the slot. Serve, the
 * child's loop, draws into that slot and then answers, so a picture is complete once Next has read
 * its answer. Answers carry no slot number: Next pairs them with the queue by order alone, so
 * there must be exactly one answer per request.
 */
#include "DrawingProcess.h"

#include "AddressSpace.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Sent as raw bytes, which works because both ends are the same program image after the fork.
struct Request {
    std::int32_t Frame, Slot;
};

// Whole reads and writes on the socket between the two; false at its end or on an error.
bool ReadAll(int fd, void* data, std::size_t bytes) {
    auto* at = static_cast<char*>(data);
    while (bytes > 0) {
        // A stream socket may deliver fewer bytes than asked, so the loop continues from where the
        // last read stopped.
        const ssize_t got = read(fd, at, bytes);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        at += got;
        bytes -= static_cast<std::size_t>(got);
    }
    return true;
}

// A socket's, so that a write to a process that ended fails rather than raising SIGPIPE.
bool WriteAll(int fd, const void* data, std::size_t bytes) {
    const auto* at = static_cast<const char*>(data);
    while (bytes > 0) {
        const ssize_t put = send(fd, at, bytes, MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        at += put;
        bytes -= static_cast<std::size_t>(put);
    }
    return true;
}

} // namespace

DrawingProcess::DrawingProcess(TGLMultyMesh& animation, const RenderOptions& options, int slots)
    : pictureBytes_(static_cast<std::size_t>(options.Width) * options.Height * 4),
      slots_(static_cast<std::size_t>(slots)) {
    // Mapped before the fork and shared, otherwise the child would draw into a private copy. At
    // 640 x 480 a picture takes 1,228,800 bytes, so slot 2 starts at byte 2,457,600.
    void* shared = mmap(nullptr, pictureBytes_ * slots_, PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) throw std::bad_alloc();
    shared_ = static_cast<std::uint8_t*>(shared);
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        const int error = errno;
        // The destructor does not run when the constructor throws, so each failure path releases
        // what it holds by hand.
        munmap(shared_, pictureBytes_ * slots_);
        throw std::runtime_error(std::string("no drawing process: ") + std::strerror(error));
    }
    const pid_t parent = getpid();
    child_ = fork();
    if (child_ == 0) {
        // While this copy stayed open, the child would not see the stream end when the parent
        // closes its own.
        close(ends[0]);
        socket_ = ends[1];
        // Gone with this process, and deaf to the signals that end it: they are this one's to
        // handle, its temporaries its own to remove.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent may have ended before prctl took effect, in which case no signal would come.
        if (getppid() != parent) _exit(1);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP})
            std::signal(signal, SIG_IGN);
        Serve(animation, options);
    }
    // Saved first, since close may overwrite errno.
    const int error = errno;
    close(ends[1]);
    socket_ = ends[0];
    if (child_ < 0) {
        close(socket_);
        munmap(shared_, pictureBytes_ * slots_);
        throw std::runtime_error(std::string("no drawing process: ") + std::strerror(error));
    }
}

DrawingProcess::~DrawingProcess() {
    close(socket_);
    // The child may be in the middle of a frame and not reading the socket, so closing it is not
    // enough.
    kill(child_, SIGKILL);
    while (waitpid(child_, nullptr, 0) < 0 && errno == EINTR) {
    }
    munmap(shared_, pictureBytes_ * slots_);
}

void DrawingProcess::Serve(TGLMultyMesh& animation, const RenderOptions& options) {
    // The answer to each request: 0 for a picture drawn, else the length of a message that
    // follows and ends the process.
    std::string failure;
    try {
        ShareCoresWithOtherRenderers();
        FrameDrawer drawer(animation, options);
        for (Request request; ReadAll(socket_, &request, sizeof request);) {
            drawer.DrawBottomUp(request.Frame,
                                shared_ + pictureBytes_ * static_cast<std::size_t>(request.Slot));
            const std::int32_t drawn = 0;
            if (!WriteAll(socket_, &drawn, sizeof drawn)) break;
        }
        // Skips the exit handlers and buffered output inherited from the parent, which are the
        // parent's to run.
        _exit(0);
    } catch (const std::exception& e) {
        failure = e.what();
    } catch (...) {
        failure = "the drawing process failed";
    }
    const auto length = static_cast<std::int32_t>(failure.size());
    if (WriteAll(socket_, &length, sizeof length))
        WriteAll(socket_, failure.data(), failure.size());
    _exit(1);
}

void DrawingProcess::Ask(int frame, int slot) {
    const Request request{frame, slot};
    if (!WriteAll(socket_, &request, sizeof request))
        throw std::runtime_error("the drawing process ended");
    // Queued only once the request is sent, so a failed send leaves no slot waiting for an answer.
    asked_.push_back(slot);
}

const std::uint8_t* DrawingProcess::Next() {
    // With nothing asked, the read below could block forever.
    if (asked_.empty()) throw std::logic_error("no picture asked of the drawing process");
    std::int32_t answer = 0;
    if (!ReadAll(socket_, &answer, sizeof answer))
        throw std::runtime_error("the drawing process ended");
    if (answer != 0) {
        std::string message(static_cast<std::size_t>(answer), '\0');
        if (!ReadAll(socket_, message.data(), message.size()))
            message = "the drawing process failed";
        throw std::runtime_error(message);
    }
    const int slot = asked_.front();
    asked_.pop_front();
    // The pixels are not copied: they hold until this slot is asked for again or the object is
    // destroyed.
    return shared_ + pictureBytes_ * static_cast<std::size_t>(slot);
}
