// How fast `gms render` makes a video, how well, and how its memory grows with the frames:
//   - 1,000 frames at 800x600 (the dance's first 50 frames, 20 times over) to MP4 and to
//     WebM, the program on every core against the same pinned to two (taskset -c 0,1), in
//     turns (all, two, all, two ...) so the load of a busy machine falls on both alike;
//     each time the median of its turns (goals: MP4 4 times, WebM 3 times);
//   - the 96 frames of the dance drawn offscreen to memory alone, against the same frames
//     drawn and encoded to MP4 in this process;
//   - the way without video support: `gms render --frame N` for every frame, then ffmpeg
//     to join the pictures with our settings (libx264 faster, CRF 23, yuv420p), against
//     `gms render -o dance.mp4` (goal 5 times);
//   - quality for the size: the PSNR (in RGB, against those pictures) of our MP4 and WebM
//     at the default --crf, against ffmpeg's from the pictures (libx264 -preset veryfast;
//     libvpx-vp9 at its defaults) at the same size, read off ffmpeg's own sizes and PSNRs at
//     a range of CRFs (goal: no worse);
//   - our GIF against ffmpeg's palettegen and paletteuse of the same pictures (goal: no
//     larger);
//   - the peak memory of the program and the processes it draws in, summed (their
//     proportional set sizes, so pages they share count once), for 3,000 frames against 100
//     (goal 1.2 times) and against 1,000.
//
//   video_bench [GMS_FILE [ROUNDS]]   default: the built scene's 3/1.gms (or ""), 5 rounds

#include "LoadGms.h"
#include "QuietProgram.h"
#include "Render.h"
#include "TempFolder.h"
#include "VideoRender.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

double Seconds(const std::function<void()>& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs the program with its output thrown away and returns its peak memory in KiB; exits
// when it fails.
long RunProgram(const std::vector<std::string>& arguments) {
    const pid_t child = StartQuietly(arguments);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::string line;
        for (const std::string& a : arguments)
            line += a + " ";
        std::fprintf(stderr, "video_bench: %sfailed\n", line.c_str());
        std::exit(1);
    }
    return usage.ru_maxrss;
}

// The proportional set size of a process and of its children (the ones its first thread
// started, as a video's drawing processes are), in KiB; 0 once it is gone.
long TreePss(pid_t process) {
    long kib = 0;
    std::ifstream rollup("/proc/" + std::to_string(process) + "/smaps_rollup");
    for (std::string name; rollup >> name;)
        if (name == "Pss:") {
            rollup >> kib;
            break;
        }
    std::ifstream children("/proc/" + std::to_string(process) + "/task/" + std::to_string(process) +
                           "/children");
    for (pid_t child; children >> child;)
        kib += TreePss(child);
    return kib;
}

// Runs the program with its output thrown away, its memory and its children's summed every
// 5 ms; returns the largest sum in KiB, and exits when it fails.
long PeakTreeMemory(const std::vector<std::string>& arguments) {
    const pid_t child = StartQuietly(arguments);
    long peak = 0;
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        peak = std::max(peak, TreePss(child));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "video_bench: %s failed\n", arguments[0].c_str());
        std::exit(1);
    }
    return peak;
}

double FileBytes(const std::string& path) {
    return static_cast<double>(std::filesystem::file_size(path));
}

// The mean PSNR over the frames, in RGB, of `video` against the pictures "%04d.png" of
// `folder`: each decoded by its own tags (our BT.709, ffmpeg's untagged BT.601).
double Psnr(const std::string& video, const std::string& folder) {
    const std::string command =
        "ffmpeg -nostdin -v info -i '" + video + "' -framerate 60 -i '" + folder +
        "/%04d.png' -lavfi '[0:v]format=gbrp[a];[1:v]format=gbrp[b];[a][b]psnr' -f null - 2>&1";
    FILE* output = popen(command.c_str(), "r");
    if (!output) std::exit(1);
    char line[1024];
    double average = NAN;
    while (std::fgets(line, sizeof line, output))
        if (const char* at = std::strstr(line, "average:")) average = std::atof(at + 8);
    pclose(output);
    if (std::isnan(average)) {
        std::fprintf(stderr, "video_bench: no PSNR for %s\n", video.c_str());
        std::exit(1);
    }
    return average;
}

