// Videos made by `gms render -o OUT.mp4|.mkv|.webm|.gif|.apng`, read back by FFmpeg's own
// programs as a player would: what the container says, and the frames decoded against the
// PNG pictures `gms render --frame N` draws.

#include "GmsWriter.h"
#include "LoadGms.h"
#include "MeshFrame.h"
#include "ModelFiles.h"
#include "RunProgram.h"
#include "TempFolder.h"
#include "VideoEncoder.h"
#include "VideoRender.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <sstream>
#include <thread>

namespace {

constexpr int kFrames = 12;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A square that moves left to right and turns a little each frame, so every frame differs
// and a frame out of place shows.
std::string WriteMovingSquare(const TempFolder& folder) {
    std::vector<MeshFrame> frames;
    for (int k = 0; k < kFrames; ++k) {
        const float x = -1.5f + 0.25f * k, lift = 0.05f * k;
        MeshFrame f;
        f.Vertices = {{x - 1, 0, -1}, {x + 1, 0, -1 + lift}, {x + 1, 0, 1}, {x - 1, 0, 1 - lift}};
        f.Faces = {{0, 1, 2}, {0, 2, 3}};
        f.FaceNormals = {{0, 1, 0}, {0, 1, 0}};
        f.VertexNormals.assign(4, {0, 1, 0});
        frames.push_back(f);
    }
    std::vector<GmsFrame> views;
    for (const MeshFrame& f : frames)
        views.push_back(ViewOf(f));
    const std::string path = (folder.Path() / "square.gms").string();
    WriteGmsFile(path, views);
    return path;
}

// Standard output of a shell command, which must succeed.
std::string Capture(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char chunk[65536];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
        out.append(chunk, got);
    EXPECT_EQ(pclose(pipe), 0) << command;
    return out;
}

std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

// ffprobe's key=value lines for the first video stream and the container, frames counted.
std::map<std::string, std::string> Probe(const std::string& path) {
    std::istringstream lines(Capture(
        "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
        "stream=codec_name,width,height,pix_fmt,r_frame_rate,avg_frame_rate,nb_read_frames:"
        "stream_tags=alpha_mode:format=format_name,duration -of default=noprint_wrappers=1 " +
        Quoted(path)));
    std::map<std::string, std::string> values;
    for (std::string line; std::getline(lines, line);) {
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return values;
}

// Every frame of the file decoded to RGBA, as one run of bytes.
std::string DecodeRgba(const std::string& path) {
    return Capture("ffmpeg -v error -i " + Quoted(path) + " -f rawvideo -pix_fmt rgba -");
}

double Psnr(const std::string& a, std::size_t aAt, const std::string& b, std::size_t bytes) {
    double squares = 0;
    std::size_t samples = 0;
    for (std::size_t i = 0; i < bytes; ++i) {
        if (i % 4 == 3) continue; // colour only; alpha is checked apart
        const double d = static_cast<unsigned char>(a[aAt + i]) - static_cast<unsigned char>(b[i]);
        squares += d * d;
        ++samples;
    }
    if (squares == 0) return INFINITY;
    return 10 * std::log10(255.0 * 255.0 / (squares / samples));
}

struct Drawn {
    TempFolder folder;
    std::string input;
    Drawn() : input(WriteMovingSquare(folder)) {}

    std::string path(const std::string& name) const { return (folder.Path() / name).string(); }

    // `gms render --frame N` of the same file and options, decoded to RGBA.
    const std::string& Picture(int frame, const std::vector<std::string>& options) {
        std::vector<std::string> arguments{"render",          input,     "-o",
                                           path("frame.png"), "--frame", std::to_string(frame)};
        arguments.insert(arguments.end(), options.begin(), options.end());
        std::string key;
        for (const std::string& a : arguments)
            key += a + " ";
        auto [at, added] = pictures.try_emplace(key);
        if (added) {
            EXPECT_EQ(RunGms(arguments).exitCode, 0);
            at->second = DecodeRgba(path("frame.png"));
        }
        return at->second;
    }

private:
    std::map<std::string, std::string> pictures; // by the arguments that drew them
};

struct FormatCase {
    std::string name;
    std::vector<std::string> options;
    std::string codec, container, pixels;
    double minimumPsnr; // INFINITY: the very colours
};

TEST(Video, EachFormatHoldsEveryFrameAsRenderDrawsIt) {
    Drawn d;
    // The default size: at a quarter of it the colour halved by 4:2:0 at the edges of the
    // square alone takes a lossless H.264 under 35 dB.
    const std::vector<std::string> size;
    const FormatCase cases[] = {
        {"a.mp4", {}, "h264", "mov,mp4,m4a,3gp,3g2,mj2", "yuv420p", 35},
        {"a.mkv", {}, "h264", "matroska,webm", "yuv420p", 35},
        {"a.webm", {}, "vp9", "matroska,webm", "yuv420p", 35},
        {"clear.webm", {"--transparent"}, "vp9", "matroska,webm", "yuv420p", 35},
        {"a.apng", {}, "apng", "apng", "rgb24", INFINITY},
        {"clear.apng", {"--transparent"}, "apng", "apng", "rgba", INFINITY},
        {"a.gif", {}, "gif", "gif", "bgra", 30},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = d.path(c.name);
        std::vector<std::string> arguments{"render", d.input, "-o", out, "--fps", "25"};
        arguments.insert(arguments.end(), size.begin(), size.end());
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const ProgramRun run = RunGms(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err;

        std::map<std::string, std::string> probe = Probe(out);
        EXPECT_EQ(probe["codec_name"], c.codec);
        EXPECT_EQ(probe["format_name"], c.container);
        EXPECT_EQ(probe["pix_fmt"], c.pixels);
        EXPECT_EQ(probe["width"], "800");
        EXPECT_EQ(probe["height"], "600");
        EXPECT_EQ(probe["nb_read_frames"], std::to_string(kFrames));
        if (c.codec != "apng") { // the APNG reader gives no duration
            EXPECT_EQ(probe["r_frame_rate"], "25/1");
            EXPECT_NEAR(std::stod(probe["duration"]), kFrames / 25.0, 1e-3);
        }
        if (c.name == "clear.webm") {
            EXPECT_EQ(probe["TAG:alpha_mode"], "1");
        }

        std::vector<std::string> pictureOptions = size;
        pictureOptions.insert(pictureOptions.end(), c.options.begin(), c.options.end());
        const std::string frames = DecodeRgba(out);
        const std::size_t bytes = 800 * 600 * 4;
        ASSERT_EQ(frames.size(), bytes * kFrames);
        for (int frame : {0, 5, kFrames - 1}) {
            const std::string picture = d.Picture(frame, pictureOptions);
            const double psnr = Psnr(frames, bytes * frame, picture, bytes);
            EXPECT_GE(psnr, c.minimumPsnr) << "frame " << frame;
            // Against its neighbour a frame must look worse than against itself.
            const int other = frame == 0 ? 1 : frame - 1;
            EXPECT_LT(Psnr(frames, bytes * other, picture, bytes), psnr) << "frame " << frame;
        }
    }
}

TEST(Video, Mp4HasItsIndexBeforeItsData) {
    Drawn d;
    const std::string out = d.path("a.mp4");
    ASSERT_EQ(RunGms({"render", d.input, "-o", out, "--size", "64x48"}).exitCode, 0);
    std::ifstream in(out, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t moov = bytes.find("moov"), mdat = bytes.find("mdat");
    ASSERT_NE(moov, std::string::npos);
    ASSERT_NE(mdat, std::string::npos);
    EXPECT_LT(moov, mdat);
}

// Transparent pixels where the picture is clear, so a moving figure leaves no trail.
TEST(Video, TransparentApngAndGifKeepTheClearBackground) {
    Drawn d;
    for (const char* name : {"clear.apng", "clear.gif"}) {
        SCOPED_TRACE(name);
        const std::string out = d.path(name);
        ASSERT_EQ(RunGms({"render", d.input, "-o", out, "--size", "64x48", "--transparent", "--fps",
                          "25"})
                      .exitCode,
                  0);
        const std::string frames = DecodeRgba(out);
        const std::size_t bytes = 64 * 48 * 4;
        ASSERT_EQ(frames.size(), bytes * kFrames);
        for (int frame : {0, kFrames - 1}) {
            const std::string picture = d.Picture(frame, {"--size", "64x48", "--transparent"});
            for (std::size_t i = 3; i < bytes; i += 4)
                ASSERT_EQ(frames[bytes * frame + i] == 0, picture[i] == 0)
                    << "frame " << frame << " pixel " << i / 4;
        }
    }
}

// GIF delays are hundredths of a second: 25 frames per second are 4 each; 60 cannot be
// told and players slow down delays under 2, so the file is written at 50 and says so.
TEST(Video, GifDelays) {
    Drawn d;
    struct Case {
        std::string fps;
        std::string delay; // in the GIF's hundredths
        bool note;
    };
    for (const Case& c : {Case{"25", "4", false}, Case{"60", "2", true}}) {
        SCOPED_TRACE(c.fps);
        const std::string out = d.path("a" + c.fps + ".gif");
        const ProgramRun run =
            RunGms({"render", d.input, "-o", out, "--size", "64x48", "--fps", c.fps});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(Contains(run.err, "50 frames per second instead of 60"), c.note) << run.err;
        std::istringstream delays(Capture("ffprobe -v error -show_entries packet=duration -of "
                                          "csv=p=0 " +
                                          Quoted(out)));
        int count = 0;
        for (std::string delay; std::getline(delays, delay); ++count)
            EXPECT_EQ(delay, c.delay) << "frame " << count;
        EXPECT_EQ(count, kFrames);
    }
}

// The colour tables of a GIF file: whether it has a global one, and how many of its images
// carry one of their own.
struct GifTables {
    bool global = false;
    int images = 0, local = 0;
};

GifTables TablesOf(const std::string& bytes) {
    const auto at = [&bytes](std::size_t i) {
        return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0u;
    };
    const auto skipSubBlocks = [&](std::size_t i) {
        while (at(i) != 0)
            i += at(i) + 1;
        return i + 1;
    };
    GifTables tables;
    tables.global = (at(10) & 0x80) != 0;
    std::size_t i = 13 + (tables.global ? 3u * (2u << (at(10) & 7)) : 0u);
    while (i < bytes.size()) {
        if (at(i) == 0x21) { // an extension: its label, then sub-blocks
            i = skipSubBlocks(i + 2);
        } else if (at(i) == 0x2C) { // an image: its descriptor, a table, LZW data
            ++tables.images;
            const unsigned packed = at(i + 9);
            i += 10;
            if (packed & 0x80) {
                ++tables.local;
                i += 3u * (2u << (packed & 7));
            }
            i = skipSubBlocks(i + 1);
        } else {
            break; // the trailer
        }
    }
    return tables;
}

// Frames of few colours between them share one palette: the file's global table, no image
// with one of its own past the first (which the encoder gives its palette too).
TEST(Video, GifOfFewColoursHasOnePalette) {
    Drawn d;
    for (const char* transparent : {"", "--transparent"}) {
        SCOPED_TRACE(transparent);
        const std::string out = d.path("few.gif");
        std::vector<std::string> arguments{"render", d.input, "-o",    out,
                                           "--size", "64x48", "--fps", "25"};
        if (*transparent) arguments.push_back(transparent);
        const ProgramRun run = RunGms(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        std::ifstream file(out, std::ios::binary);
        const GifTables tables = TablesOf(std::string(std::istreambuf_iterator<char>(file), {}));
        EXPECT_TRUE(tables.global);
        EXPECT_EQ(tables.images, kFrames);
        EXPECT_LE(tables.local, 1);
    }
}

TEST(Video, FramesLoopsAndSizes) {
    Drawn d;
    // Frames 3 to 6 twice over: 8 frames, the first of them frame 3.
    const std::string loops = d.path("loops.apng");
    ASSERT_EQ(RunGms({"render", d.input, "-o", loops, "--size", "64x48", "--frames", "3:6",
                      "--loops", "2"})
                  .exitCode,
              0);
    EXPECT_EQ(Probe(loops)["nb_read_frames"], "8");
    const std::string frames = DecodeRgba(loops);
    const std::size_t bytes = 64 * 48 * 4;
    ASSERT_EQ(frames.size(), 8 * bytes);
    const std::string third = d.Picture(3, {"--size", "64x48"});
    EXPECT_TRUE(frames.substr(0, bytes) == third);
    EXPECT_TRUE(frames.substr(4 * bytes, bytes) == third);
    EXPECT_TRUE(frames.substr(3 * bytes, bytes) == d.Picture(6, {"--size", "64x48"}));

    // "A:" runs to the last frame.
    const std::string open = d.path("open.apng");
    ASSERT_EQ(
        RunGms({"render", d.input, "-o", open, "--size", "64x48", "--frames", "10:"}).exitCode, 0);
    EXPECT_EQ(Probe(open)["nb_read_frames"], "2");

    // H.264 takes even sizes only: an odd one grows by a pixel and the user is told.
    const std::string odd = d.path("odd.mp4");
    const ProgramRun run = RunGms({"render", d.input, "-o", odd, "--size", "65x47"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(Contains(run.err, "66x48 instead of 65x47")) << run.err;
    std::map<std::string, std::string> probe = Probe(odd);
    EXPECT_EQ(probe["width"], "66");
    EXPECT_EQ(probe["height"], "48");
}

// A model the import reads makes a video as its GMS file would.
TEST(Video, ModelInput) {
    Drawn d;
    const std::string md2 = d.path("lift.md2");
    WriteMd2(md2, 5);
    const std::string fromModel = d.path("model.apng");
    ASSERT_EQ(RunGms({"render", md2, "-o", fromModel, "--size", "64x48"}).exitCode, 0);
    const std::string gms = d.path("lift.gms");
    ASSERT_EQ(RunGms({"import", md2, "-o", gms}).exitCode, 0);
    const std::string fromGms = d.path("gms.apng");
    ASSERT_EQ(RunGms({"render", gms, "-o", fromGms, "--size", "64x48"}).exitCode, 0);
    EXPECT_EQ(Probe(fromModel)["nb_read_frames"], "5");
    EXPECT_TRUE(DecodeRgba(fromModel) == DecodeRgba(fromGms));
}

TEST(Video, ProgressBarOnATerminalOnly) {
    Drawn d;
    const ProgramRun terminal =
        RunGmsOnTerminal({"render", d.input, "-o", d.path("a.apng"), "--size", "64x48"});
    EXPECT_EQ(terminal.exitCode, 0);
    EXPECT_TRUE(Contains(terminal.out, "12/12 frames")) << terminal.out;
    const ProgramRun plain = RunGms({"render", d.input, "-o", d.path("b.apng"), "--size", "64x48"});
    EXPECT_EQ(plain.exitCode, 0);
    EXPECT_TRUE(plain.err.empty()) << plain.err;
}

// Ctrl+C, a termination or a hang-up in the middle ends the render with no video, not even a
// part of one, what stood at the path before stays, and the exit status is 128 + the signal.
TEST(Video, InterruptedRenderLeavesNoFile) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        Drawn d;
        const std::string out = d.path("long.mp4");
        { std::ofstream(out) << "before"; }
        const pid_t child =
            StartGms({"render", d.input, "-o", out, "--size", "320x240", "--loops", "100000"});
        // Wait until the video is being written beside its path.
        const auto writing = [&d] {
            for (const auto& entry : std::filesystem::directory_iterator(d.folder.Path()))
                if (entry.path().filename().string().rfind(".long.mp4-tmp-", 0) == 0) return true;
            return false;
        };
        for (int i = 0; i < 500 && !writing(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(writing());
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        kill(child, signal);
        EXPECT_EQ(FinishGms(child), 128 + signal);
        EXPECT_FALSE(writing());
        std::ifstream in(out);
        std::string kept;
        in >> kept;
        EXPECT_EQ(kept, "before");
    }
}

TEST(Video, UsageErrorsExitTwoWithTheUsage) {
    Drawn d;
    struct Case {
        std::vector<std::string> arguments;
        std::string says;
    };
    const Case cases[] = {
        {{"-o", "a.avi"}, ".png, .mp4, .mkv, .webm, .gif, .apng"},
        {{"-o", "a.mp4", "--transparent"}, "MP4 carries no transparency"},
        {{"-o", "a.mkv", "--transparent"}, "Matroska carries no transparency"},
        {{"-o", "a.gif", "--crf", "20"}, "GIF has no quality setting"},
        {{"-o", "a.mp4", "--crf", "52"}, "0 (best) to 51"},
        {{"-o", "a.mp4", "--frames", "5:2"}, "expected A:B"},
        {{"-o", "a.mp4", "--frames", "two"}, "expected A:B"},
        {{"-o", "a.mp4", "--loops", "0"}, "--loops"},
        {{"-o", "a.mp4", "--fps", "0"}, "--fps"},
        {{"-o", "a.mp4", "--frame", "3"}, "a video takes --frames A:B"},
        {{"-o", "a.mp4", "--sheet", "2x2"}, "a video takes --frames A:B"},
        {{"-o", "a.png", "--fps", "30"}, "the output is a PNG picture"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments{"render", d.input};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const ProgramRun run = RunGms(arguments);
        SCOPED_TRACE(c.says);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(Contains(run.err, c.says)) << run.err;
        EXPECT_TRUE(Contains(run.err, "--help")) << run.err;
    }
}

TEST(Video, FailuresNameTheReasonAndLeaveNoFile) {
    Drawn d;
    const std::string out = d.path("a.mp4");
    ProgramRun run = RunGms({"render", d.input, "-o", out, "--frames", "4:12"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "gms: " + d.input + ": no frames 4 to 12; the file holds frames 0 to 11\n");
    run = RunGms({"render", d.input, "-o", d.path("a.png"), "--frame", "12"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "gms: " + d.input + ": no frame 12; the file holds frames 0 to 11\n");
    const std::string missing = d.path("no/such/folder/a.webm");
    run = RunGms({"render", d.input, "-o", missing});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Contains(run.err, missing + ": No such file or directory")) << run.err;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(d.folder.Path()),
                            std::filesystem::directory_iterator()),
              1); // the input alone
}

// An FFmpeg built without the encoder a format needs: the message names the encoder and
// the Debian packages that bring it, and no file is left.
TEST(Video, AMissingEncoderNamesItsPackages) {
    const TempFolder folder;
    VideoFormat format = *VideoFormatFor("a.mp4");
    format.Encoder = "no-such-encoder";
    const std::string path = (folder.Path() / "a.mp4").string();
    try {
        OpenVideo(format, VideoSettings{}, path, path);
        FAIL() << "opened";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "the installed FFmpeg has no H.264 encoder (no-such-encoder), "
                               "which MP4 needs; Debian's libavcodec59 and libx264-164 bring it");
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

} // namespace

// A model's animation is taken at the video's rate: a one-second bend lasts a second at
// every common rate, and in a GIF, which plays at most 50 frames a second, too.
TEST(Video, ModelKeepsItsTimeAtEveryRate) {
    Drawn d;
    const std::string model = d.path("strip.gltf");
    WriteTwoBoneGltf(model);
    struct Case {
        const char* fps;
        const char* extension;
        double played; // frames a second the video plays
    };
    for (const Case& c : {Case{"24", ".mp4", 24},
                          {"25", ".mp4", 25},
                          {"30", ".mp4", 30},
                          {"50", ".mp4", 50},
                          {"60", ".mp4", 60},
                          {"60", ".gif", 50}}) {
        SCOPED_TRACE(std::string(c.fps) + c.extension);
        const std::string out = d.path(std::string("bend") + c.fps + c.extension);
        const ProgramRun run =
            RunGms({"render", model, "-o", out, "--size", "64x48", "--fps", c.fps});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        std::map<std::string, std::string> probe = Probe(out);
        EXPECT_NEAR(std::stod(probe["duration"]), 1.0, 1.0 / c.played) << out;
        EXPECT_EQ(std::stoi(probe["nb_read_frames"]), static_cast<int>(c.played));
    }
}

namespace {

struct Packet {
    long long pts, dts; // dts: kNoTime where the container does not tell it (Matroska's first)
    bool key;
};
constexpr long long kNoTime = -(1LL << 62);

// The video stream's packets in the file's order, as ffprobe reads them.
std::vector<Packet> PacketsOf(const std::string& path) {
    std::istringstream lines(Capture("ffprobe -v error -select_streams v:0 -show_entries "
                                     "packet=pts,dts,flags -of csv=p=0 " +
                                     Quoted(path)));
    std::vector<Packet> packets;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string pts, dts, flags;
        std::getline(fields, pts, ',');
        std::getline(fields, dts, ',');
        std::getline(fields, flags);
        packets.push_back({std::stoll(pts), dts == "N/A" ? kNoTime : std::stoll(dts),
                           !flags.empty() && flags[0] == 'K'});
    }
    return packets;
}

// The moving square's frames through RenderVideo, in segments of `segmentFrames` (0: one
// encoder for these few frames), at the default size and 25 frames a second.
void RenderInSegments(const Drawn& d, const std::string& out, int segmentFrames, int loops = 1) {
    TGLMultyMesh animation;
    LoadGms(animation, d.input);
    VideoRenderOptions options;
    options.Video.Fps = 25;
    options.Loops = loops;
    options.SegmentFrames = segmentFrames;
    RenderVideo(animation, options, *VideoFormatFor(out), out, nullptr, [](const std::string&) {});
}

} // namespace

// A long video is encoded in segments side by side, each its own encoder starting on a
// keyframe, their packets joined into one stream: it plays as one, every frame in its place,
// with the frames on both sides of each join as good as the others.
TEST(Video, SegmentsJoinIntoOneStream) {
    Drawn d;
    struct Case {
        const char* name;
        int segmentFrames;
        std::vector<int> keys; // the frames that must start on a keyframe
    };
    // Segments of 4 (even ones) and of 5 (the last one shorter), in H.264 with its B-frames
    // (decoding times before presentation times) and in VP9.
    for (const Case& c : {Case{"four.mp4", 4, {0, 4, 8}}, Case{"five.mp4", 5, {0, 5, 10}},
                          Case{"four.mkv", 4, {0, 4, 8}}, Case{"five.webm", 5, {0, 5, 10}}}) {
        SCOPED_TRACE(c.name);
        const std::string out = d.path(c.name);
        RenderInSegments(d, out, c.segmentFrames);

        std::map<std::string, std::string> probe = Probe(out);
        EXPECT_EQ(probe["nb_read_frames"], std::to_string(kFrames));
        EXPECT_NEAR(std::stod(probe["duration"]), kFrames / 25.0, 1e-3);
        const std::vector<Packet> packets = PacketsOf(out);
        ASSERT_EQ(packets.size(), static_cast<std::size_t>(kFrames));
        std::vector<long long> shown;
        for (std::size_t i = 0; i < packets.size(); ++i) {
            EXPECT_GE(packets[i].pts, packets[i].dts) << "packet " << i;
            if (i > 0 && packets[i - 1].dts != kNoTime) {
                EXPECT_GT(packets[i].dts, packets[i - 1].dts) << "packet " << i;
            }
            shown.push_back(packets[i].pts);
        }
        // Each frame shown once, at its own time: frame k at k times the first step.
        std::sort(shown.begin(), shown.end());
        for (std::size_t k = 0; k < shown.size(); ++k)
            EXPECT_EQ(shown[k] - shown[0], (shown[1] - shown[0]) * static_cast<long long>(k))
                << "frame " << k;
        for (const int key : c.keys) {
            const auto at = std::find_if(packets.begin(), packets.end(), [&](const Packet& p) {
                return p.pts - shown[0] == (shown[1] - shown[0]) * key;
            });
            ASSERT_NE(at, packets.end()) << "frame " << key;
            EXPECT_TRUE(at->key) << "frame " << key;
        }

        const std::string frames = DecodeRgba(out);
        const std::size_t bytes = 800 * 600 * 4;
        ASSERT_EQ(frames.size(), bytes * kFrames);
        for (int frame = 0; frame < kFrames; ++frame) {
            const std::string& picture = d.Picture(frame, {});
            const double psnr = Psnr(frames, bytes * frame, picture, bytes);
            EXPECT_GE(psnr, 35) << "frame " << frame;
            const int other = frame == 0 ? 1 : frame - 1;
            EXPECT_LT(Psnr(frames, bytes * other, picture, bytes), psnr) << "frame " << frame;
        }
    }
}

// Segments cost a keyframe each and nothing more: the file of a segmented video is close to
// one encoder's of the same frames.
TEST(Video, SegmentsCostLittleSize) {
    Drawn d;
    for (const char* name : {"long.mp4", "long.webm"}) {
        SCOPED_TRACE(name);
        const std::string whole = d.path(std::string("whole-") + name);
        const std::string parts = d.path(std::string("parts-") + name);
        RenderInSegments(d, whole, 0, 10);
        RenderInSegments(d, parts, 40, 10);
        EXPECT_EQ(Probe(parts)["nb_read_frames"], std::to_string(kFrames * 10));
        const double ratio = static_cast<double>(std::filesystem::file_size(parts)) /
                             static_cast<double>(std::filesystem::file_size(whole));
        EXPECT_GT(ratio, 0.9);
        EXPECT_LT(ratio, 1.25);
    }
}

// Below HD the YUV is BT.601's, from HD up BT.709's, and the file says which (with sRGB's
// primaries), so a player that reads the tags shows the colours drawn: FFmpeg decodes by them.
TEST(Video, ColourMatrixByTheSizeAndTold) {
    Drawn d;
    struct Case {
        std::string size, matrix;
    };
    for (const Case& c : {Case{"640x480", "smpte170m"}, Case{"1280x720", "bt709"}}) {
        for (const char* extension : {".mp4", ".webm"}) {
            SCOPED_TRACE(c.size + extension);
            const std::string out = d.path("tagged" + c.size + extension);
            ASSERT_EQ(RunGms({"render", d.input, "-o", out, "--size", c.size, "--frames", "4:5"})
                          .exitCode,
                      0);
            std::istringstream tags(Capture("ffprobe -v error -show_entries "
                                            "stream=color_space,color_primaries,color_range -of "
                                            "csv=p=0 " +
                                            Quoted(out)));
            std::string line;
            std::getline(tags, line);
            EXPECT_EQ(line, "tv," + c.matrix + ",bt709");
            const std::string frames = DecodeRgba(out);
            const std::string& picture = d.Picture(4, {"--size", c.size});
            ASSERT_GE(frames.size(), picture.size());
            EXPECT_GE(Psnr(frames, 0, picture, picture.size()), 35);
        }
    }
}
