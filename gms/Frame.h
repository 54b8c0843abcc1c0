#pragma once
// One frame as the tool builds it before writing (import) or after reading (export):
// owned arrays in the layout of a TGLMesh, so the GMS writer and the exporters take them
// as they are.

#include "GmsWriter.h"
#include "MeshTypes.h"

#include <vector>

struct MeshFrame {
    std::vector<TVertex> Vertices;
    std::vector<TFace> Faces; // 0-based corners
    std::vector<TVertex> FaceNormals;
    std::vector<TVertex> VertexNormals;
};

// Face normals from the winding (unit length, counter-clockwise front); vertex normals the
// average of the normals of the faces that share the vertex, each weighted by the face's
// angle at it, normalised. A degenerate face has a zero normal and adds nothing; a vertex
// no face uses gets a zero normal.
void ComputeNormals(MeshFrame& frame);

GmsFrame ViewOf(const MeshFrame& frame);