// ffmpeg's PSNR at `bytes`, read off its (size, PSNR) at several CRFs, linearly in the
// logarithm of the size between the two that bracket it; NAN outside them.
double PsnrAtSize(std::vector<std::pair<double, double>> points, double bytes) {
    std::sort(points.begin(), points.end());
    for (std::size_t i = 1; i < points.size(); ++i) {
        const auto [s0, p0] = points[i - 1];
        const auto [s1, p1] = points[i];
        if (bytes >= s0 && bytes <= s1)
            return p0 + (p1 - p0) * std::log(bytes / s0) / std::log(s1 / s0);
    }
    return NAN;
}

struct Scaling {
    double All, Two;
    std::string Turns; // "all/two" of each turn, for the record
};

// The program on every core and pinned to two, in turns.
Scaling AllAgainstTwo(const std::vector<std::string>& render, int rounds) {
    std::vector<double> all, two;
    std::vector<std::string> pinned{"taskset", "-c", "0,1"};
    pinned.insert(pinned.end(), render.begin(), render.end());
    std::string turns;
    for (int r = 0; r < rounds; ++r) {
        all.push_back(Seconds([&] { RunProgram(render); }));
        two.push_back(Seconds([&] { RunProgram(pinned); }));
        char turn[40];
        std::snprintf(turn, sizeof turn, "%s%.2f/%.2f", r ? " " : "", all.back(), two.back());
        turns += turn;
    }
    return {Median(all), Median(two), turns};
}

} // namespace

