/*
 * Cuts a path to its last part and compares that part's ending in ASCII lower case, whatever the
 * locale.
 */
#include "FileNames.h"

namespace {

std::string_view NameOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

} // namespace

std::string LowerCase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

std::string ExtensionOf(std::string_view path) {
    const std::string_view name = NameOf(path);
    const std::size_t dot = name.rfind('.');
    // The last dot of ".." is at 1, so the test for a leading dot misses it and it needs its own.
    if (dot == std::string_view::npos || dot == 0 || name == "..") return {};
    return LowerCase(name.substr(dot));
}

bool NameEndsWith(std::string_view path, std::string_view ending) {
    const std::string_view name = NameOf(path);
    return name.size() > ending.size() &&
           LowerCase(name.substr(name.size() - ending.size())) == ending;
}
