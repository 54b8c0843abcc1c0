#pragma once
// Pictures of a GMS animation, drawn offscreen as the mesh library's TGLMultyMesh::Draw draws
// in the viewer's GL state: its pink clear colour, the one default light, colour material
// with the viewer's colour, auto-scale on, and the turns the viewer gives its figure
// (-90 degrees about X, then 180 about Z). One camera frames the box that every frame
// fills once auto-scaled, so the frames of a sheet share a scale and a place.

#include "Mesh.h"

#include <cstdint>
#include <string>
#include <vector>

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
};

// Throws std::runtime_error for a frame the animation does not hold or no offscreen GL.
Picture RenderAnimation(TGLMultyMesh& animation, const RenderOptions& options);

// The frames a sheet of `cells` shows, evenly spaced from the first to the last; every
// frame once when there are no more frames than cells.
std::vector<int> SheetFrames(int frameCount, int cells);
