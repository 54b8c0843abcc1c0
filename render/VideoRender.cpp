#include "VideoRender.h"

#include "AddressSpace.h"
#include "DrawingProcess.h"
#include "EndingSignals.h"
#include "FanOut.h"
#include "FramePipeline.h"
#include "OutputFile.h"
#include "VideoEncoder.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace {

// Frames drawn ahead of an encoder by each drawing thread: enough to keep both sides busy,
// few enough that memory stays a handful of pictures.
constexpr std::size_t kFramesAhead = 4;
// What an encoder's thread holds, in frames, for the threads a limit on address space fits.
constexpr unsigned kEncoderFramesPerThread = 8;

// How a video's work is shared out over the cores this process may run on.
struct VideoThreads {
    int Drawers = 1;          // drawing threads, each converting what it draws
    bool InProcesses = false; // each drawing thread drives a DrawingProcess
    int Lanes = 1;            // encoders side by side, at most
};

// Mesa's software renderer draws a frame of the dance at 800x600 in some 1.2 ms on one
// thread, its conversion to YUV takes 0.9 ms more, and x264 takes some 1.6 ms of processor
// time. The frames are drawn in processes of their own (DrawingProcess), one for every three
// cores (one for each of two or three), at most five, each renderer on its drawing thread
// alone: its own threads cost more than they give at this size, two cores' worth on two. On
// one core a context here draws them. The segments of a long video are encoded side by side,
// one encoder for the cores the format's encoder puts to use, each with an even share of them
// (more would cost memory for no speed); on a few cores one a core, each on one thread, which
// wastes least (1,000 frames to MP4 on two: 2.7 s against 3.1 s for one encoder).
constexpr int kCoresPerDrawingProcess = 3;
constexpr int kMostDrawingProcesses = 5;

VideoThreads PlanThreads(const VideoFormat& format, std::size_t frames) {
    VideoThreads plan;
    const int cores = FanOut::AvailableCores();
    plan.InProcesses = cores > 1;
    plan.Drawers = cores <= kCoresPerDrawingProcess
                       ? cores
                       : std::clamp(cores / kCoresPerDrawingProcess, 1, kMostDrawingProcesses);
    const int coresPerEncoder = std::max(1, format.CoresPerEncoder);
    plan.Lanes = std::max({1, cores / coresPerEncoder, std::min(cores, coresPerEncoder)});
    // Under a limit on address space one context here is fitted to the room it leaves, and
    // one encoder's threads to what is left of it; in one of many processes drawing side by
    // side (a batch's workers, a context kept in each) one context and one encoder do.
    if (ThreadsThatFit(1) > 0 || SharingCoresWithOtherRenderers()) {
        plan.Drawers = 1;
        plan.InProcesses = false;
        plan.Lanes = 1;
    }
    plan.Drawers =
        static_cast<int>(std::min<std::size_t>(plan.Drawers, std::max<std::size_t>(frames, 1)));
    return plan;
}

// The video's steps (each frame taken, twice over for an encoder that surveys them first) in
// segments, and the segments in lanes: lane l encodes the segments l, l + lanes, l + 2 lanes
// ... one after another on a thread of its own, the lanes side by side.
struct Lanes {
    std::size_t steps;         // of the whole video
    std::size_t surveys;       // the first steps, shown to the encoder to survey
    std::size_t segmentFrames; // steps of each segment but the last
    std::size_t segments, lanes;

    std::size_t SegmentEnd(std::size_t segment) const {
        return std::min(steps, (segment + 1) * segmentFrames);
    }
    // The steps lane l encodes.
    std::size_t Length(std::size_t lane) const {
        std::size_t length = 0;
        for (std::size_t s = lane; s < segments; s += lanes)
            length += SegmentEnd(s) - s * segmentFrames;
        return length;
    }
    // The segment of the lane's i-th step, and that step in the video.
    std::size_t SegmentOf(std::size_t lane, std::size_t i) const {
        return lane + lanes * (i / segmentFrames);
    }
    std::size_t Step(std::size_t lane, std::size_t i) const {
        return SegmentOf(lane, i) * segmentFrames + i % segmentFrames;
    }
};

