/*
 * Binds the check subcommand's arguments to an options struct and returns a Run that passes them
 * to RunCheck, whose result becomes the exit code.
 */
#include "Check.h"
#include "Commands.h"

#include <memory>
#include <vector>

namespace {

struct CheckOptions {
    std::vector<std::string> Files;
    bool Strict = false;
};

} // namespace

Command SetupCheckCommand(CLI::App& app) {
    // Shared because CLI11 writes into these fields during parsing, after this function has
    // returned.
    auto options = std::make_shared<CheckOptions>();
    CLI::App* command = app.add_subcommand(
        "check", "The reader's verdict on GMS files, with the place of each error and warning "
                 "as FILE:LINE:COLUMN; exit 0 when clean, 1 on an error");
    command->add_option("FILE", options->Files, "GMS files")->required();
    command->add_flag("--strict", options->Strict, "exit 1 on a warning too");
    return {command, [options] { return RunCheck(options->Files, options->Strict); }};
}
