/*
 * Turns the program's arguments into one CommandLine value and builds the texts for help, version
 * and usage errors. ParseCommandLine walks the arguments once, left to right, trying the fixed
 * options first and then the table from ImportChoices(), which also supplies the import part of
 * the help text. A bad argument ends the walk and comes back as a result whose action is
 * UsageError. Nothing is printed here: the caller looks at the action and picks the text to show.
 */
#include "CommandLine.h"

#include "ImportArguments.h"

#include <stdexcept>
#include <string_view>
#include <utility>

namespace {

// Starts from a fresh CommandLine, so whatever was read before the error is dropped, even an
// earlier --help.
CommandLine UsageError(std::string error) {
    CommandLine line;
    line.action = CommandLine::Action::UsageError;
    line.error = std::move(error);
    return line;
}

// The import choice `argument` names ("--up" or "--up=+z"), or null.
const ImportChoice* ChoiceNamed(std::string_view argument) {
    // Without '=' find gives npos and substr keeps the whole argument. The match is exact, so a
    // shortened name finds nothing.
    const std::string_view name = argument.substr(0, argument.find('='));
    for (const ImportChoice& choice : ImportChoices())
        if (name == choice.Name) return &choice;
    return nullptr;
}

// "  --up AXIS      the model's up axis ..." for each import choice, wrapped at 79.
std::string ChoicesHelp() {
    std::string text;
    for (const ImportChoice& choice : ImportChoices()) {
        std::string line = "      " + std::string(choice.Name) +
                           (choice.Value ? std::string(" ") + choice.Value : "");
        // Pads to column 31, where the fixed options' descriptions in HelpText start too: "
        // --up AXIS" is 15 characters and gets 16 spaces. A longer left part still gets one space.
        line += std::string(line.size() < 31 ? 31 - line.size() : 1, ' ');
        std::string word, words = choice.Help;
        // Runs one step past the end, so that the end of the text flushes the last word as a space
        // would.
        for (std::size_t at = 0; at <= words.size(); ++at) {
            if (at < words.size() && words[at] != ' ') {
                word += words[at];
                continue;
            }
            // The 1 is for the space before the word: a line of 70 takes a word of 8 (79) but
            // wraps for one of 9 (80).
            if (line.size() + word.size() + 1 > 79) {
                text += line + "\n";
                line = std::string(31, ' ');
            }
            line += (line.back() == ' ' ? "" : " ") + word;
            word.clear();
        }
        text += line + "\n";
    }
    return text;
}

} // namespace

// Reading goes on after --help or --version, so a later mistake still gives a usage error.
CommandLine ParseCommandLine(int argc, const char* const* argv) {
    CommandLine line;
    bool optionsEnd = false;
    int files = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // A lone "-" is too short to be an option and counts as a file, as does everything after
        // "--".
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
        } else if (const ImportChoice* choice = option ? ChoiceNamed(argument) : nullptr) {
            const std::size_t equals = argument.find('=');
            std::string value;
            if (!choice->Value) {
                if (equals != std::string_view::npos)
                    return UsageError("option '" + std::string(choice->Name) + "' takes no value");
            } else if (equals != std::string_view::npos)
                value = argument.substr(equals + 1);
            else if (i + 1 < argc)
                value = argv[++i];
            else
                return UsageError("option '" + std::string(choice->Name) + "' needs a value");
            try {
                // A choice that takes no value passes an empty string. A rejected value arrives as
                // std::invalid_argument and becomes a usage error; other exceptions leave the
                // function.
                SetImportChoice(line.import, choice->Name, value);
            } catch (const std::invalid_argument& e) {
                return UsageError(std::string(choice->Name) + ": " + e.what());
            }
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
           "OBJ, Blender, 3DS, MD2, MD5, ...) or a Quake III player's folder, imported in\n"
           "memory as 'gms import' imports it, with the options below, in its own colours\n"
           "(materials, vertex colours, textures). A file that cannot be read, or holds no\n"
           "mesh, is reported in an error box and the program runs on.\n"
           "The start-up scene comes from ../share/korveldwarf/scene beside the program's\n"
           "own folder; the dance keys and dance commands read their files from the\n"
           "current folder, so start the program in that scene folder to use them.\n"
           "\n"
           "Options:\n"
           "  -h, --help                   display this help and exit\n"
           "      --version                output version information and exit\n"
           "      --plain                  draw imported models in the viewer's own colours\n" +
           ChoicesHelp() +
           "      --                       end of options: the next argument is the file,\n"
           "                               even if it begins with '-'\n"
           "\n"
           "How a model is stood up and turned to face us: 'gms --help'.\n"
           "\n"
           "Exit status: 0 when the window is closed or with --help and --version,\n"
           "1 when no display can be opened, 2 for a usage error.\n";
}

std::string VersionText() {
    // The literals are joined at compile time, so KORVELDWARF_VERSION must be a string literal
    // itself.
    return "korveldwarf " KORVELDWARF_VERSION "\n";
}

// `error` comes without program name or line end, since both are added here.
std::string UsageErrorText(const std::string& error) {
    return "korveldwarf: " + error +
           "\n"
           "Usage: korveldwarf [OPTION]... [FILE]\n"
           "Try 'korveldwarf --help' for more information.\n";
}
