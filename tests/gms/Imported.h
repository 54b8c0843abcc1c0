#pragma once
// The import as the tests call it: models in their files' own places, so positions can be
// worked out by hand, and frames read back as the viewer reads the GMS file they make.

#include "Mesh.h"
#include "MeshFrame.h"

#include <string>
#include <vector>

std::vector<MeshFrame> ImportInPlace(std::vector<std::string> models,
                                     const std::string& animation = "", double fps = 60.0);

// `frames` written to `path` as GMS, then loaded into `animation` by the viewer's reader.
void ReadBack(const std::vector<MeshFrame>& frames, const std::string& path,
              TGLMultyMesh& animation);
