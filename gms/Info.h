#pragma once
// `gms info`: what GMS files hold, read as the viewer reads them (frames, counts, the
// range of Extent, the box over all frames, faces dropped, size and load time), and what
// models of other formats hold as the import reads them (meshes, counts, keyframes and
// animations). As text for people or, with `json`, one JSON array for scripts.

#include "ModelImport.h"

#include <string>
#include <vector>

// Prints to standard output, the files read on every core and told in their order; a file
// that fails is told on standard error (and in the JSON). Returns 0, or 1 when any file
// failed. Models are read under `limits`. A `batch` (folders given) shows a progress bar on
// a terminal and ends with a summary on standard error.
int RunInfo(const std::vector<std::string>& paths, bool json, const ImportLimits& limits = {},
            bool batch = false);
