#pragma once
// The two ways a file that is no GMS file at all reads without a failure: binary bytes,
// which the reader skips as lines of no block, and text without a single block.

#include "GmsLoadReport.h"

#include <string>

// Throws EGmsLoadError "PATH:LINE:COLUMN: not GMS text: ..." when the file's start holds a
// NUL byte, naming the model format when its header is one assimp reads.
void RequireGmsText(const std::string& path);

// Throws EGmsLoadError "PATH:LINE:COLUMN: no mesh found" (the place where the file ends;
// "PATH: no mesh found" for an empty file) when the reader completed no frame.
void RequireMesh(const std::string& path, int frames);
