/*
 * Adds the render subcommand and carries it out. The parser fills one RenderCommandOptions,
 * CheckOutput then settles the role, the input and the format from it, and only after that may
 * RunRender be called. DrawInput takes one of four ways: a batch, a single picture, a contact
 * sheet or a video. A single picture reads its frame while GL starts; a sheet and a video load the
 * animation first and draw afterwards.
 */
#include "AddressSpace.h"
#include "AnimationInput.h"
#include "Batch.h"
#include "Commands.h"
#include "EndingSignals.h"
#include "FileNames.h"
#include "Info.h"
#include "ModelFormats.h"
#include "PngFile.h"
#include "Progress.h"
#include "Render.h"
#include "VideoRender.h"

#include <cstdio>
#include <exception>
#include <future>
#include <memory>
#include <regex>
#include <unistd.h>

namespace {

// Role, Input and Format are set by CheckOutput once parsing is over, the rest by the parser. In
// the Batch role Input stays empty and the paths are taken from Batch.
struct RenderCommandOptions {
    BatchInputs Batch;
    BatchRole Role = BatchRole::Given;
    std::string Input, Output;
    VideoRenderOptions Video;            // its Render holds the options pictures share
    const VideoFormat* Format = nullptr; // null for a PNG picture
    ImportOptions Import;                // a model's: its choices and limits, as import takes them
};

void PrintNote(const std::string& note) {
    std::fprintf(stderr, "gms: %s\n", note.c_str());
}

bool IsSheet(const RenderOptions& render) {
    return render.Columns > 0 && render.Rows > 0;
}

// The frame asked for, read (a model's in the import child) while the GL context starts
// and compiles its shaders; a failure to read is told before one of GL.
Picture DrawOneFrame(TGLMultyMesh& animation, const std::string& input, RenderOptions render,
                     const ImportOptions& import) {
    // Before the reading starts: it may set the environment, which starting the child reads.
    FitRendererToAddressSpace();
    // The reading goes to the other thread because a GL context belongs to the thread it is
    // current on, and the drawing is done here. The lambda holds references to this function's
    // arguments, which is sound because the future's destructor waits for the thread, even when an
    // exception leaves early.
    std::future<int> loaded = std::async(std::launch::async, [&] {
        return LoadFrameOf(animation, input, render.Frame, render.Smooth, import);
    });
    std::unique_ptr<OffscreenContext> context;
    std::exception_ptr noContext;
    try {
        context = PrepareContext(render, KindOfFile(input) != FileKind::Gms);
    } catch (...) {
        // Kept instead of thrown, so that get() below can throw the reader's error first.
        noContext = std::current_exception();
    }
    // The number LoadFrameOf returns replaces the one asked for, and must do so before
    // RenderAnimation looks the frame up. Until get() returns, the animation belongs to the other
    // thread.
    render.Frame = loaded.get();
    if (noContext) std::rethrow_exception(noContext);
    return RenderAnimation(animation, render, std::move(context));
}

int DrawInput(const RenderCommandOptions& options) {
    if (options.Role == BatchRole::Batch)
        return RunOutputBatch(
            options.Batch,
            [](const std::string& path) { return KindOfFile(path) != FileKind::Unknown; },
            options.Output);
    TGLMultyMesh animation;
    // A copy, since the options are const. Colours and Plain are set as opposites from the one
    // --plain flag.
    ImportOptions import = options.Import;
    import.Colours = !options.Video.Render.Plain;
    import.Plain = options.Video.Render.Plain;
    if (!options.Format && !IsSheet(options.Video.Render)) {
        // The picture is complete before WritePng opens the output, so a failed read or draw
        // leaves a file already there as it was.
        WritePng(options.Output,
                 DrawOneFrame(animation, options.Input, options.Video.Render, import));
        return 0;
    }
    // A model is baked at the rate the video plays, which a format may hold lower than asked
    // (GIF): so the video lasts as long as the animation.
    import.Fps = options.Video.Video.Fps;
    // With the default 60 frames per second and a GIF, which holds at most 50, the model is baked
    // at the fitted rate and not at 60. The notes on the fitting are not printed from here.
    if (options.Format) {
        std::vector<std::string> unused;
        import.Fps = FitToFormat(*options.Format, options.Video.Video, unused).Fps;
    }
    LoadAnimation(animation, options.Input, import, ShowProgress);
    // No format at this point means a sheet: single pictures have returned above.
    if (!options.Format) {
        WritePng(options.Output, RenderAnimation(animation, options.Video.Render));
        return 0;
    }
    try {
        RenderVideo(animation, options.Video, *options.Format, options.Output, ShowProgress,
                    PrintNote);
    } catch (const EEnded& e) {
        // On a terminal the progress bar's line is left first.
        std::fprintf(stderr, "%sgms: %s; %s is not written\n",
                     isatty(STDERR_FILENO) == 1 ? "\n" : "", e.what(), options.Output.c_str());
        // The shell's convention for a process ended by a signal: SIGINT, which is 2, gives 130.
        return 128 + e.Signal();
    }
    return 0;
}

// The render library tells of frames the file does not hold; the file is ours to name.
int RunRender(const RenderCommandOptions& options) {
    try {
        return DrawInput(options);
    } catch (const ENoSuchFrames& e) {
        throw std::runtime_error(options.Input + ": " + e.what());
    }
}

// "A:B", "A:" or ":B" into the first and last frames, both included.
bool ParseRange(const std::string& text, int& first, int& last) {
    // Nine digits at most keep std::stoi within int: 999999999 fits, where ten digits might not.
    static const std::regex range("([0-9]{0,9}):([0-9]{0,9})");
    std::smatch m;
    if (!std::regex_match(text, m, range)) return false;
    // "10:20" gives 10 and 20, "5:" gives 5 and -1, ":7" gives 0 and 7, and ":" alone gives 0 and
    // -1, where -1 means no last frame was named. "20:10" is refused, though both numbers have
    // been written by then.
    first = m[1].length() ? std::stoi(m[1]) : 0;
    last = m[2].length() ? std::stoi(m[2]) : -1;
    return last < 0 || first <= last;
}

// What the output's extension asks for, and the options that go with it. Throws
// CLI::ValidationError, a usage error.
void CheckOutput(RenderCommandOptions& options, const CLI::App& command) {
    // The role comes first, as it decides where Input is read from. Item relies on Batch.Item
    // being set; Given takes exactly one path; Batch may have many and sets no Input.
    options.Role = RoleOf(options.Batch, options.Output);
    if (options.Role == BatchRole::Item) options.Input = *options.Batch.Item;
    if (options.Role == BatchRole::Given) {
        if (options.Batch.Paths.size() != 1)
            throw CLI::ValidationError("FILE", "takes one file; for many, name the outputs by a "
                                               "pattern such as -o 'out/{stem}.png'");
        options.Input = options.Batch.Paths.front();
    }
    const std::string extension = ExtensionOf(options.Output);
    options.Format = VideoFormatFor(options.Output);
    // No video format does not yet prove a PNG: an unknown extension also lands here, until the
    // check below refuses it.
    const bool png = !options.Format;
    if (LacksExtension(options.Output))
        throw CLI::ValidationError("--output", options.Output +
                                                   " has no extension, which picks the format: "
                                                   ".png, " +
                                                   KnownVideoExtensions());
    // An empty extension that LacksExtension let through is taken as PNG.
    if (png && !extension.empty() && extension != ".png")
        throw CLI::ValidationError("--output", "no format for \"" + extension +
                                                   "\"; the known ones are .png, " +
                                                   KnownVideoExtensions());
    // Asks whether the option was typed, not what it holds, so "--frame 0" is noticed although 0
    // is also the default.
    const auto given = [&command](const char* name) { return command.count(name) > 0; };
    if (png) {
        // Options that would have no effect on a picture are refused instead of silently ignored.
        for (const char* name : {"--fps", "--frames", "--loops", "--crf"})
            if (given(name))
                throw CLI::ValidationError(name, "makes videos (" + KnownVideoExtensions() +
                                                     "); the output is a PNG picture");
        return;
    }
    const VideoFormat& format = *options.Format;
    for (const char* name : {"--frame", "--sheet"})
        if (given(name))
            throw CLI::ValidationError(name, std::string("makes PNG pictures; a video takes "
                                                         "--frames A:B"));
    if (options.Video.Render.Transparent && !format.Alpha)
        throw CLI::ValidationError("--transparent", std::string(format.Name) +
                                                        " carries no transparency; WebM, GIF "
                                                        "and APNG do");
    const int quality = options.Video.Video.Quality;
    // A DefaultQuality below 0 marks a format without a quality setting.
    if (given("--crf") && format.DefaultQuality < 0)
        throw CLI::ValidationError("--crf", std::string(format.Name) + " has no quality setting");
    // The parser has already refused typed values below 0; the upper end depends on the format, so
    // it waits until here. A --crf of 60 is too high for H.264, which ends at 51, but passes for
    // VP9, which ends at 63.
    if (quality > format.WorstQuality)
        throw CLI::ValidationError("--crf", std::string("for ") + format.Codec +
                                                " is 0 (best) to " +
                                                std::to_string(format.WorstQuality));
}

} // namespace