int main(int argc, char** argv) {
    const std::string first = argc > 1 ? argv[1] : "";
    if (argc > 3 || (!first.empty() && first[0] == '-')) {
        std::printf("usage: video_bench [GMS_FILE [ROUNDS]]\n"
                    "  times gms render making videos of GMS_FILE's frames at 800x600 (default:\n"
                    "  the built scene's 3/1.gms): 1,000 frames on every core against two cores,\n"
                    "  against the frames drawn alone and against PNGs joined by ffmpeg; their\n"
                    "  quality for the size against ffmpeg's, GIF sizes, and peak memory\n"
                    "  for 3,000 frames against 100; times the median of ROUNDS (default 5)\n");
        return first == "-h" || first == "--help" ? 0 : 2;
    }
    const std::string input = !first.empty() ? first : SCENE_DIR "/3/1.gms";
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const std::string gms = GMS_PROGRAM;
    TempFolder folder;
    const auto in = [&folder](const std::string& name) { return (folder.Path() / name).string(); };

    TGLMultyMesh animation;
    LoadGms(animation, input);
    const int frames = animation.FrameCount();
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);

    std::printf("1,000 frames of %s at 800x600 (frames 0 to 49, 20 times), on %ld cores "
                "and on 2, median of %d turns each:\n",
                input.c_str(), cores, rounds);
    for (const auto& [name, goal] : {std::pair{"mp4", 4.0}, std::pair{"webm", 3.0}}) {
        const Scaling s =
            AllAgainstTwo({gms, "render", input, "-o", in(std::string("long.") + name), "--frames",
                           "0:49", "--loops", "20"},
                          rounds);
        std::printf("  %-5s %ld cores %6.2f s, 2 cores %6.2f s: %.2f times (goal %.0f); turns %s\n",
                    name, cores, s.All, s.Two, s.Two / s.All, goal, s.Turns.c_str());
    }

    RenderOptions render; // 800 x 600, as gms render draws by default
    std::vector<std::uint8_t> picture(static_cast<std::size_t>(render.Width) * render.Height * 4);
    std::vector<double> drawOnly, encoded;
    const std::string mp4 = in("dance.mp4");
    VideoRenderOptions video;
    video.Render = render;
    for (int r = 0; r < rounds; ++r) {
        drawOnly.push_back(Seconds([&] {
            FrameDrawer drawer(animation, render);
            for (int f = 0; f < frames; ++f)
                drawer.DrawBottomUp(f, picture.data());
        }));
        encoded.push_back(Seconds([&] {
            RenderVideo(animation, video, *VideoFormatFor(mp4), mp4, nullptr,
                        [](const std::string&) {});
        }));
    }
    std::printf("the %d frames of the dance:\n", frames);
    std::printf("  drawn to memory alone (one context)   %.3f s\n", Median(drawOnly));
    std::printf("  drawn and encoded to MP4              %.3f s  (%.2f times the drawing alone)\n",
                Median(encoded), Median(encoded) / Median(drawOnly));

    // One picture per frame, then ffmpeg to join them, once: it takes a while. The pictures
    // are the references of the quality figures too.
    const std::string pictures = in("frames");
    std::filesystem::create_directory(pictures);
    const double byHand = Seconds([&] {
        for (int f = 0; f < frames; ++f) {
            char name[32];
            std::snprintf(name, sizeof name, "/%04d.png", f);
            RunProgram({gms, "render", input, "-o", pictures + name, "--frame", std::to_string(f)});
        }
        RunProgram({"ffmpeg", "-nostdin", "-y", "-framerate", "60", "-i", pictures + "/%04d.png",
                    "-c:v", "libx264", "-preset", "faster", "-crf", "23", "-pix_fmt", "yuv420p",
                    "-movflags", "+faststart", in("joined.mp4")});
    });
    std::vector<double> program;
    for (int r = 0; r < rounds; ++r)
        program.push_back(Seconds([&] { RunProgram({gms, "render", input, "-o", mp4}); }));
    std::printf("  gms render -o dance.mp4               %.3f s  (%.2f of real time)\n",
                Median(program), Median(program) / (frames / 60.0));
    std::printf(
        "  render --frame N + ffmpeg             %.3f s  (%.1f times gms render -o; goal 5)\n",
        byHand, byHand / Median(program));

    std::printf("quality for the size, PSNR in RGB against render --frame N:\n");
    struct Peer {
        const char* Name;
        std::vector<std::string> Encoder; // ffmpeg's arguments after the input
        std::vector<int> Crfs;
    };
    const Peer peers[] = {
        {"mp4",
         {"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p"},
         {17, 20, 23, 26, 29}},
        {"webm",
         {"-c:v", "libvpx-vp9", "-b:v", "0", "-pix_fmt", "yuv420p"},
         {24, 28, 31, 35, 40, 46}},
    };
    for (const Peer& peer : peers) {
        const std::string ours = in(std::string("ours.") + peer.Name);
        RunProgram({gms, "render", input, "-o", ours});
        const double size = FileBytes(ours), psnr = Psnr(ours, pictures);
        std::vector<std::pair<double, double>> points;
        for (const int crf : peer.Crfs) {
            const std::string theirs = in("ffmpeg-" + std::to_string(crf) + "." + peer.Name);
            std::vector<std::string> arguments{
                "ffmpeg", "-nostdin", "-y", "-framerate", "60", "-i", pictures + "/%04d.png"};
            arguments.insert(arguments.end(), peer.Encoder.begin(), peer.Encoder.end());
            arguments.insert(arguments.end(), {"-crf", std::to_string(crf), theirs});
            RunProgram(arguments);
            points.push_back({FileBytes(theirs), Psnr(theirs, pictures)});
        }
        const double theirs = PsnrAtSize(points, size);
        std::printf("  %-5s ours %.1f KB at %.2f dB; ffmpeg at that size %.2f dB (%+.2f dB; goal "
                    ">= 0)\n",
                    peer.Name, size / 1000, psnr, theirs, psnr - theirs);
    }

    const std::string ourGif = in("ours.gif"), theirGif = in("ffmpeg.gif");
    RunProgram({gms, "render", input, "-o", ourGif, "--fps", "50"});
    RunProgram({"ffmpeg", "-nostdin", "-y", "-framerate", "50", "-i", pictures + "/%04d.png", "-vf",
                "split[a][b];[a]palettegen[p];[b][p]paletteuse", theirGif});
    std::printf("GIF of the dance at 800x600: ours %.0f KB (%.2f dB), ffmpeg's palettegen and "
                "paletteuse %.0f KB (%.2f dB): %.2f times (goal <= 1)\n",
                FileBytes(ourGif) / 1000, Psnr(ourGif, pictures), FileBytes(theirGif) / 1000,
                Psnr(theirGif, pictures), FileBytes(ourGif) / FileBytes(theirGif));

    // 100, 1,000 and 3,000 frames: the first 50 frames over and over. Past one segment's
    // frames a video is encoded in segments side by side, each encoder with frames of its own.
    const auto peak = [&](int loops) {
        return PeakTreeMemory({gms, "render", input, "-o", mp4, "--frames", "0:49", "--loops",
                               std::to_string(loops)});
    };
    const long few = peak(2), some = peak(20), many = peak(60);
    std::printf("peak memory, the program and its drawing processes: 100 frames %ld KiB, 1000 "
                "frames %ld KiB, 3000 frames %ld KiB: 3000 against 100 %.2f times (goal 1.2), "
                "against 1000 %.2f times\n",
                few, some, many, static_cast<double>(many) / few, static_cast<double>(many) / some);
    return 0;
}
