#include "Batch.h"
#include "BatchWorker.h"
#include "Commands.h"
#include "Info.h"
#include "ModelFormats.h"
#include "Thumbnail.h"

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

// File managers ask for 128 to 1024; a larger square is refused before any memory is taken.
constexpr int kMaxThumbnail = 4096;

struct ThumbnailCommandOptions {
    ThumbnailOptions Thumbnail;
    BatchInputs Batch; // INPUT OUTPUT as a file manager gives them, or inputs for --output
    BatchRole Role = BatchRole::Given;
};

// A file manager's "INPUT OUTPUT", or the inputs of --output.
void TakeInputs(ThumbnailCommandOptions& options, const CLI::App& command) {
    ThumbnailOptions& thumbnail = options.Thumbnail;
    const std::vector<std::string>& paths = options.Batch.Paths;
    if (command.count("--output") == 0) {
        if (paths.size() != 2 || options.Batch.Recursive)
            throw CLI::ValidationError("INPUT", "expected INPUT OUTPUT, or inputs and an output "
                                                "pattern such as -o 'thumbs/{stem}.png'");
        thumbnail.Input = paths[0];
        thumbnail.Output = paths[1];
        return;
    }
    options.Role = RoleOf(options.Batch, thumbnail.Output);
    if (options.Role == BatchRole::Item) thumbnail.Input = *options.Batch.Item;
    if (options.Role == BatchRole::Given) {
        if (paths.size() != 1)
            throw CLI::ValidationError("INPUT", "takes one file for --output FILE; for many, "
                                                "name the outputs by a pattern such as -o "
                                                "'thumbs/{stem}.png'");
        thumbnail.Input = paths[0];
    }
}

} // namespace

Command SetupThumbnailCommand(CLI::App& app) {
    auto options = std::make_shared<ThumbnailCommandOptions>();
    CLI::App* command = app.add_subcommand(
        "thumbnail", "A file manager's thumbnail: frame 0 of a GMS file, or the first pose of any "
                     "model import reads, framed in a square PNG");
    command
        ->add_option("-s,--size", options->Thumbnail.Size, "the square's side in pixels, 1 to 4096")
        ->required()
        ->check(CLI::Range(1, kMaxThumbnail));
    command
        ->add_option("INPUT", options->Batch.Paths,
                     "a GMS file or a model, then the PNG file to write; with --output, the "
                     "inputs alone, files and folders of them")
        ->required();
    command->add_option("-o,--output", options->Thumbnail.Output,
                        "the PNG file to write, or a pattern naming one for each input, such as "
                        "'thumbs/{stem}.png' ({name}, {stem}, {ext}, {dir}: the input's)");
    command->add_flag("--transparent", options->Thumbnail.Transparent,
                      "a transparent background instead of the viewer's pink");
    command->add_flag("--plain", options->Thumbnail.Plain,
                      "an imported model in the viewer's colours, not its own");
    AddBatchOptions(*command, options->Batch);
    command->parse_complete_callback([options, command] { TakeInputs(*options, *command); });
    return {
        command, [options]() -> int {
            if (options->Role == BatchRole::Batch)
                return RunOutputBatch(
                    options->Batch,
                    [](const std::string& path) { return KindOfFile(path) != FileKind::Unknown; },
                    // A worker that cannot end itself at the limit is stopped soon after.
                    options->Thumbnail.Output, kThumbnailSeconds + 1);
            MakeThumbnail(options->Thumbnail);
            if (InBatchWorker()) return 0; // its context kept for the next file
            // Done: the GL driver's teardown and the frame's release would take longer
            // than drawing a small model did (12 ms for an MD2, 37 ms for 100,000
            // triangles), and the kernel takes it all back at once.
            std::fflush(nullptr);
            _exit(0);
        }};
}
