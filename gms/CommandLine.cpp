/*
 * Registers options on a CLI11 subcommand and judges output names. The add functions only install
 * callbacks; the text is read later, during the parse, and goes straight into the caller's
 * variables, which must still exist then. Text that cannot be read becomes a CLI::ValidationError,
 * so the parser reports it as a usage error. The table of import choices is split: entries that
 * take a value go to one function, plain flags to another.
 */
#include "Commands.h"

#include "FileNames.h"
#include "ImportArguments.h"

#include <algorithm>
#include <regex>
#include <sys/stat.h>

namespace {

constexpr int kMaxPicture = 16384;

// The cap of five digits keeps std::stoi within int, so 99999x1 fails at the range check instead
// of overflowing. The whole text must match: 4x4 gives 4 and 4, while 4x4x4 and 0x4 are refused.
// Both outputs may have been overwritten even when the result is false.
bool ParsePair(const std::string& text, int& first, int& second) {
    static const std::regex pair("([0-9]{1,5})x([0-9]{1,5})");
    std::smatch m;
    if (!std::regex_match(text, m, pair)) return false;
    first = std::stoi(m[1]);
    second = std::stoi(m[2]);
    return first >= 1 && second >= 1 && first <= kMaxPicture && second <= kMaxPicture;
}

} // namespace

CLI::Option* AddPairOption(CLI::App& command, const std::string& name, int& first, int& second,
                           const std::string& what, const std::string& description) {
    return command
        .add_option_function<std::string>(
            name,
            [&first, &second, name, what](const std::string& text) {
                if (!ParsePair(text, first, second))
                    throw CLI::ValidationError(name, "expected " + what + ", two numbers of 1 to " +
                                                         std::to_string(kMaxPicture) +
                                                         " such as 4x4");
            },
            description)
        ->type_name(what);
}

void AddImportChoices(CLI::App& command, ImportOptions& options,
                      const std::vector<std::string>& ownChoices) {
    for (const ImportChoice& choice : ImportChoices()) {
        // A flag is of the import's limits, which AddLimitOptions gives every command.
        if (!choice.Value) continue;
        // The callback takes its own copy of this, since it runs after the loop has ended.
        const std::string name = choice.Name;
        if (std::find(ownChoices.begin(), ownChoices.end(), name) != ownChoices.end()) continue;
        command
            .add_option_function<std::string>(
                name,
                [&options, name](const std::string& value) {
                    try {
                        SetImportChoice(options, name, value);
                    } catch (const std::invalid_argument& e) {
                        throw CLI::ValidationError(name, e.what());
                    }
                },
                choice.Help)
            ->type_name(choice.Value);
    }
}

void AddLimitOptions(CLI::App& command, ImportLimits& limits) {
    command
        .add_option("--time-limit", limits.Seconds,
                    "seconds assimp may take over a model before it is stopped (default 60, "
                    "or KORVELDWARF_IMPORT_SECONDS)")
        ->check(CLI::Range(0.001, 1e9));
    command
        .add_option_function<std::string>(
            "--memory-limit",
            [&limits](const std::string& text) {
                try {
                    limits.Bytes = ParseByteSize(text);
                } catch (const std::invalid_argument&) {
                    throw CLI::ValidationError("--memory-limit",
                                               "expected a size such as 8G, 512M or 4096K");
                }
            },
            "memory assimp may take over a model, such as 8G (default 4G, or "
            "KORVELDWARF_IMPORT_MEMORY)")
        ->type_name("SIZE");
    for (const ImportChoice& choice : ImportChoices())
        if (!choice.Value)
            command.add_flag_function(
                choice.Name,
                [&limits, name = std::string(choice.Name)](std::int64_t) {
                    // SetImportChoice works on whole ImportOptions, so a temporary one takes the
                    // flag and only Reach is carried over. Seconds and Bytes, perhaps set by
                    // earlier options, stay as they are; anything else a flag set would be lost
                    // here.
                    ImportOptions options;
                    SetImportChoice(options, name, "");
                    limits.Reach = options.Limits.Reach;
                },
                choice.Help);
}

bool LacksExtension(const std::string& output) {
    struct stat info {};
    // A path that does not exist yet makes stat fail and is judged by its name: "out" lacks an
    // extension, "out.png" does not. stat follows links, so a link to a device counts as the
    // device.
    const bool straight =
        stat(output.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
    return !straight && ExtensionOf(output).empty();
}
