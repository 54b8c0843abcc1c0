#include "Commands.h"
#include "Thumbnail.h"

#include <memory>

namespace {

// File managers ask for 128 to 1024; a larger square is refused before any memory is taken.
constexpr int kMaxThumbnail = 4096;

} // namespace

Command SetupThumbnailCommand(CLI::App& app) {
    auto options = std::make_shared<ThumbnailOptions>();
    CLI::App* command = app.add_subcommand(
        "thumbnail", "A file manager's thumbnail: frame 0 of a GMS file, or the first pose of any "
                     "model import reads, framed in a square PNG");
    command->add_option("-s,--size", options->Size, "the square's side in pixels")
        ->required()
        ->check(CLI::Range(1, kMaxThumbnail));
    command->add_option("INPUT", options->Input, "a GMS file or a model")->required();
    command->add_option("OUTPUT", options->Output, "the PNG file to write")->required();
    command->add_flag("--transparent", options->Transparent,
                      "a transparent background instead of the viewer's pink");
    command->add_flag("--plain", options->Plain,
                      "an imported model in the viewer's colours, not its own");
    return {command, [options]() -> int { MakeThumbnail(*options); }};
}
