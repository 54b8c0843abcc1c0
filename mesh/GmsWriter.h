#pragma once
// Writes frames as a GMS file that the reader reads back to the same arrays.

#include "MeshTypes.h"

#include <span>
#include <string>

// One frame to write. Faces hold 0-based corners, as in memory; the file gets 1-based ones.
struct GmsFrame {
    std::span<const TVertex> Vertices;
    std::span<const TFace> Faces;
    std::span<const TVertex> FaceNormals;   // one per face
    std::span<const TVertex> VertexNormals; // one per vertex
};

// Throws EInOutError when the file cannot be written, std::invalid_argument when a
// frame's normal arrays do not match its counts.
void WriteGmsFile(const std::string& path, std::span<const GmsFrame> frames);
