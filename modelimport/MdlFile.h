#pragma once
// Quake's MDL keyframe models, read by ourselves: assimp reads only their first keyframe.
// Every keyframe becomes a frame (a group's keyframes each one), in the file's axes (Z up,
// a creature facing +X), normals computed.

#include "MeshFrame.h"

#include <string>
#include <vector>

struct MdlModel {
    std::vector<MeshFrame> Frames;
    bool HasSkins = false; // textures
};

// Throws EImportError naming the file and what is wrong with it.
MdlModel ReadMdl(const std::string& path);
