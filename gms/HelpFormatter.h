#pragma once
// gms's help laid out for an 80-column terminal, as the help of Debian's own tools is:
// the words of each option and command wrapped in the right-hand column (on a line of
// their own when the name fills the left one), the descriptions and closing paragraphs
// filled, and a value shown by its type alone, without the checks CLI11 appends to it
// ("FLOAT:FLOAT in [0.001 - 1e+09]" is FLOAT).

#include <CLI/CLI.hpp>

#include <string>

class HelpFormatter : public CLI::Formatter {
public:
    static constexpr std::size_t kWidth = 80;

    HelpFormatter();

    std::string make_option(const CLI::Option* option, bool positional) const override;
    std::string make_option_opts(const CLI::Option* option) const override;
    std::string make_subcommand(const CLI::App* command) const override;
    std::string make_description(const CLI::App* app) const override;
    std::string make_footer(const CLI::App* app) const override;
};

// TEXT's words filled into lines of at most `width` columns, each line after the first
// indented by `indent` blanks. A blank line between paragraphs stays, and a line that
// begins with a blank (a row of a table) stands as it is; other line breaks are filled
// over. A word longer than a line stands alone on its line.
std::string FillText(const std::string& text, std::size_t width, std::size_t indent);
