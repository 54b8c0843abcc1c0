#include "CommandLine.h"

#include <string_view>
#include <utility>

namespace {

CommandLine UsageError(std::string error) {
    return {CommandLine::Action::UsageError, std::nullopt, std::move(error)};
}

} // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
    CommandLine line;
    bool optionsEnd = false;
    int files = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        const bool option = !optionsEnd && argument.size() > 1 && argument[0] == '-';
        if (option && argument == "--") {
            optionsEnd = true;
        } else if (option && (argument == "--help" || argument == "-h")) {
            // The first of --help and --version wins, whatever else is there.
            if (line.action == CommandLine::Action::Run) line.action = CommandLine::Action::Help;
        } else if (option && argument == "--version") {
            if (line.action == CommandLine::Action::Run) line.action = CommandLine::Action::Version;
        } else if (option && argument == "--plain") {
            line.plain = true;
        } else if (option) {
            return UsageError("unknown option '" + std::string(argument) + "'");
        } else if (++files > 1) {
            return UsageError("only one file can be given");
        } else {
            line.file = argument;
        }
    }
    return line;
}

std::string HelpText() {
    return "Usage: korveldwarf [OPTION]... [FILE]\n"
           "Play animated triangle meshes from GMS files with OpenGL: a dancing figure,\n"
           "three trees and a prop, driven by keys, a mouse drag and a menu.\n"
           "\n"
           "With FILE, the file becomes the dancing figure once the start-up scene has\n"
           "loaded, as if it had been chosen with the menu's \"Загрузить\" (Load): a GMS\n"
           "file, or a model of any format that 'gms import' reads (glTF, FBX, COLLADA,\n"
           "OBJ, Blender, 3DS, MD2, ...), imported in memory with its animation at 60\n"
           "frames a second, in its own colours (materials, vertex colours, textures). A\n"
           "file that cannot be read, or holds no mesh, is reported in an error box and\n"
           "the program runs on.\n"
           "The start-up scene comes from ../share/korveldwarf/scene beside the program's\n"
           "own folder; the dance keys and dance commands read their files from the\n"
           "current folder, so start the program in that scene folder to use them.\n"
           "\n"
           "Options:\n"
           "  -h, --help     display this help and exit\n"
           "      --version  output version information and exit\n"
           "      --plain    draw imported models in the viewer's own colours\n"
           "      --         end of options: the next argument is the file, even if it\n"
           "                 begins with '-'\n"
           "\n"
           "Exit status: 0 when the window is closed or with --help and --version,\n"
           "2 for a usage error.\n";
}

std::string VersionText() {
    return "korveldwarf " KORVELDWARF_VERSION "\n";
}

std::string UsageErrorText(const std::string& error) {
    return "korveldwarf: " + error +
           "\n"
           "Usage: korveldwarf [OPTION]... [FILE]\n"
           "Try 'korveldwarf --help' for more information.\n";
}
