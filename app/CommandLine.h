#pragma once
// The program's command line: korveldwarf [--help] [--version] [--animation NAME|INDEX]
// [--up AXIS] [--front AXIS] [--fps N] [FILE], the import's options read by the code that
// reads `gms import`'s (ImportArguments.h). It is read before the application object
// exists, so no argument ever reaches Qt, and a usage error ends the program before any
// window appears.

#include "ModelImport.h"

#include <optional>
#include <string>

struct CommandLine {
    enum class Action { Run, Help, Version, UsageError };
    Action action = Action::Run;
    std::optional<std::string> file; // the figure to load once the scene has loaded
    ImportOptions import;            // how the file is imported, when it is a model
    std::string error;               // what is wrong, for a usage error
    bool plain = false;              // imported models in the viewer's colours, not their own
};

CommandLine ParseCommandLine(int argc, const char* const* argv);

// The texts the program prints: --help to standard output, a usage error with its
// short usage to standard error.
std::string HelpText();
std::string VersionText();
std::string UsageErrorText(const std::string& error);
