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

// The file is written whole or not at all (see OutputFile). Throws EInOutError when the
// file cannot be written, std::invalid_argument ("PATH: frame N: ...", naming the first
// item at fault) for a frame the reader would not read back as it is: normal arrays that do
// not match the counts, a value that is not finite, or a face corner outside the vertices.
void WriteGmsFile(const std::string& path, std::span<const GmsFrame> frames);

// The same text written to an open descriptor (a pipe, say); `name` is for messages.
void WriteGms(int fd, const std::string& name, std::span<const GmsFrame> frames);
