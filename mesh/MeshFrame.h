#pragma once
// One frame held in owned arrays in the layout of a TGLMesh, as the model import builds it
// before writing and the exporters read it, so the GMS writer takes it as it is.

#include "GmsWriter.h"
#include "MeshTypes.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// What colours a model opened directly, beside its shapes (a GMS file holds shapes alone).
// An image decoded to 8-bit RGBA, its bottom row first as OpenGL takes it, so that a
// texture coordinate's v = 0 is the image's bottom edge, as assimp hands them over.
struct TextureImage {
    int Width = 0, Height = 0;
    std::vector<std::uint8_t> Rgba;

    bool operator==(const TextureImage&) const = default;
};

// A material's base colour (diffuse, or glTF's base colour factor), RGBA in 0..1, and its
// base-colour texture: an index into ModelMaterials::Textures, -1 for none.
struct Material {
    std::array<float, 4> BaseColour{1.0f, 1.0f, 1.0f, 1.0f};
    std::int32_t Texture = -1;

    bool operator==(const Material&) const = default;
};

// A model's materials and their textures, the same for every frame of it.
struct ModelMaterials {
    std::vector<Material> Materials;
    std::vector<TextureImage> Textures;

    bool operator==(const ModelMaterials&) const = default;
};

struct TexturePoint {
    float u, v;
    bool operator==(const TexturePoint&) const = default;
};

struct VertexColour {
    std::uint8_t r, g, b, a;
    bool operator==(const VertexColour&) const = default;
};

// A frame's own colours: each array is empty or holds one item per vertex (per face for
// FaceMaterials, indices into the model's Materials, all below their count).
struct FrameColours {
    std::vector<TexturePoint> TexturePoints;
    std::vector<VertexColour> VertexColours;
    std::vector<std::uint32_t> FaceMaterials;

    bool operator==(const FrameColours&) const = default;
};

struct MeshFrame {
    std::vector<TVertex> Vertices;
    std::vector<TFace> Faces; // 0-based corners
    std::vector<TVertex> FaceNormals;
    // One per vertex; none at all in a frame for a picture in facets alone (Facets in
    // ModelImport.h), which is drawn without them and so goes without their memory.
    std::vector<TVertex> VertexNormals;

    // Only where the model has colours and they were asked for. Without Materials the
    // frame is drawn in the viewer's colours; with them, FaceMaterials holds one per face.
    FrameColours Colours;
    std::shared_ptr<const ModelMaterials> Materials;

    bool operator==(const MeshFrame&) const = default;
};

// An imported animation's colours, as drawing takes them beside its shapes: the model's
// materials (null: drawn in the viewer's colours) and each frame's colour arrays, in the
// order of the frames.
struct FigureColours {
    std::shared_ptr<const ModelMaterials> Materials;
    std::vector<FrameColours> Frames;
};

// Face normals from the winding (unit length, counter-clockwise front); vertex normals the
// average of the normals of the faces that share the vertex, each weighted by the face's
// angle at it, normalised. A degenerate face adds nothing to its corners; where the
// geometry gives no direction (such a face, a vertex of no face or of degenerate ones only)
// the normal is +Z, so every normal is of unit length. Without `vertexNormals` there are no
// vertex normals: a picture drawn in facets does without them, and their angles take most
// of the time.
void ComputeNormals(MeshFrame& frame, bool vertexNormals = true);

GmsFrame ViewOf(const MeshFrame& frame);

// `frames` as drawing takes them, the materials of several models' frames put together.
FigureColours FigureOf(const std::vector<MeshFrame>& frames);

class TGLMultyMesh;

// Replaces every frame of `animation` by `frames`, each with its Extent as the GMS reader
// gives it, so frames made in memory play as their GMS file would; the animation's Colours
// holds theirs. The frames' arrays are taken over, not copied (a large model's frame is
// hundreds of megabytes); an array shorter than its count reads as zero past its end.
// Throws EOutOfMemory.
void AssignFrames(TGLMultyMesh& animation, std::vector<MeshFrame>&& frames);
// The same with a copy of `frames`.
void AssignFrames(TGLMultyMesh& animation, const std::vector<MeshFrame>& frames);
