#include "Thumbnail.h"

#include "AddressSpace.h"
#include "EndingSignals.h"
#include "GmsText.h"
#include "InputFile.h"
#include "Mesh.h"
#include "ModelFormats.h"
#include "ModelImport.h"
#include "PngFile.h"
#include "Render.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <future>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A scene file takes a tenth of a second.
constexpr unsigned kTimeLimitSeconds = kThumbnailSeconds;
// The import child's own limit comes first, so a model that hangs it is told as such and
// the child is gone before we end (the kernel ends it with us too). A shorter limit set
// in the environment (KORVELDWARF_IMPORT_SECONDS) is kept.
constexpr double kImportSeconds = kTimeLimitSeconds - 1;
// Enough for the renderer and a frame of some millions of vertices; a file that claims
// more is refused as "Out of memory" instead of being paged in. The import child has as
// much of its own.
constexpr rlim_t kAddressSpaceBytes = rlim_t{4} << 30;

// Async-signal-safe. The picture is written only after the file is loaded and drawn, in
// milliseconds, so the limit all but always strikes before there is any output, and what
// is begun is only a temporary beside it; a file manager drops the output of a
// thumbnailer that fails anyway.
extern "C" void onTimeLimit(int) {
    static const char message[] = "gms thumbnail: time limit reached\n";
    [[maybe_unused]] const auto written = write(STDERR_FILENO, message, sizeof message - 1);
    EndingSignals::RemoveTemporaries(); // a picture begun is not left beside the output
    _exit(1);
}

// The time limit, from its start until it ends.
struct TimeLimit {
    TimeLimit() {
        std::signal(SIGALRM, onTimeLimit);
        alarm(kTimeLimitSeconds);
    }
    ~TimeLimit() { alarm(0); }
    TimeLimit(const TimeLimit&) = delete;
    TimeLimit& operator=(const TimeLimit&) = delete;
};

void LimitMemory() {
    rlimit memory{};
    if (getrlimit(RLIMIT_AS, &memory) == 0 &&
        (memory.rlim_max == RLIM_INFINITY || memory.rlim_max > kAddressSpaceBytes)) {
        memory.rlim_cur = kAddressSpaceBytes;
        setrlimit(RLIMIT_AS, &memory);
    }
    ShareMallocArenaUnderLimit();
}

// A model's first pose only: time 0 of its animation, or its first keyframe.
void ImportFirstPose(TGLMultyMesh& animation, const std::string& path, bool ownColours) {
    ImportOptions import;
    import.Models = {path};
    import.Colours = ownColours;
    import.Plain = !ownColours;
    import.FrameLimit = 1;
    import.Facets = true;
    import.Limits.Seconds = std::min(kImportSeconds, DefaultImportLimits().Seconds);
    import.Limits.Bytes = kAddressSpaceBytes;
    // A file manager asks for a picture of one file: it is all that is read.
    import.Limits.Reach = ReferenceReach::ModelOnly;
    ImportAnimation(animation, import, [](std::size_t, std::size_t) {});
}

} // namespace

void MakeThumbnail(const ThumbnailOptions& options) {
    const TimeLimit limit;
    LimitMemory();
    RequireInputFile(options.Input);

    // The file is read (a model in the import child) while the GL context starts and
    // compiles its shaders, which takes as long as reading a small model.
    TGLMultyMesh animation;
    // A file manager asks for GMS files by name and by their first line, as KindOfFile tells.
    const bool gms = KindOfFile(options.Input) == FileKind::Gms;
    // Before the reading starts: fitting the renderer may set the environment, which the
    // reading thread's start of the import child reads.
    FitRendererToAddressSpace();
    std::future<void> loaded = std::async(std::launch::async, [&animation, &options, gms] {
        if (gms)
            LoadGmsInput(animation, options.Input);
        else
            ImportFirstPose(animation, options.Input, !options.Plain);
    });
    RenderOptions render;
    render.Width = render.Height = options.Size;
    render.Transparent = options.Transparent;
    std::unique_ptr<OffscreenContext> context = PrepareContext(render, !gms);
    loaded.get();
    RequireMesh(options.Input, animation.FrameCount());
    FrameDrawer drawer(animation, render, std::move(context));
    // A file manager that made the output and holds it open reads the picture through it.
    WritePng(options.Output, {options.Size, options.Size, drawer.Draw(0)},
             OutputFile::Placing::kIntoEmptyFile);
}
