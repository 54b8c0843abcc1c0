#pragma once
// What a file's name tells: every part of the programs that judges a file by its name
// (its kind, its format, an output's format) asks here, so that ".GLB", ".glb" and ".Glb"
// are one extension everywhere. Names are compared in ASCII lower case; the name is the
// path's last part.

#include <string>
#include <string_view>

// `text` with the ASCII letters A to Z in lower case.
std::string LowerCase(std::string_view text);

// The extension of the name, from its last dot, in lower case (".glb"); empty for a name
// without a dot, or whose only dot begins it (".profile"), as std::filesystem has it.
std::string ExtensionOf(std::string_view path);

// Whether the name ends in `ending` (in lower case: ".mesh.xml", ".md5anim") in any case,
// with something before it.
bool NameEndsWith(std::string_view path, std::string_view ending);
