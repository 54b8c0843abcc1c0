#pragma once
// DOS paths as the program names them, mapped to where the files are on Linux.
// The start-up scene lives under "D:\prog\opengl\Ch04\"; here that folder is the
// bundled scene folder, found from the program's own location.

#include <string>

// "D:\prog\opengl\Ch04\tree\dub.gms" becomes "<scene folder>/tree/dub.gms" (the
// prefix is compared without regard to case, as DOS does); a relative path gets "/"
// for every backslash; anything else, a Linux absolute path included, is unchanged.
std::string MapDosPath(const std::string& path);

// The folder that "D:\prog\opengl\Ch04" stands for: by default
// "<program folder>/../share/korveldwarf/scene".
std::string SceneFolder();

// Points the mapping at another folder (tests use a temporary one); an empty
// string brings the default back.
void SetSceneFolder(const std::string& folder);
