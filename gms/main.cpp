// gms: the command-line companion of korveldwarf. It only parses the command line and runs
// the command chosen; each command's options are set up in its own *Command.cpp, its work
// in the file named for it.

#include "Batch.h"
#include "Commands.h"

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv) {
    RecordCommandLine(argc, argv);
    CLI::App app("Inspect, check, import, export and render GMS animations, the meshes "
                 "korveldwarf plays.",
                 "gms");
    app.set_version_flag("--version", std::string("gms ") + KORVELDWARF_VERSION);
    app.require_subcommand(1);
    app.footer(kAxes);
    const Command commands[] = {
        SetupInfoCommand(app),   SetupCheckCommand(app),  SetupImportCommand(app),
        SetupExportCommand(app), SetupRenderCommand(app), SetupThumbnailCommand(app),
    };

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : 2;
    }

    try {
        for (const Command& command : commands)
            if (*command.App) return command.Run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gms: %s\n", e.what());
        return 1;
    }
    return 0;
}