Command SetupRenderCommand(CLI::App& app) {
    // The references below, and the parser's bindings, point into this object. Both closures at
    // the end hold a share of it, so it outlives this function.
    auto options = std::make_shared<RenderCommandOptions>();
    VideoRenderOptions& video = options->Video;
    RenderOptions& render = video.Render;
    const std::string videos = KnownVideoExtensions();
    CLI::App* command = app.add_subcommand(
        "render",
        "Draw a GMS file or a model offscreen as the viewer draws it, into a PNG picture or "
        "a video of every frame (MP4 and Matroska: H.264; WebM: VP9; GIF; APNG)");
    command
        ->add_option("FILE", options->Batch.Paths,
                     "a GMS file, or a model of any format `gms import` reads, drawn as import "
                     "makes it with the same --animation, --up and --front (a video's at its "
                     "--fps); with an output pattern, any number of them and folders of them")
        ->required();
    command
        ->add_option("-o,--output", options->Output,
                     "the file to write, its format from its extension: .png, " + videos +
                         "; or a pattern naming one for each file, such as 'out/{stem}.png' "
                         "({name}, {stem}, {ext}, {dir}: the file's)")
        ->required();
    AddBatchOptions(*command, options->Batch);
    // Kept in a variable so that --sheet can exclude it: one asks for a single frame, the other
    // for many.
    CLI::Option* frame =
        command
            ->add_option("--frame", render.Frame,
                         "PNG: the frame to draw (default 0); of a model, read and framed alone")
            ->check(CLI::NonNegativeNumber);
    AddPairOption(*command, "--size", render.Width, render.Height, "WxH",
                  "picture size WxH (default 800x600); H.264 rounds it up to even");
    command->add_flag("--smooth", render.Smooth, "smooth shading instead of facets");
    command->add_flag("--plain", render.Plain,
                      "an imported model in the viewer's colours, not its own");
    AddPairOption(*command, "--sheet", render.Columns, render.Rows, "COLSxROWS",
                  "PNG: a contact sheet of COLSxROWS evenly spaced frames, each with its number")
        ->excludes(frame);
    command->add_flag("--transparent", render.Transparent,
                      "a transparent background instead of the viewer's pink (PNG, WebM, GIF, "
                      "APNG)");
    command
        ->add_option(
            "--fps", video.Video.Fps,
            "video: frames per second (default 60; GIF at most 50); a model's animation is "
            "taken at this rate, so the video lasts as long as it does")
        ->check(CLI::Range(0.1, 1000.0));
    command
        ->add_option_function<std::string>(
            "--frames",
            [&video](const std::string& text) {
                // Throwing from the callback makes a bad range a usage error, told before any file
                // is read.
                if (!ParseRange(text, video.First, video.Last))
                    throw CLI::ValidationError("--frames", "expected A:B, the first and last "
                                                           "frames (from 0), such as 0:95");
            },
            "video: the frames A to B, both included, numbered from 0 (default all)")
        ->type_name("A:B");
    command
        ->add_option("--loops", video.Loops, "video: the frames this many times over (default 1)")
        ->check(CLI::Range(1, 100000));
    command
        ->add_option("--crf", video.Video.Quality,
                     "video: constant quality, lower is better: H.264 0 to 51 (default 23), VP9 "
                     "0 to 63 (default 31)")
        ->check(CLI::NonNegativeNumber);
    // The video's --fps above is the rate a model is taken at too, so import's is left out.
    AddImportChoices(*command, options->Import, {"--fps"});
    AddLimitOptions(*command, options->Import.Limits);
    // Runs when this subcommand's arguments are all parsed, so the checks see the options
    // together, whatever order they were typed in, and their errors still count as usage errors.
    command->parse_complete_callback([options, command] { CheckOutput(*options, *command); });
    return {command, [options] { return RunRender(*options); }};
}
