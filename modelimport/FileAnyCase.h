#pragma once
// A file beside a model found by its name in whatever letters' case: models made on
// Windows name the files they come with (a player's parts, textures) in any case, and a
// Linux folder tells the cases apart. Both sides of the pipe look files up this way.

#include <string>

// The regular file `name` in `folder`, the name as given first, else the folder's first
// entry of that name in any case; empty when there is none.
std::string FileAnyCase(const std::string& folder, const std::string& name);
