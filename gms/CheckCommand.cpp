#include "Batch.h"
#include "Check.h"
#include "Commands.h"
#include "ModelFormats.h"

#include <memory>
#include <vector>

namespace {

struct CheckOptions {
    BatchInputs Batch;
    bool Strict = false;
};

// Several files are checked on every core, each alone in a worker; its findings come out
// in the files' order, as one process would print them.
int RunCheckCommand(const CheckOptions& options) {
    if (options.Batch.Item) return RunCheck({*options.Batch.Item}, options.Strict);
    const bool folders = AsksForBatch(options.Batch);
    const std::vector<std::string> files = FilesOf(
        options.Batch, [](const std::string& path) { return KindOfFile(path) == FileKind::Gms; });
    if (files.size() == 1 && !folders) return RunCheck(files, options.Strict);
    return RunBatch(files, "", false, folders);
}

} // namespace

Command SetupCheckCommand(CLI::App& app) {
    auto options = std::make_shared<CheckOptions>();
    CLI::App* command = app.add_subcommand(
        "check", "The reader's verdict on GMS files, with the place of each error and warning "
                 "as FILE:LINE:COLUMN; exit 0 when clean, 1 on an error");
    command->add_option("FILE", options->Batch.Paths, "GMS files, and folders of them")->required();
    command->add_flag("--strict", options->Strict, "exit 1 on a warning too");
    AddBatchOptions(*command, options->Batch);
    return {command, [options] { return RunCheckCommand(*options); }};
}
