/*
 * Registers the info subcommand and binds its parsed options to RunInfo. Parsing fills one shared
 * options object, and the returned callback reads it when it is run.
 */
#include "Commands.h"
#include "Info.h"

#include <memory>
#include <vector>

namespace {

struct InfoOptions {
    std::vector<std::string> Files;
    bool Json = false;
    ImportLimits Limits;
};

} // namespace

Command SetupInfoCommand(CLI::App& app) {
    // Shared because the parser keeps references to these fields after this function returns; the
    // callback's copy keeps them alive.
    auto options = std::make_shared<InfoOptions>();
    CLI::App* command = app.add_subcommand(
        "info", "What files hold: GMS files as the viewer reads them (frames, counts, Extent, "
                "box, dropped faces, size, load time), other models as import reads them "
                "(meshes, counts, keyframes, animations), a Quake III player's folder its "
                "animation.cfg ranges");
    command->add_option("FILE", options->Files, "GMS files, models or players' folders")
        ->required();
    command->add_flag("--json", options->Json, "one JSON array, an object per file");
    AddLimitOptions(*command, options->Limits);
    return {command, [options] { return RunInfo(options->Files, options->Json, options->Limits); }};
}
