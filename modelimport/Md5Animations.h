#pragma once
// Doom 3 keeps a figure's animations beside its mesh, one .md5anim file each; assimp joins
// only the one of the mesh's own name. Here every one in the mesh's folder joins its scene.

#include "ReferenceRule.h"

#include <assimp/scene.h>

#include <string>

// Each .md5anim file in the folder of `meshPath` (an .md5mesh) added to `scene` as an
// animation named by its file's name without the extension, in natural name order after
// the one assimp read (which gets its file's name too). A file assimp cannot read, or one
// that `reach` does not let the import read (a symlink out of the folder), is told in a
// warning and left out. Run before the scene is repaired and validated.
void JoinMd5Animations(aiScene& scene, const std::string& meshPath, ReferenceReach reach);
