#pragma once
// The colours of a scene assimp has read, as our frames carry them: its materials (base
// colour and base-colour texture) and the images they name, read in the import child.

#include "MeshFrame.h"
#include "ReferenceRule.h"

#include <assimp/scene.h>

#include <memory>
#include <string>

// Null when the scene has no colours of its own: only the material assimp makes for a file
// without any, no texture and no vertex colours. `modelPath` is the file the scene was
// read from, whose folder holds the textures it names.
// The reference rule's `reach` says which files beside it may be read.
std::shared_ptr<const ModelMaterials>
ReadSceneMaterials(const aiScene& scene, const std::string& modelPath, ReferenceReach reach);
