// How fast `gms render` makes a video, and how its memory grows with the frames:
//   - the 96 frames of the start-up dance 3/1.gms at 800 x 600 drawn offscreen to memory
//     alone, against the same frames drawn and encoded to MP4 (in this process, and as the
//     gms program run whole);
//   - the way without video support: `gms render --frame N` for every frame, then
//     `ffmpeg -i %04d.png` to join them;
//   - the program's peak memory for 3,000 frames against 100.
// Times are the best of five. Run it under `taskset -c 0,1` for two cores.
//
//   video_bench [GMS_FILE]   default: the built scene's 3/1.gms

#include "LoadGms.h"
#include "QuietProgram.h"
#include "Render.h"
#include "TempFolder.h"
#include "VideoRender.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kTurns = 5;

double bestSeconds(const std::function<void()>& run) {
    double best = 1e9;
    for (int i = 0; i < kTurns; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// Runs the program with its output thrown away and returns its peak memory in KiB; exits
// when it fails.
long runProgram(const std::vector<std::string>& arguments) {
    const pid_t child = StartQuietly(arguments);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "video_bench: %s failed\n", arguments[0].c_str());
        std::exit(1);
    }
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv) {
    const std::string first = argc > 1 ? argv[1] : "";
    if (argc > 2 || (!first.empty() && first[0] == '-')) {
        std::printf(
            "usage: video_bench [GMS_FILE]\n"
            "  times gms render making an MP4 of GMS_FILE's frames at 800x600 (default: the\n"
            "  built scene's 3/1.gms) against the frames drawn alone and against PNGs\n"
            "  joined by ffmpeg, and its peak memory for 3,000 frames against 100\n");
        return first == "-h" || first == "--help" ? 0 : 2;
    }
    const std::string input = argc > 1 ? argv[1] : SCENE_DIR "/3/1.gms";
    const std::string gms = GMS_PROGRAM;
    TempFolder folder;
    const std::string mp4 = (folder.Path() / "dance.mp4").string();

    TGLMultyMesh animation;
    LoadGms(animation, input);
    const int frames = animation.FrameCount();
    RenderOptions render; // 800 x 600, as gms render draws by default
    std::vector<std::uint8_t> picture(static_cast<std::size_t>(render.Width) * render.Height * 4);

    const double drawOnly = bestSeconds([&] {
        FrameDrawer drawer(animation, render);
        for (int f = 0; f < frames; ++f)
            drawer.DrawBottomUp(f, picture.data());
    });
    const VideoFormat& format = *VideoFormatFor(mp4);
    VideoRenderOptions video;
    video.Render = render;
    const double encoded = bestSeconds(
        [&] { RenderVideo(animation, video, format, mp4, nullptr, [](const std::string&) {}); });
    const double program = bestSeconds([&] { runProgram({gms, "render", input, "-o", mp4}); });
    std::printf("%d frames of %s at %dx%d\n", frames, input.c_str(), render.Width, render.Height);
    std::printf("  drawn to memory alone          %.3f s\n", drawOnly);
    std::printf(
        "  drawn and encoded to MP4       %.3f s  (%.2f times the drawing alone; goal 1.5)\n",
        encoded, encoded / drawOnly);
    std::printf(
        "  gms render -o dance.mp4        %.3f s  (%.2f of real time, %.2f s; goal under 1)\n",
        program, program / (frames / 60.0), frames / 60.0);

    // One picture per frame, then ffmpeg to join them, once: it takes a while.
    const auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; ++f) {
        char name[32];
        std::snprintf(name, sizeof name, "%04d.png", f);
        runProgram({gms, "render", input, "-o", (folder.Path() / name).string(), "--frame",
                    std::to_string(f)});
    }
    runProgram({"ffmpeg", "-y", "-framerate", "60", "-i", (folder.Path() / "%04d.png").string(),
                "-c:v", "libx264", "-pix_fmt", "yuv420p", "-movflags", "+faststart",
                (folder.Path() / "joined.mp4").string()});
    const double byHand =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("  render --frame N + ffmpeg      %.3f s  (%.1f times gms render -o; goal 5)\n",
                byHand, byHand / program);

    // 100 and 3,000 frames: the first 50 frames over and over.
    const long few =
        runProgram({gms, "render", input, "-o", mp4, "--frames", "0:49", "--loops", "2"});
    const long many =
        runProgram({gms, "render", input, "-o", mp4, "--frames", "0:49", "--loops", "60"});
    std::printf("peak memory: 100 frames %ld KiB, 3000 frames %ld KiB (%.2f times; goal 1.2)\n",
                few, many, static_cast<double>(many) / few);
    return 0;
}
