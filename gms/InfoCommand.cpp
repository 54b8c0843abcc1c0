/*
 * Adds the info subcommand to the command line and, when it runs, turns the paths given into a
 * list of files for RunInfo. The parser fills one InfoOptions, and the closure handed back reads
 * it later.
 */
#include "Batch.h"
#include "Commands.h"
#include "Info.h"
#include "ModelFormats.h"
#include "ModelImport.h"
#include "PlayerFiles.h"

#include <memory>
#include <vector>

namespace {

struct InfoOptions {
    BatchInputs Batch;
    bool Json = false;
    ImportLimits Limits;
};

// A folder of a player's three parts is one input; any other folder holds inputs.
bool IsPlayerFolder(const std::string& path) {
    PlayerFiles player;
    try {
        // Only the yes or no is kept. A folder FindPlayer throws on counts as no player's, so it
        // is taken as a folder of inputs and the run goes on.
        return FindPlayer({path}, player);
    } catch (const EImportError&) {
        return false;
    }
}

int RunInfoCommand(const InfoOptions& options) {
    const std::vector<std::string> files = FilesOf(
        options.Batch,
        [](const std::string& path) { return KindOfFile(path) != FileKind::Unknown; },
        IsPlayerFolder);
    return RunInfo(files, options.Json, options.Limits,
                   AsksForBatch(options.Batch, IsPlayerFolder));
}

} // namespace

Command SetupInfoCommand(CLI::App& app) {
    // Held by shared pointer because the parser writes into its fields after this function has
    // returned; the closure below keeps it alive.
    auto options = std::make_shared<InfoOptions>();
    CLI::App* command = app.add_subcommand(
        "info", "What files hold: GMS files as the viewer reads them (frames, counts, Extent, "
                "box, dropped faces, size, load time), other models as import reads them "
                "(meshes, counts, keyframes, animations), a Quake III player's folder its "
                "animation.cfg ranges");
    command
        ->add_option("FILE", options->Batch.Paths,
                     "GMS files, models, players' folders, and folders of them")
        ->required();
    command->add_flag("--json", options->Json, "one JSON array, an object per file");
    AddLimitOptions(*command, options->Limits);
    AddBatchOptions(*command, options->Batch);
    return {command, [options] { return RunInfoCommand(*options); }};
}
