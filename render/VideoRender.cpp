#include "VideoRender.h"

#include "AddressSpace.h"
#include "EndingSignals.h"
#include "FramePipeline.h"
#include "OutputFile.h"
#include "VideoEncoder.h"

#include <stdexcept>

namespace {

// Frames drawn ahead of the encoder: enough to keep both sides busy, few enough that memory
// stays a handful of pictures.
constexpr std::size_t kFramesAhead = 4;
// What an encoder's thread holds, in frames, for the threads a limit on address space fits.
constexpr unsigned kEncoderFramesPerThread = 8;

} // namespace

void RenderVideo(TGLMultyMesh& animation, const VideoRenderOptions& options,
                 const VideoFormat& format, const std::string& path, FrameProgress progress,
                 VideoNote note) {
    const int count = animation.FrameCount();
    const int last = options.Last < 0 ? count - 1 : options.Last;
    if (count == 0) throw std::runtime_error("the file holds no frame");
    if (options.First > last || last >= count)
        throw std::runtime_error("no frames " + std::to_string(options.First) + " to " +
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

    const EndingSignals::Watch ending;
    OutputFile file(path);
    const std::unique_ptr<VideoEncoder> encoder =
        OpenVideo(format, settings, file.TemporaryPath(), path);
    FrameDrawer drawer(animation, render);
    {
        FramePipeline pipeline(static_cast<std::size_t>(settings.Width) * settings.Height * 4,
                               kFramesAhead,
                               [&encoder](const std::uint8_t* frame) { encoder->Add(frame); });
        const std::size_t total =
            static_cast<std::size_t>(last - options.First + 1) * options.Loops;
        std::size_t done = 0;
        for (int loop = 0; loop < options.Loops; ++loop)
            for (int frame = options.First; frame <= last; ++frame) {
                ending.ThrowIfEnded();
                drawer.DrawBottomUp(frame, pipeline.NextBuffer());
                pipeline.Submit();
                if (progress) progress(++done, total);
            }
        pipeline.Finish();
    }
    encoder->Finish();
    ending.ThrowIfEnded();
    file.Commit();
}
