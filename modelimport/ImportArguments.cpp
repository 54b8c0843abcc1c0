#include "ImportArguments.h"

#include <charconv>
#include <stdexcept>

namespace {

std::string Number(double value) {
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return std::string(text, end);
}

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
                                       "--"};
    arguments.insert(arguments.end(), options.Models.begin(), options.Models.end());
    return arguments;
}

ImportOptions ImportOptionsFrom(const std::vector<std::string>& arguments) {
    ImportOptions options;
    std::size_t i = 0;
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
        else
            throw std::invalid_argument("unknown option " + name);
    }
    if (i == arguments.size()) throw std::invalid_argument("no \"--\" before the models");
    options.Models.assign(arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1, arguments.end());
    return options;
}
