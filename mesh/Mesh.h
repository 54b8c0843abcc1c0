#pragma once
// Unit Mesh: the two model classes. A TGLMesh is one triangle mesh (one frame of an
// animation); a TGLMultyMesh plays a list of them, one frame per Draw. Both draw in
// OpenGL 1.1 into whatever state the caller has set up: the viewer's GMS files in immediate
// mode, one glBegin/glEnd pair per triangle; the same corners as arrays where a picture is
// drawn offscreen, and for frames imported from models of other formats.

#include "MeshTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct GmsLoadReport;
struct MeshFrame;
struct FigureColours;
class TGLMultyMesh;

// How a GMS frame's triangles reach GL: the viewer's one glBegin/glEnd pair per triangle,
// or the same corners in the same order handed over as arrays, a batch at a time, which
// gives the same pixels and draws a frame of 100,000 triangles in a fraction of the time.
enum class MeshSubmission { PerTriangle, Batched };

// How a tool or a test wants a file loaded; the viewer takes the defaults.
struct GmsLoadOptions {
    GmsLoadReport* Report = nullptr; // filled with what the load saw, when given
    bool AllowPipes = false;         // read pipes, devices and sockets too, not only files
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

    TGLMesh(); // in Mesh.cpp, where a MeshFrame is known
    TGLMesh(const TGLMesh&) = delete;
    TGLMesh& operator=(const TGLMesh&) = delete;
    virtual ~TGLMesh();

    // One glBegin/glEnd pair per triangle, corners in stored order.
    void Draw(bool Smooth) const;
    // The same corners with the same normals as vertex and normal arrays, a batch of
    // triangles at a time, each batch flushed so the driver draws it while the next is set up.
    void DrawBatched(bool Smooth) const;

private:
    friend class GmsParser;
    friend void AssignFrames(TGLMultyMesh& animation, std::vector<MeshFrame>&& frames);
    // The one block that holds the four arrays, taken and released as a whole; for a frame
    // made in memory, the arrays it lacks, zero.
    void* Block = nullptr;
    std::size_t BlockBytes = 0;
    // A frame made in memory, whose own arrays these are: taken over, not copied.
    std::unique_ptr<MeshFrame> Made;
};

// What draws an imported frame in the figure's own colours from GL buffers it keeps in its
// context (FigureBuffers, in look/): `frame` of `animation`, where the current matrix
// stands, lit on both faces.
class FigureDraw {
public:
    virtual void DrawFrame(const TGLMultyMesh& animation, std::int32_t frame, bool smooth) = 0;

protected:
    ~FigureDraw() = default;
};

class TGLMultyMesh {
public:
    std::vector<TGLMesh*>* Meshes = nullptr; // owned; no list until the first load
    std::int32_t CurrentFrame = 0;
    bool Animate = false;
    float Scale = 0.0f; // Extent of the last auto-scaled frame
    bool AutoScale = false;
    bool Smooth = false;
    // Frames imported from a model of another format, not read from a GMS file: drawn as
    // arrays and lit on both faces, since a model's surfaces are often open or wound either
    // way. LoadFromFile clears it; ImportAnimation (ModelImport.h) sets it.
    bool Imported = false;
    // What an imported figure is drawn in: its model's materials and each frame's colour
    // arrays (without materials, the viewer's colours). AssignFrames sets it, LoadFromFile
    // clears it.
    std::shared_ptr<const FigureColours> Colours;

    TGLMultyMesh() = default;
    TGLMultyMesh(const TGLMultyMesh&) = delete;
    TGLMultyMesh& operator=(const TGLMultyMesh&) = delete;
    virtual ~TGLMultyMesh();

    // Replaces every frame by the meshes of a GMS file. Throws EInOutError or
    // EOutOfMemory; the frames completed before a failure stay. Anything but a regular
    // file fails with "File access denied" unless the options allow pipes.
    void LoadFromFile(const std::string& FileName);
    void LoadFromFile(const std::string& FileName, GmsLoadReport* report);
    void LoadFromFile(const std::string& FileName, const GmsLoadOptions& options);

    // Draws the current frame (auto-scaled onto the current matrix, no push or pop)
    // and steps on when Animate is set. Nothing at all without frames. A GMS file's frame
    // goes out as `submission` says (the viewer's Draw(): PerTriangle); an imported one
    // through `imported`, in its Colours, or without it as arrays in the current colour,
    // both lit on both faces, the light model put back after.
    void Draw();
    void Draw(MeshSubmission submission, FigureDraw* imported = nullptr);
    // Frame `frame` (one the animation holds) as Draw draws the current one, auto-scaled by
    // its own Extent when AutoScale is set; the animation's state (CurrentFrame, Scale) stays
    // as it is, so threads with GL contexts of their own may draw frames of one animation
    // side by side.
    void DrawFrame(std::int32_t frame, MeshSubmission submission,
                   FigureDraw* imported = nullptr) const;

    std::int32_t FrameCount() const;
};
