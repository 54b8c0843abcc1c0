#pragma once
// How LoadFromFile reads a GMS file's frames: in one pass (GmsParser over GmsWindowSource),
// or, for a large regular file on a machine with cores to spare, split among threads.

#include "GmsFile.h"
#include "Mesh.h"

#include <vector>

// Appends the file's frames to `frames` in file order; on a failure the frames of the
// blocks completed before it stay there. Throws as LoadFromFile does.
void ReadGmsFrames(const GmsFile& file, std::vector<TGLMesh*>& frames,
                   const GmsLoadOptions& options);