// As many lanes as `most` allows, each encoding the same number of segments (but the last).
Lanes PlanLanes(std::size_t steps, std::size_t surveys, std::size_t segmentFrames, int most) {
    Lanes plan{steps, surveys, segmentFrames > 0 ? segmentFrames : steps, 1, 1};
    plan.segments = (steps + plan.segmentFrames - 1) / plan.segmentFrames;
    const std::size_t rounds =
        (plan.segments + static_cast<std::size_t>(std::max(most, 1)) - 1) / std::max(most, 1);
    plan.lanes = (plan.segments + rounds - 1) / rounds;
    return plan;
}

// `count` drawing processes; none where no process or shared memory is to be had (a limit
// on processes), the contexts then made in this one.
std::vector<std::unique_ptr<DrawingProcess>>
StartDrawingProcesses(TGLMultyMesh& animation, const RenderOptions& render, int count, int slots) {
    std::vector<std::unique_ptr<DrawingProcess>> processes;
    try {
        for (int t = 0; t < count; ++t)
            processes.push_back(std::make_unique<DrawingProcess>(animation, render, slots));
    } catch (const std::exception&) {
        processes.clear();
    }
    return processes;
}

} // namespace

void RenderVideo(TGLMultyMesh& animation, const VideoRenderOptions& options,
                 const VideoFormat& format, const std::string& path, FrameProgress progress,
                 VideoNote note) {
    const int count = animation.FrameCount();
    const int last = options.Last < 0 ? count - 1 : options.Last;
    if (count == 0) throw ENoSuchFrames("the file holds no frame");
    if (options.First > last || last >= count)
        throw ENoSuchFrames("no frames " + std::to_string(options.First) + " to " +
                            std::to_string(last) + "; the file holds frames 0 to " +
                            std::to_string(count - 1));

    VideoSettings asked = options.Video;
    asked.Width = options.Render.Width;
    asked.Height = options.Render.Height;
    asked.Transparent = options.Render.Transparent;
    std::vector<std::string> notes;
    VideoSettings settings = FitToFormat(format, asked, notes);
    for (const std::string& n : notes)
        note(n);
    RenderOptions render = options.Render;
    render.Width = settings.Width;
    render.Height = settings.Height;

    const auto length = static_cast<std::size_t>(last - options.First + 1);
    const std::size_t total = length * static_cast<std::size_t>(options.Loops);
    const VideoThreads threads = PlanThreads(format, total);
    const int drawers = threads.Drawers;
    VideoSettings opened = settings;
    opened.Workers = drawers; // each converts what it draws
    opened.Frames = total;
    // The encoders side by side, each with a share of the cores; one encoder alone with all.
    opened.SegmentFrames = SegmentFramesFor(format, total, options.SegmentFrames);
    const Lanes expected = PlanLanes(total, 0, opened.SegmentFrames, threads.Lanes);
    opened.Threads = expected.lanes > 1
                         ? std::max(1, FanOut::AvailableCores() / static_cast<int>(expected.lanes))
                         : 0;
    // Each of the encoder's threads holds some frames of its own (x264's frame threads).
    if (const int fit = ThreadsThatFit(std::uint64_t{kEncoderFramesPerThread} * settings.Width *
                                       settings.Height * 4))
        opened.Threads = fit;
    if (SharingCoresWithOtherRenderers()) opened.Threads = 1;

    const EndingSignals::Watch ending;
    // Before the drawers, which then only read it.
    SetUpAnimation(animation, render);
    // The drawing processes first, while this one runs no other thread; each draws a picture
    // while its thread here converts the one before.
    constexpr int kPicturesInFlight = 2;
    std::vector<std::unique_ptr<DrawingProcess>> processes;
    if (threads.InProcesses)
        processes = StartDrawingProcesses(animation, render, drawers, kPicturesInFlight);
    const bool inProcesses = !processes.empty();

    OutputFile file(path);
    const std::unique_ptr<VideoEncoder> encoder =
        OpenVideo(format, opened, file.TemporaryPath(), path);
    // An encoder that surveys the frames first (a GIF, for one palette) is given them twice
    // over: the first time to survey, the second to add.
    const std::size_t surveys = encoder->SurveysFrames() ? total : 0;
    const Lanes plan = PlanLanes(total + surveys, surveys, encoder->SegmentFrames(), threads.Lanes);
    {
        std::mutex progressMutex;
        std::size_t done = 0;
        const std::size_t ahead =
            kFramesAhead + (static_cast<std::size_t>(drawers) + plan.lanes - 1) / plan.lanes;
        std::vector<std::unique_ptr<FramePipeline>> lanes;
        std::vector<std::size_t> laneLengths;
        for (std::size_t l = 0; l < plan.lanes; ++l) {
            laneLengths.push_back(plan.Length(l));
            std::size_t i = 0; // the lane's steps so far
            lanes.push_back(std::make_unique<FramePipeline>(
                encoder->ConvertedBytes(), ahead, [&, l, i](const std::uint8_t* frame) mutable {
                    const std::size_t segment = plan.SegmentOf(l, i);
                    const std::size_t step = plan.Step(l, i++);
                    if (step < plan.surveys)
                        encoder->Survey(frame);
                    else
                        encoder->Add(segment, frame);
                    if (step + 1 == plan.SegmentEnd(segment)) encoder->EndSegment(segment);
                    if (progress) {
                        const std::lock_guard lock(progressMutex);
                        progress(++done, plan.steps);
                    }
                }));
        }
        // The lanes' steps are taken in turns, one of each lane, then the next of each ...: every
        // encoder is fed at once. Drawer t draws the turns t, t + drawers, t + 2 drawers ...
        const std::size_t longest = *std::max_element(laneLengths.begin(), laneLengths.end());
        const std::size_t turns = longest * plan.lanes;
        const auto nextTurn = [&](std::size_t n) {
            for (; n < turns; n += static_cast<std::size_t>(drawers))
                if (n / plan.lanes < laneLengths[n % plan.lanes]) return n;
            return turns;
        };
        const auto frameOf = [&](std::size_t n) {
            const std::size_t step = plan.Step(n % plan.lanes, n / plan.lanes);
            return options.First + static_cast<int>(step % total % length);
        };
        const auto hand = [&](std::size_t n, const std::uint8_t* rgba, int t) {
            FramePipeline& lane = *lanes[n % plan.lanes];
            const std::size_t i = n / plan.lanes;
            encoder->Convert(rgba, lane.BufferFor(i), t);
            lane.Submit(i);
        };
        FanOut(drawers).Run(static_cast<std::size_t>(drawers), [&](std::size_t t, int) {
            try {
                const std::size_t stride = static_cast<std::size_t>(drawers);
                if (inProcesses) {
                    DrawingProcess& process = *processes[t];
                    int slot = 0;
                    std::size_t n = nextTurn(t);
                    if (n < turns) process.Ask(frameOf(n), slot);
                    while (n < turns) {
                        const std::size_t following = nextTurn(n + stride);
                        slot = (slot + 1) % kPicturesInFlight;
                        if (following < turns) process.Ask(frameOf(following), slot);
                        const std::uint8_t* rgba = process.Next();
                        ending.ThrowIfEnded();
                        hand(n, rgba, static_cast<int>(t));
                        n = following;
                    }
                    // Ended here, once its last picture is taken: the processes' teardowns
                    // (a few milliseconds each) then overlap one another and the encoders'
                    // last frames, where one after another they ended the video.
                    processes[t].reset();
                } else {
                    FrameDrawer drawer(animation, render);
                    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(settings.Width) *
                                                   settings.Height * 4);
                    for (std::size_t n = nextTurn(t); n < turns; n = nextTurn(n + stride)) {
                        ending.ThrowIfEnded();
                        drawer.DrawBottomUp(frameOf(n), rgba.data());
                        hand(n, rgba.data(), static_cast<int>(t));
                    }
                }
            } catch (...) {
                for (auto& lane : lanes)
                    lane->Fail(std::current_exception());
                throw;
            }
        });
        for (std::size_t l = 0; l < plan.lanes; ++l)
            lanes[l]->Finish(laneLengths[l]);
    }
    encoder->Finish();
    ending.ThrowIfEnded();
    file.Commit();
}
