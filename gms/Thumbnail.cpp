#include "Thumbnail.h"

#include "GmsLoad.h"
#include "Info.h"
#include "Mesh.h"
#include "MeshFrame.h"
#include "ModelImport.h"
#include "PngFile.h"
#include "Render.h"

#include <csignal>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A scene file takes a tenth of a second; a file manager gives up long before this.
constexpr unsigned kTimeLimitSeconds = 5;
// Enough for the renderer and a frame of some millions of vertices; a file that claims
// more is refused as "Out of memory" instead of being paged in.
constexpr rlim_t kAddressSpaceBytes = rlim_t{4} << 30;

// Async-signal-safe. The picture is written only after the file is loaded and drawn, in
// milliseconds, so the limit all but always strikes before there is any output; a file
// manager drops the output of a thumbnailer that fails anyway.
extern "C" void onTimeLimit(int) {
    static const char message[] = "gms thumbnail: time limit reached\n";
    [[maybe_unused]] const auto written = write(STDERR_FILENO, message, sizeof message - 1);
    _exit(1);
}

void limitProcess() {
    std::signal(SIGALRM, onTimeLimit);
    alarm(kTimeLimitSeconds);
    rlimit memory{};
    if (getrlimit(RLIMIT_AS, &memory) == 0 &&
        (memory.rlim_max == RLIM_INFINITY || memory.rlim_max > kAddressSpaceBytes)) {
        memory.rlim_cur = kAddressSpaceBytes;
        setrlimit(RLIMIT_AS, &memory);
    }
}

// A file manager asks for GMS files by name and by their first line.
bool isGms(const std::string& path) {
    if (IsGmsName(path)) return true;
    static constexpr char kFirstLine[] = "New object";
    char start[sizeof kFirstLine + 1] = {};
    std::ifstream(path, std::ios::binary).read(start, sizeof start);
    return std::memcmp(start, kFirstLine, sizeof kFirstLine - 1) == 0 &&
           (start[sizeof kFirstLine - 1] == '\n' ||
            (start[sizeof kFirstLine - 1] == '\r' && start[sizeof kFirstLine] == '\n'));
}

// A model's first pose only: time 0 of its animation, or its first keyframe.
void importFirstPose(TGLMultyMesh& animation, const std::string& path) {
    ImportOptions import;
    import.Models = {path};
    import.FrameLimit = 1;
    import.JoinVertices = false;
    AssignFrames(animation, ImportModels(import, [](std::size_t, std::size_t) {}));
}

} // namespace

void MakeThumbnail(const ThumbnailOptions& options) {
    limitProcess();
    struct stat info {};
    if (stat(options.Input.c_str(), &info) != 0)
        throw std::runtime_error(options.Input + ": " + std::strerror(errno));
    if (!S_ISREG(info.st_mode)) throw std::runtime_error(options.Input + ": not a regular file");

    TGLMultyMesh animation;
    if (isGms(options.Input))
        LoadGms(animation, options.Input);
    else
        importFirstPose(animation, options.Input);
    if (animation.FrameCount() == 0) throw std::runtime_error(options.Input + ": no frames");
    RenderOptions render;
    render.Width = render.Height = options.Size;
    render.Transparent = options.Transparent;
    WritePng(options.Output, RenderAnimation(animation, render));
}
