#pragma once
// Quake III's MD3 keyframe models, read by ourselves: assimp reads only one keyframe of
// them, whatever its keyframe setting says. A file holds keyframes, tags (named frames
// of axes that other parts of a character attach to, one set per keyframe) and surfaces
// (triangle meshes with one position per vertex per keyframe). The file's axes: Z up, a
// character facing +X; coordinates as stored, in units of 1/64.

#include "MeshFrame.h"
#include "MeshTypes.h"

#include <string>
#include <vector>

struct Md3Tag {
    std::string Name;
    TVertex Origin;
    TVertex Axis[3]; // the tag's own x, y and z axes in the model's coordinates
};

struct Md3Surface {
    std::string Name;
    std::vector<TFace> Faces;                 // 0-based corners
    std::vector<std::vector<TVertex>> Frames; // per keyframe, one position per vertex
    bool HasShaders = false;                  // names a texture or material
    std::string Shader;                       // the first it names, empty for none
    // One per vertex, v counted from the skin's bottom (the file counts it from the top).
    std::vector<TexturePoint> Points;
};

struct Md3Model {
    int FrameCount = 0;
    std::vector<std::vector<Md3Tag>> Tags; // per keyframe, the same tags in the same order
    std::vector<Md3Surface> Surfaces;

    // Tag `name` at keyframe `frame`, or null when the model has no such tag.
    const Md3Tag* Tag(int frame, const std::string& name) const;
};

// Throws EImportError naming the file and what is wrong with it.
Md3Model ReadMd3(const std::string& path);
