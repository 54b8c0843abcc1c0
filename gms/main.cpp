// gms: the command-line companion of korveldwarf. It only parses the command line and runs
// the command chosen (in a batch's worker, once for each file it is given: BatchWorker.h);
// each command's options are set up in its own *Command.cpp, its work in the file named
// for it.

#include "AddressSpace.h"
#include "Batch.h"
#include "BatchWorker.h"
#include "Commands.h"
#include "EndingSignals.h"
#include "Facing.h"
#include "HelpFormatter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace {

// The first word that is no option names the command, before CLI11 takes --help after an
// unknown one for a question about the program; empty when it is a command or there is none.
template <std::size_t N>
std::string UnknownCommand(int argc, char** argv, const Command (&commands)[N]) {
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word.empty() || word[0] == '-') continue;
        for (const Command& command : commands)
            if (command.App->get_name() == word) return "";
        return word;
    }
    return "";
}

template <std::size_t N> std::string CommandNames(const Command (&commands)[N]) {
    std::string names;
    for (const Command& command : commands)
        names += (names.empty() ? " " : ", ") + command.App->get_name();
    return names;
}

// The command `words` (argv) ask for, parsed and run; its exit status.
int RunCommandLine(const std::vector<std::string>& words) {
    std::vector<char*> pointers;
    for (const std::string& word : words)
        pointers.push_back(const_cast<char*>(word.c_str()));
    pointers.push_back(nullptr);
    const int argc = static_cast<int>(words.size());
    char** argv = pointers.data();

    CLI::App app("Inspect, check, import, export and render GMS animations, the meshes "
                 "korveldwarf plays.",
                 "gms");
    app.set_version_flag("--version", std::string("gms ") + KORVELDWARF_VERSION);
    app.require_subcommand(1);
    app.formatter(std::make_shared<HelpFormatter>()); // the commands take it over
    const Command commands[] = {
        SetupInfoCommand(app),   SetupCheckCommand(app),  SetupImportCommand(app),
        SetupExportCommand(app), SetupRenderCommand(app), SetupThumbnailCommand(app),
    };
    // Set after the commands, which would each repeat it: the axes are told once.
    app.footer(AxesHelp());

    // Every usage error in the words of every other message, prefixed.
    app.failure_message([](const CLI::App*, const CLI::Error& e) {
        return "gms: " + std::string(e.what()) + "\nTry 'gms --help' for more information.\n";
    });
    if (const std::string unknown = UnknownCommand(argc, argv, commands); !unknown.empty()) {
        std::fprintf(
            stderr,
            "gms: no command '%s'; the commands are%s\nTry 'gms --help' for more information.\n",
            unknown.c_str(), CommandNames(commands).c_str());
        return 2;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : 2;
    }

    // A command that failed after a signal, or finished as the limit on file size cut one of
    // its writes short, exits as the signal would have ended it.
    EndingSignals::Catch();
    int status = 0;
    try {
        for (const Command& command : commands)
            if (*command.App) status = command.Run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gms: %s\n", e.what());
        return EndingSignals::ExitStatus(1);
    }
    if (const int signal = EndingSignals::Noted(); signal && status == 0) {
        std::fprintf(stderr, "gms: %s\n", EEnded(signal).what());
        return 128 + signal;
    }
    return status;
}

// What the command printed, written out: output that could not be written (a full disk, a
// file past its size limit) is a failure, not an exit 0 with the output lost.
int WithOutputWritten(int status) {
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return status;
    const int error = errno;
    std::fprintf(stderr, "gms: cannot write the output: %s\n",
                 error ? std::strerror(error) : "write error");
    return status == 0 ? 1 : status;
}

} // namespace

int main(int argc, char** argv) {
    ShareMallocArenaUnderLimit();
    if (argc > 1 && std::string(argv[1]) == kBatchWorkerWord)
        ServeBatchFiles(argc, argv, RunCommandLine);
    RecordCommandLine(argc, argv);
    return WithOutputWritten(RunCommandLine(std::vector<std::string>(argv, argv + argc)));
}
