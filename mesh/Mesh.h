#pragma once
// Unit Mesh: the two model classes. A TGLMesh is one triangle mesh (one frame of an
// animation); a TGLMultyMesh plays a list of them, one frame per Draw. Both draw in
// OpenGL 1.1 immediate mode into whatever state the caller has set up.

#include "MeshTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct TGmsLoadReport;
struct MeshFrame;
struct ImportedFigure;
class TGLMultyMesh;

// How a tool or a test wants a file loaded; the viewer takes the defaults.
struct TGmsLoadOptions {
    TGmsLoadReport* Report = nullptr; // filled with what the load saw, when given
    bool AllowPipes = false;          // read pipes, devices and sockets too, not only files
    // For tests and benchmarks: the size of each read (0: the reader's own), the threads
    // to read with (0: as the machine and the file's size suggest; 1: one pass), and the
    // address width a frame's block must fit in (0: this build's; 32 shows a 32-bit one).
    std::size_t ChunkBytes = 0;
    int Threads = 0;
    unsigned AddressBits = 0;
};

class TGLMesh {
public:
    TVertex* Vertices = nullptr;      // VertexCount positions
    TFace* Faces = nullptr;           // FaceCount triangles, 0-based corners
    TVertex* FaceNormals = nullptr;   // one per triangle, for facet shading
    TVertex* VertexNormals = nullptr; // one per vertex, for smooth shading
    std::int32_t VertexCount = 0;
    std::int32_t FaceCount = 0;
    float Extent = 0.0f; // 1 / largest vertex coordinate; may be infinite
    // The vertices that Vertices and VertexNormals hold: VertexCount, or fewer when the
    // file is too short to give them all. The rest read as 0, and no face uses them (the
    // file ended before its faces), so what walks the vertices walks these.
    std::int32_t HeldVertices = 0;

    TGLMesh() = default;
    TGLMesh(const TGLMesh&) = delete;
    TGLMesh& operator=(const TGLMesh&) = delete;
    virtual ~TGLMesh();

    // One glBegin/glEnd pair per triangle, corners in stored order.
    void Draw(bool Smooth) const;

private:
    friend class GmsParser;
    friend void AssignFrames(TGLMultyMesh& animation, const std::vector<MeshFrame>& frames);
    // The one block that holds the four arrays, taken and released as a whole.
    void* Block = nullptr;
    std::size_t BlockBytes = 0;
};

class TGLMultyMesh {
public:
    std::vector<TGLMesh*>* Meshes = nullptr; // owned; no list until the first load
    std::int32_t CurrentFrame = 0;
    bool Animate = false;
    float Scale = 0.0f; // Extent of the last auto-scaled frame
    bool AutoScale = false;
    bool Smooth = false;
    // Set for a model imported from another format, which is drawn from buffers, in its
    // own colours where it has them; null for a GMS file, drawn by Draw.
    std::shared_ptr<const ImportedFigure> Imported;

    TGLMultyMesh() = default;
    TGLMultyMesh(const TGLMultyMesh&) = delete;
    TGLMultyMesh& operator=(const TGLMultyMesh&) = delete;
    virtual ~TGLMultyMesh();

    // Replaces every frame by the meshes of a GMS file. Throws EInOutError or
    // EOutOfMemory; the frames completed before a failure stay. Anything but a regular
    // file fails with "File access denied" unless the options allow pipes.
    void LoadFromFile(const std::string& FileName);
    void LoadFromFile(const std::string& FileName, TGmsLoadReport* report);
    void LoadFromFile(const std::string& FileName, const TGmsLoadOptions& options);

    // Draws the current frame (auto-scaled onto the current matrix, no push or pop)
    // and steps on when Animate is set. Nothing at all without frames.
    void Draw();

    std::int32_t FrameCount() const;
};
