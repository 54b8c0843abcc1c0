#include "VideoRender.h"

#include "AddressSpace.h"
#include "EndingSignals.h"
#include "FanOut.h"
#include "FramePipeline.h"
#include "OutputFile.h"
#include "VideoEncoder.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Frames drawn ahead of the encoder by each drawing thread: enough to keep both sides busy,
// few enough that memory stays a handful of pictures.
constexpr std::size_t kFramesAhead = 4;
// What an encoder's thread holds, in frames, for the threads a limit on address space fits.
constexpr unsigned kEncoderFramesPerThread = 8;

// One GL context draws a frame of the dance at 800x600 in some 2 ms, and its conversion to
// YUV takes 1 ms more: at most 330 a second, fewer than the encoder takes on many cores.
// Frames are drawn and converted side by side, in contexts of their own, one for every
// three cores, at most four.
constexpr int kCoresPerDrawer = 3;
constexpr int kMostDrawers = 4;

int DrawingThreads(std::size_t frames) {
    // Under a limit on address space one context is fitted to the room it leaves.
    if (ThreadsThatFit(1) > 0) return 1;
    const int cores = FanOut::AvailableCores();
    const auto wanted =
        static_cast<std::size_t>(std::clamp(cores / kCoresPerDrawer, 1, kMostDrawers));
    return static_cast<int>(std::min(wanted, std::max<std::size_t>(frames, 1)));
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
    // Each of the encoder's threads holds some frames of its own (x264's frame threads).
    settings.Threads = ThreadsThatFit(std::uint64_t{kEncoderFramesPerThread} * settings.Width *
                                      settings.Height * 4);
    RenderOptions render = options.Render;
    render.Width = settings.Width;
    render.Height = settings.Height;

    const auto length = static_cast<std::size_t>(last - options.First + 1);
    const std::size_t total = length * static_cast<std::size_t>(options.Loops);
    const int drawers = DrawingThreads(total);
    VideoSettings opened = settings;
    opened.Workers = drawers; // each converts what it draws

    const EndingSignals::Watch ending;
    OutputFile file(path);
    const std::unique_ptr<VideoEncoder> encoder =
        OpenVideo(format, opened, file.TemporaryPath(), path);
    // Before the drawers, which then only read it.
    SetUpAnimation(animation, render);
    // An encoder that surveys the frames first (a GIF, for one palette) is given them twice
    // over: the first time to survey, the second to add.
    const std::size_t passes = encoder->SurveysFrames() ? 2 : 1;
    const std::size_t steps = total * passes;
    {
        std::size_t done = 0;
        FramePipeline pipeline(encoder->ConvertedBytes(),
                               kFramesAhead + static_cast<std::size_t>(drawers),
                               [&](const std::uint8_t* frame) {
                                   if (done < steps - total)
                                       encoder->Survey(frame);
                                   else
                                       encoder->Add(frame);
                                   if (progress) progress(++done, steps);
                               });
        // Drawer t draws the steps t, t + drawers, t + 2 drawers ...
        FanOut(drawers).Run(static_cast<std::size_t>(drawers), [&](std::size_t t, int) {
            try {
                FrameDrawer drawer(animation, render);
                std::vector<std::uint8_t> rgba(static_cast<std::size_t>(settings.Width) *
                                               settings.Height * 4);
                for (std::size_t n = t; n < steps; n += static_cast<std::size_t>(drawers)) {
                    ending.ThrowIfEnded();
                    const std::size_t frame = n % total % length;
                    drawer.DrawBottomUp(options.First + static_cast<int>(frame), rgba.data());
                    encoder->Convert(rgba.data(), pipeline.BufferFor(n), static_cast<int>(t));
                    pipeline.Submit(n);
                }
            } catch (...) {
                pipeline.Fail(std::current_exception());
                throw;
            }
        });
        pipeline.Finish(steps);
    }
    encoder->Finish();
    ending.ThrowIfEnded();
    file.Commit();
}
