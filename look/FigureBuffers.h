#pragma once
// How a model imported from another format is drawn in the viewer's frame pass and in
// every offscreen picture alike (TGLMultyMesh::Draw hands its frames here): from GL
// buffers, each frame of the animation filled once, in the model's own colours where it
// has them (its materials' base colours and vertex colours, and its textures modulated by
// the lit colour) and in the current colour where it has none, lit on both faces, since a
// model's surfaces are often open or wound either way. A GMS figure keeps its own stream
// of GL calls.

#include "Mesh.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class FigureBuffers final : public FigureDraw {
public:
    // In the GL context that is current, which must be current whenever this draws and
    // when it is destroyed. With `keepFrames`, each frame drawn is kept in a buffer for
    // the next time it comes (the viewer's, which draws them over and over); without, a
    // frame's corners go from memory in parts (a picture, or a video's frames, drawn once
    // each), and only the textures are kept.
    explicit FigureBuffers(bool keepFrames = true) : keepFrames_(keepFrames) {}
    ~FigureBuffers();
    FigureBuffers(const FigureBuffers&) = delete;
    FigureBuffers& operator=(const FigureBuffers&) = delete;

    // Frame `frame` of `animation` (one it holds) at the current matrix, as it stands: no
    // scale, no step. The buffers and textures of an animation drawn before go when
    // another comes.
    void DrawFrame(const TGLMultyMesh& animation, std::int32_t frame, bool smooth) override;

    // The GL objects freed (the context current).
    void Release();

    // One corner as the buffers hold it: its shape, and apart from it, only where the
    // frame is drawn textured or in vertex colours, its paint.
    struct Shape;
    struct Paint;

private:
    struct Batch {
        std::int32_t Material;     // the model's, or -1 for the current colour
        std::int32_t First, Count; // corners
    };
    struct FrameBuffer {
        unsigned Name = 0; // 0: not filled
        bool Smooth = false;
        bool Tints = false;   // the corners' colours are the vertex colours, else the batch's
        bool Painted = false; // with texture points and colours, after the shapes
        std::vector<Batch> Batches;
        std::vector<std::uint32_t> Order; // the faces in the batches' order, while drawn
    };

    void Adopt(const TGLMultyMesh& animation);
    void Plan(FrameBuffer& buffer, const TGLMesh& mesh, std::size_t frame) const;
    unsigned TextureOf(const Batch& batch) const;
    void WriteCorners(Shape* shapes, Paint* paints, const FrameBuffer& buffer, const TGLMesh& mesh,
                      std::size_t frame, bool smooth, std::size_t first, std::size_t count) const;
    void Fill(FrameBuffer& buffer, const TGLMesh& mesh, std::size_t frame, bool smooth) const;

    bool keepFrames_;
    std::shared_ptr<const FigureColours> figure_; // whose buffers these are
    std::vector<unsigned> textures_;
    unsigned white_ = 0; // for what has no texture
    std::vector<FrameBuffer> frames_;
    std::size_t bytes_ = 0; // the buffers' bytes, within kMostBufferBytes
};
