#pragma once
// The simple baseline of the load benchmark: a GMS loader as anyone would write it in an
// afternoon -- the whole file read at once, std::from_chars for every number, one thread --
// for files as the writer makes them (one record a line, no surprises).

#include "MeshTypes.h"

#include <string>
#include <vector>

struct PlainFrame {
    std::vector<TVertex> vertices, faceNormals, vertexNormals;
    std::vector<TFace> faces;
};

std::vector<PlainFrame> LoadPlainGms(const std::string& path);
