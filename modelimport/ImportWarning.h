#pragma once
// The import's warnings, for what it could not carry or had to decide on its own: on
// standard error as "FILE: warning: MESSAGE", where both gms and the viewer show them.

#include <string>

void ImportWarning(const std::string& path, const std::string& message);

// "LIST left out: ..." for the things (textures, materials ...) a file held that GMS does
// not; nothing for an empty list.
void WarnLeftOut(const std::string& path, const std::string& list);
