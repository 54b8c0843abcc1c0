/*
 * Binds the export command's options to a shared struct and returns a closure that writes the
 * frames and prints the path of each file written. Parsing fills the struct between setup and run.
 */
#include "Commands.h"
#include "ModelExport.h"

#include <cstdio>
#include <memory>

Command SetupExportCommand(CLI::App& app) {
    auto options = std::make_shared<ExportOptions>();
    CLI::App* command = app.add_subcommand(
        "export", "Write GMS frames through assimp's exporters; OUT's extension picks the format");
    command->add_option("FILE", options->Input, "a GMS file")->required();
    // A non-empty string from the validator is CLI11's error message, so a bad output name ends
    // the parse before any model is read.
    command->add_option("-o,--output", options->Output, "the file to write")
        ->required()
        ->check(CLI::Validator([](std::string& path) { return ExportNameProblem(path); }, "FILE"));
    CLI::Option* frame =
        command->add_option("--frame", options->Frame, "the frame to write (default 0)")
            ->check(CLI::NonNegativeNumber);
    command->add_flag("--all", options->All, "every frame, as OUT_0000.EXT, OUT_0001.EXT, ...")
        ->excludes(frame);
    command->footer("Formats: " + ExportExtensions() +
                    "\n\nAxes: export turns back what import turned (gms --help).");
    // This copy of the shared pointer keeps the struct alive after setup returns; the options
    // above hold references into it.
    return {command, [options] {
                for (const std::string& path : ExportFrames(*options))
                    std::printf("%s\n", path.c_str());
                return 0;
            }};
}
