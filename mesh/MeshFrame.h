#pragma once
// One frame held in owned arrays in the layout of a TGLMesh, as the model import builds it
// before writing and the exporters read it, so the GMS writer takes it as it is.

#include "GmsWriter.h"
#include "MeshTypes.h"

#include <vector>

struct MeshFrame {
    std::vector<TVertex> Vertices;
    std::vector<TFace> Faces; // 0-based corners
    std::vector<TVertex> FaceNormals;
    std::vector<TVertex> VertexNormals;

    bool operator==(const MeshFrame&) const = default;
};

// Face normals from the winding (unit length, counter-clockwise front); vertex normals the
// average of the normals of the faces that share the vertex, each weighted by the face's
// angle at it, normalised. A degenerate face adds nothing to its corners; where the
// geometry gives no direction (such a face, a vertex of no face or of degenerate ones only)
// the normal is +Z, so every normal is of unit length. Without `vertexNormals` the vertex
// normals are all zero: a picture drawn in facets does without them, and their angles take
// most of the time.
void ComputeNormals(MeshFrame& frame, bool vertexNormals = true);

GmsFrame ViewOf(const MeshFrame& frame);

class TGLMultyMesh;

// Replaces every frame of `animation` by a copy of `frames`, each with its Extent as the GMS
// reader gives it, so frames made in memory play as their GMS file would. Throws
// EOutOfMemory.
void AssignFrames(TGLMultyMesh& animation, const std::vector<MeshFrame>& frames);
