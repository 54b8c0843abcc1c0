/*
 * Turns import options into a list of words and back, and sets single options from what a user
 * typed. ImportArguments and ImportOptionsFrom mirror each other, so an option's name and its
 * value words have to change in both together. The reach is not among those pairs: ReachWord and
 * ReachFromWord turn it into a word and back on their own. SetImportChoice checks a typed value
 * before storing it, and shares ParseNumber with the other reader.
 */
#include "ImportArguments.h"

#include "Facing.h"

#include <charconv>
#include <stdexcept>

namespace {

// Without a precision, to_chars writes the shortest text that reads back as the same double,
// whatever the locale: 0.1 becomes "0.1". No double needs 32 characters in that form.
std::string Number(double value) {
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return std::string(text, end);
}

// The number must fill the whole text: "60" gives 60, while "60x", " 60" and an empty text throw.
double ParseNumber(const std::string& text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        throw std::invalid_argument("not a number: " + text);
    return value;
}

} // namespace

// "--NAME VALUE" pairs, then "--" and the models, so a model's name is never an option.
std::vector<std::string> ImportArguments(const ImportOptions& options) {
    // A name added here needs its branch in ImportOptionsFrom, which throws for one it doesn't
    // know.
    std::vector<std::string> arguments{"--fps",
                                       Number(options.Fps),
                                       "--animation",
                                       options.Animation,
                                       "--up",
                                       options.Up,
                                       "--front",
                                       options.Front,
                                       "--place",
                                       options.KeepPlace ? "keep" : "floor",
                                       "--first-frame",
                                       std::to_string(options.FirstFrame),
                                       "--frame-limit",
                                       std::to_string(options.FrameLimit),
                                       "--facets",
                                       options.Facets ? "yes" : "no",
                                       "--colours",
                                       options.Colours ? "yes" : "no",
                                       "--plain",
                                       options.Plain ? "yes" : "no",
                                       "--"};
    arguments.insert(arguments.end(), options.Models.begin(), options.Models.end());
    return arguments;
}

// The pairs may come in any order; a field whose option is absent keeps its default, and of a
// repeated option the last value stands. The two-word options compare with one word, so a place
// other than "keep" means the floor.
ImportOptions ImportOptionsFrom(const std::vector<std::string>& arguments) {
    ImportOptions options;
    std::size_t i = 0;
    // The step of two means "--" ends the options only where a name is due: in "--animation", "--"
    // it is the animation's value.
    for (; i < arguments.size() && arguments[i] != "--"; i += 2) {
        if (i + 1 >= arguments.size())
            throw std::invalid_argument(arguments[i] + " without a value");
        const std::string& name = arguments[i];
        const std::string& value = arguments[i + 1];
        if (name == "--fps")
            options.Fps = ParseNumber(value);
        else if (name == "--animation")
            options.Animation = value;
        else if (name == "--up")
            options.Up = value;
        else if (name == "--front")
            options.Front = value;
        else if (name == "--place")
            options.KeepPlace = value == "keep";
        else if (name == "--first-frame")
            options.FirstFrame = static_cast<std::size_t>(ParseNumber(value));
        else if (name == "--frame-limit")
            options.FrameLimit = static_cast<std::size_t>(ParseNumber(value));
        else if (name == "--facets")
            options.Facets = value == "yes";
        else if (name == "--colours")
            options.Colours = value == "yes";
        else if (name == "--plain")
            options.Plain = value == "yes";
        else
            throw std::invalid_argument("unknown option " + name);
    }
    // Here i is either the index of the "--" or, when there was none, the size. The models start
    // one past it, and there may be none.
    if (i == arguments.size()) throw std::invalid_argument("no \"--\" before the models");
    options.Models.assign(arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1, arguments.end());
    return options;
}

std::string ReachWord(ReferenceReach reach) {
    switch (reach) {
    case ReferenceReach::ModelFolder:
        return "folder";
    case ReferenceReach::Anywhere:
        return "anywhere";
    case ReferenceReach::ModelOnly:
        return "model";
    }
    // Reached only by a value outside the enumerators; it gives the function a result on that path
    // too.
    return "folder";
}

// Compares with ReachWord's own words, so each is spelled in one place. A new reach has to join
// this list as well as the switch there.
ReferenceReach ReachFromWord(const std::string& word) {
    for (const ReferenceReach reach :
         {ReferenceReach::ModelFolder, ReferenceReach::Anywhere, ReferenceReach::ModelOnly})
        if (word == ReachWord(reach)) return reach;
    throw std::invalid_argument("no reach: " + word);
}

namespace {

// Each name here has its branch in SetImportChoice, which throws for a name it lacks.
const std::vector<ImportChoice> kImportChoices = {
    {"--animation", "NAME|INDEX",
     "the animation to play, by name or by its index in 'gms info' (default the file's first; "
     "for a Quake III player an animation.cfg range such as LEGS_WALK or TORSO_GESTURE, by "
     "default its idle, LEGS_IDLE under TORSO_STAND)"},
    {"--up", "AXIS",
     "the model's up axis (+x, -x, +y, -y, +z or -z), where it breaks the rule 'gms info' "
     "names"},
    {"--front", "AXIS", "the axis the model faces, likewise"},
    {"--fps", "N", "frames a second the animation is taken at (default 60)"},
    {"--read-anywhere", nullptr,
     "read the files a model names (buffers, textures, material libraries) from anywhere, "
     "not only from the model's own folder and below"},
};

// Both ends are allowed. SetImportChoice repeats the two numbers in its message, so change them
// together.
constexpr double kSlowestFps = 0.001, kFastestFps = 100000;

} // namespace

const std::vector<ImportChoice>& ImportChoices() {
    return kImportChoices;
}

void SetImportChoice(ImportOptions& options, const std::string& name, const std::string& value) {
    Axis axis;
    if (name == "--animation") {
        options.Animation = value;
    } else if (name == "--up" || name == "--front") {
        // The axis parsed is only the check; the option keeps the user's text.
        if (!ParseAxis(value, axis))
            throw std::invalid_argument("expected +x, -x, +y, -y, +z or -z, not \"" + value + "\"");
        (name == "--up" ? options.Up : options.Front) = value;
    } else if (name == "--fps") {
        // Zero lies below the slowest rate, so text that is no number fails the range check and
        // gets the same message as a rate out of range.
        double fps = 0;
        try {
            fps = ParseNumber(value);
        } catch (const std::invalid_argument&) {
        }
        // Written as a negation so that "nan", which parses but compares false with both ends, is
        // refused too.
        if (!(fps >= kSlowestFps && fps <= kFastestFps))
            throw std::invalid_argument("expected frames a second from 0.001 to 100000, not \"" +
                                        value + "\"");
        options.Fps = fps;
    } else if (name == "--read-anywhere") {
        options.Limits.Reach = ReferenceReach::Anywhere;
    } else {
        throw std::invalid_argument("no import choice " + name);
    }
}
