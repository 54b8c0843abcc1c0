#include "Commands.h"
#include "Facing.h"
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
                  "--fps over its animation, a Quake III player (its folder, or lower.md3, "
                  "upper.md3 and head.md3) one character playing an animation.cfg range, "
                  "several files one frame each in natural order; placed on the floor in the "
                  "middle, of one size through its frames");
    command->add_option("MODEL", import.Models, "model files, or a Quake III player's folder")
        ->required();
    command->footer(AxesHelp());
    command->add_option("-o,--output", options->Output, "the GMS file to write")->required();
    AddImportChoices(*command, import);
    command
        ->add_option_function<std::string>(
            "--place", [&import](const std::string& place) { import.KeepPlace = place == "keep"; },
            "floor (the default): the animation's box centred in X and Y, its lowest point at "
            "Z = 0; keep: the file's own coordinates")
        ->check(CLI::IsMember({"floor", "keep"}));
    AddLimitOptions(*command, import.Limits);
    return {command, [options] { return RunImport(*options); }};
}
