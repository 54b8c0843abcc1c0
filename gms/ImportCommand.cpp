#include "Commands.h"
#include "GmsWriter.h"
#include "ModelImport.h"
#include "Progress.h"

#include <memory>
#include <vector>

namespace {

struct ImportCommandOptions {
    ImportOptions Import;
    std::string Output;
};

int RunImport(const ImportCommandOptions& options) {
    const std::vector<MeshFrame> frames = ImportModels(options.Import, ShowProgress);
    std::vector<GmsFrame> views;
    for (const MeshFrame& f : frames)
        views.push_back(ViewOf(f));
    WriteGmsFile(options.Output, views);
    return 0;
}

} // namespace

Command SetupImportCommand(CLI::App& app) {
    auto options = std::make_shared<ImportCommandOptions>();
    ImportOptions& import = options->Import;
    CLI::App* command = app.add_subcommand(
        "import", "Make a GMS animation from models of any format assimp reads: a keyframe "
                  "model (MD2, MD3, MDL) one frame per keyframe, a skinned or morphing one at "
                  "--fps over its animation, several files one frame each in natural order");
    command->add_option("MODEL", import.Models, "model files")->required();
    command->footer(kAxes);
    command->add_option("-o,--output", options->Output, "the GMS file to write")->required();
    command->add_option("--fps", import.Fps, "frames per second of animation (default 60)")
        ->check(CLI::Range(0.001, 100000.0));
    command->add_option("--animation", import.Animation,
                        "the animation to take, by name or index (default the first)");
    AddLimitOptions(*command, import.Limits);
    return {command, [options] { return RunImport(*options); }};
}
