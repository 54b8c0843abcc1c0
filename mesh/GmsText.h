#pragma once
// The ways a file that is no good GMS file reads without a failure: binary bytes, which the
// reader skips as lines of no block, text without a single block, and counts below 0, which
// the reader (and the viewer) take as a block with no records.

#include "GmsLoadReport.h"

#include <string>

// Throws EGmsLoadError "PATH:LINE:COLUMN: not GMS text: ..." when the file's start holds a
// NUL byte, naming the model format when its header is one assimp reads.
void RequireGmsText(const std::string& path);

// Throws EGmsLoadError "PATH:LINE:COLUMN: no mesh found" (the place where the file ends;
// "PATH: no mesh found" for an empty file) when the reader completed no frame.
void RequireMesh(const std::string& path, int frames);

// Throws EGmsLoadError "PATH:LINE:COLUMN: a negative vertex count: "-3"" (or face count) at
// the first block whose counts line gives a count below 0.
void RequireCounts(const std::string& path, const GmsLoadReport& report);
