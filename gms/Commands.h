#pragma once
// The command line of `gms`, one setup per command in a file of its own (InfoCommand.cpp,
// RenderCommand.cpp ...): each adds its subcommand and binds its options to a struct of
// its own, and `main` only parses and runs the one the user chose.

#include "ModelImport.h"

#include <CLI/CLI.hpp>

#include <functional>
#include <string>
#include <vector>

struct Command {
    CLI::App* App;
    std::function<int()> Run; // the command's exit code; throws on failure
};

Command SetupInfoCommand(CLI::App& app);
Command SetupCheckCommand(CLI::App& app);
Command SetupImportCommand(CLI::App& app);
Command SetupExportCommand(CLI::App& app);
Command SetupRenderCommand(CLI::App& app);
Command SetupThumbnailCommand(CLI::App& app);

// An option "WxH" parsed into `first` and `second` (1 to 16384 each) while the command line
// is parsed; anything else is a usage error that names `what`.
CLI::Option* AddPairOption(CLI::App& command, const std::string& name, int& first, int& second,
                           const std::string& what, const std::string& description);

// --animation, --up, --front and --fps, as the viewer takes them too (ImportArguments.h),
// but those named in `ownChoices`, which the command takes in a way of its own.
void AddImportChoices(CLI::App& command, ImportOptions& options,
                      const std::vector<std::string>& ownChoices = {});

// True for an output named with no extension where a file would stand: a usage error for
// the commands whose extension picks or tells the format. A device, a pipe or a descriptor
// (/dev/stdout, /dev/fd/3) is written straight, by the default format.
bool LacksExtension(const std::string& output);

// --time-limit and --memory-limit: what assimp may take over a model in the import child,
// for a model too large for the defaults; --read-anywhere: the files it names read from
// outside its folder too.
void AddLimitOptions(CLI::App& command, ImportLimits& limits);
