#include "Batch.h"
#include "Commands.h"
#include "GmsWriter.h"
#include "InputFile.h"
#include "ModelFormats.h"
#include "ModelImport.h"
#include "Progress.h"

#include <memory>
#include <vector>

namespace {

struct ImportCommandOptions {
    ImportOptions Import;
    std::string Output;
    BatchInputs Batch;
    BatchRole Role = BatchRole::Given;
};

// Several models as given are one animation, a frame each; with an output pattern each is
// imported alone.
void TakeInputs(ImportCommandOptions& options) {
    options.Role = RoleOf(options.Batch, options.Output);
    if (options.Role == BatchRole::Given) options.Import.Models = options.Batch.Paths;
    if (options.Role == BatchRole::Item) options.Import.Models = {*options.Batch.Item};
}

int RunImport(const ImportCommandOptions& options) {
    if (options.Role == BatchRole::Batch)
        return RunOutputBatch(
            options.Batch,
            [](const std::string& path) { return KindOfFile(path) == FileKind::Model; },
            options.Output);
    for (const std::string& model : options.Import.Models)
        RequireInputFile(model, true); // a folder may be a Quake III player's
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
    command
        ->add_option("MODEL", options->Batch.Paths,
                     "model files, or a Quake III player's folder; with an output pattern, "
                     "models and folders of them, each imported alone")
        ->required();
    command->footer("Axes: how import stands a model of each format is in gms --help.");
    command
        ->add_option("-o,--output", options->Output,
                     "the GMS file to write, or a pattern naming one for each model, such as "
                     "'gms/{stem}.gms' ({name}, {stem}, {ext}, {dir}: the model's)")
        ->required()
        ->check(CLI::Validator(
            [](std::string& path) {
                return LacksExtension(path)
                           ? path + " has no extension; a GMS file's name ends in .gms"
                           : std::string();
            },
            "FILE"));
    AddBatchOptions(*command, options->Batch);
    command->parse_complete_callback([options] { TakeInputs(*options); });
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
