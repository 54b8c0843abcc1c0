#pragma once
// Pictures of an animation (a GMS file's or a model's), drawn offscreen through the look's
// own DrawSceneObjectFrame as the viewer draws its figure, in the viewer's GL state: its pink
// clear colour, the one default light, colour material with the viewer's colour,
// auto-scale on, and the figure's turns. Only the camera differs from the viewer's: one
// camera frames the box that every frame fills once auto-scaled, so the frames of a sheet
// share a scale and a place. A GMS frame's triangles go out in batches of arrays (the same
// pixels as the viewer's one glBegin each). The animation's Smooth and AutoScale are set
// once, before its frames are drawn; its CurrentFrame and Animate stay as they are, each
// frame being drawn by its number.

#include "FigureBuffers.h"
#include "Look.h"
#include "Mesh.h"
#include "Offscreen.h"

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// Frames asked for that the animation does not hold; the caller names the file.
class ENoSuchFrames : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Picture {
    int Width = 0, Height = 0;
    std::vector<std::uint8_t> Rgba; // top row first
};

struct RenderOptions {
    int Width = 800, Height = 600;
    int Frame = 0;
    bool Smooth = false;
    int Columns = 0, Rows = 0; // a contact sheet when both are above 0
    bool Transparent = false;  // a clear background instead of the viewer's pink
    bool Plain = false;        // an imported model in the viewer's colours, not its own
};

// Throws ENoSuchFrames for a frame the animation does not hold, std::runtime_error for no
// offscreen GL. Drawn into `context` where given (one PrepareContext made with these
// options, while the animation was read), else into a context of its own.
Picture RenderAnimation(TGLMultyMesh& animation, const RenderOptions& options,
                        std::unique_ptr<OffscreenContext> context = nullptr);

// An offscreen context of the options' size in the viewer's state, current on this thread,
// with one triangle drawn as a GMS frame's, or an imported one's when `imported`: a software
// driver compiles its shaders for the state at the first draw (some 40 ms), which a caller
// can have done while it reads the file.
std::unique_ptr<OffscreenContext> PrepareContext(const RenderOptions& options,
                                                 bool imported = false);

// The frames a sheet of `cells` shows, evenly spaced from the first to the last; every
// frame once when there are no more frames than cells.
std::vector<int> SheetFrames(int frameCount, int cells);

// The animation as pictures draw it: Smooth as the options say, AutoScale on. Written only
// where they differ, so that threads drawing an animation set up before them only read it.
void SetUpAnimation(TGLMultyMesh& animation, const RenderOptions& options);

// Frame `frame` of the animation drawn as the viewer draws its figure (it stands at the
// origin, auto-scaled when the animation's AutoScale is set, as our pictures set it), seen
// by `camera`, into `area` of the current context's picture; the depth buffer is the
// caller's to clear. An imported one through `imported`, which keeps its buffers in this
// context from draw to draw. The animation is only read, so threads with contexts of their
// own can draw its frames side by side.
void DrawFigureFrame(const TGLMultyMesh& animation, int frame, const Camera& camera,
                     const PixelArea& area, FigureDraw* imported = nullptr);

// The frames of one animation drawn one after another, each exactly as RenderAnimation
// draws it alone; the context, the state and the camera are set up once, for videos.
class FrameDrawer {
public:
    // Throws std::runtime_error when there is no offscreen GL.
    FrameDrawer(TGLMultyMesh& animation, const RenderOptions& options);
    // Into a context that PrepareContext made with these options.
    FrameDrawer(TGLMultyMesh& animation, const RenderOptions& options,
                std::unique_ptr<OffscreenContext> context);

    // The picture of `frame` (a frame the animation holds), the top row first.
    std::vector<std::uint8_t> Draw(int frame);
    // The same into `rgba` (Width x Height x 4 bytes), the bottom row first as GL reads it.
    void DrawBottomUp(int frame, std::uint8_t* rgba);

private:
    void DrawAt(int frame);

    TGLMultyMesh& animation_;
    int width_, height_;
    std::unique_ptr<OffscreenContext> context_;
    FigureBuffers imported_{false}; // in context_, gone before it; each frame drawn once
    Camera camera_;
};
