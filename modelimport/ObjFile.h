#pragma once
// Wavefront OBJ files of triangles, read by ourselves for a picture of a model: assimp's
// reader takes some 10 ms for any OBJ file and a piece of memory for every face, 60 ms for
// 100,000 triangles, where this reads them in a fraction of that. It gives what assimp's
// import, its vertices left unjoined, gives such a file, number for number: each face's
// corners as vertices of their own in the file's order, read by assimp's own number
// routine and placed as the pose places a mesh. Anything else a file holds (polygons,
// lines, materials, groups between faces, vertex colours, a number it does not read
// whole) leaves the file to assimp, a broken one too, so its messages stay assimp's.

#include "MeshFrame.h"

#include <optional>
#include <string>

// The file's one frame, in assimp's axes, its normals computed (no vertex normals without
// `vertexNormals`); nothing when the file is not an OBJ of triangles alone or
// is broken.
std::optional<MeshFrame> ReadTriangleObj(const std::string& path, bool vertexNormals = true);
