#pragma once
// How a model imported from another format is drawn, in the viewer's frame pass and in
// every offscreen picture alike: from GL buffers, each frame of the animation filled once,
// in the model's own colours where it has them (its materials' base colours, vertex
// colours and textures, modulated by the scene's light) and in the current colour where it
// has none, lit on both sides, since an imported figure's faces may be seen from behind.
// A GMS figure keeps its own stream of GL calls (TGLMultyMesh::Draw).

#include "Mesh.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class FigureBuffers {
public:
    // In the GL context that is current, which must be current whenever this draws and
    // when it is destroyed.
    FigureBuffers() = default;
    ~FigureBuffers();
    FigureBuffers(const FigureBuffers&) = delete;
    FigureBuffers& operator=(const FigureBuffers&) = delete;

    // Frame `frame` of `animation` (an imported one, Imported set, and a frame it holds) at
    // the current matrix, as it stands: no scale, no step.
    void DrawFrame(const TGLMultyMesh& animation, std::int32_t frame, bool smooth);

    // The GL objects freed (the context current).
    void Release();

private:
    struct Batch {
        std::int32_t Texture;      // index into textures_, or -1
        std::int32_t First, Count; // corners
    };
    struct FrameBuffer {
        unsigned Name = 0; // 0: not filled
        bool Smooth = false;
        std::vector<Batch> Batches;
    };

    void Adopt(const TGLMultyMesh& animation);
    void Fill(FrameBuffer& buffer, const TGLMesh& mesh, std::size_t frame, bool smooth) const;

    std::shared_ptr<const ImportedFigure> figure_; // whose buffers these are
    std::vector<unsigned> textures_;
    std::vector<FrameBuffer> frames_;
    std::size_t bytes_ = 0; // the buffers' bytes, within kMostBufferBytes
};

// Draws the current frame of an imported `animation` as TGLMultyMesh::Draw draws a GMS
// one (auto-scaled when AutoScale is set, stepped on when Animate is), through `buffers`.
void DrawImportedFigure(TGLMultyMesh& animation, FigureBuffers& buffers);
