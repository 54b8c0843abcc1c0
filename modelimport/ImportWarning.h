#pragma once
// The import's warnings, for what it could not carry or had to decide on its own: on
// standard error as "FILE: warning: MESSAGE", where both gms and the viewer show them.

#include <string>

void ImportWarning(const std::string& path, const std::string& message);

// "LIST left out: ..." for the things (textures, materials ...) a file held that GMS does
// not; nothing for an empty list.
void WarnLeftOut(const std::string& path, const std::string& list);

// The same for an import that keeps a model's colours (`colours`), where its format's
// are not read: "LIST left out: not read from this format"; nothing at all when the
// model is drawn plain by choice (`plain`).
void WarnLeftOut(const std::string& path, const std::string& list, bool colours, bool plain);
