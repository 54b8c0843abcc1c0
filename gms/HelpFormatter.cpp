#include "HelpFormatter.h"

#include <sstream>
#include <vector>

namespace {

// The left-hand column: two blanks, the option's names and its value, then at least two
// blanks before the words.
constexpr std::size_t kColumn = 30;

// "  NAME" and its words beside it, or below it when NAME leaves no room.
std::string Entry(const std::string& name, const std::string& words) {
    std::string out = "  " + name;
    if (words.empty()) return out + "\n";
    if (out.size() + 2 > kColumn)
        out += "\n" + std::string(kColumn, ' ');
    else
        out.resize(kColumn, ' ');
    return out + FillText(words, HelpFormatter::kWidth - kColumn, kColumn) + "\n";
}

} // namespace

std::string FillText(const std::string& text, std::size_t width, std::size_t indent) {
    std::vector<std::string> lines;
    const auto fill = [&lines, width](const std::string& paragraph) {
        std::istringstream words(paragraph);
        std::string word, line;
        while (words >> word) {
            if (!line.empty() && line.size() + 1 + word.size() > width) {
                lines.push_back(line);
                line.clear();
            }
            line += (line.empty() ? "" : " ") + word;
        }
        if (!line.empty()) lines.push_back(line);
    };
    std::istringstream source(text);
    std::string paragraph, row;
    while (std::getline(source, row)) {
        const bool blank = row.find_first_not_of(" \t") == std::string::npos;
        if (!blank && row[0] != ' ') {
            paragraph += " " + row;
            continue;
        }
        fill(paragraph);
        paragraph.clear();
        lines.push_back(blank ? std::string() : row);
    }
    fill(paragraph);
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();

    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) out += "\n" + (lines[i].empty() ? "" : std::string(indent, ' '));
        out += lines[i];
    }
    return out;
}

HelpFormatter::HelpFormatter() {
    column_width(kColumn);
}

std::string HelpFormatter::make_option(const CLI::Option* option, bool positional) const {
    return Entry(make_option_name(option, positional) + make_option_opts(option),
                 make_option_desc(option));
}

std::string HelpFormatter::make_option_opts(const CLI::Option* option) const {
    std::string opts = CLI::Formatter::make_option_opts(option);
    // CLI11 names a value it reads by its type and appends each check's words after a colon;
    // a name of our own ("A:B", "WxH") stands as it is.
    const std::string full = option->get_type_name();
    for (const char* type : {"TEXT", "INT", "UINT", "FLOAT", "BOOLEAN", "ENUM", "CHAR"}) {
        const std::string checked = std::string(type) + ":";
        const std::size_t at = opts.find(" " + full);
        if (full.rfind(checked, 0) == 0 && at != std::string::npos)
            return opts.replace(at + 1, full.size(), type);
    }
    return opts;
}

std::string HelpFormatter::make_subcommand(const CLI::App* command) const {
    return Entry(command->get_display_name(), command->get_description());
}

std::string HelpFormatter::make_description(const CLI::App* app) const {
    const std::string description = CLI::Formatter::make_description(app);
    return description.empty() ? description : FillText(description, kWidth, 0) + "\n";
}

std::string HelpFormatter::make_footer(const CLI::App* app) const {
    const std::string footer = app->get_footer();
    return footer.empty() ? footer : FillText(footer, kWidth, 0) + "\n";
}
