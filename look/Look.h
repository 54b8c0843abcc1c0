#pragma once
// The viewer's look, for everything that draws the scene or one of its objects as the
// viewer does (the viewer itself, gms's pictures, the frame-rate floor, the tests): the GL
// state of its creation, its view, the turns it gives every object and the table of its
// five objects, with the frame pass that draws them. Plain C++ and OpenGL.

#include "FigureBuffers.h"
#include "Mesh.h"

#include <cstdint>
#include <functional>

// A position in scene units.
struct TPosition {
    float X, Y, Z;
};

struct TLookColour {
    float Red, Green, Blue;
};

// The background every frame is cleared to, and the colour every object has until colour
// mode 1 gives each its own.
constexpr TLookColour kBackgroundColour = {1.0f, 0.5f, 0.5f};
constexpr TLookColour kDefaultColour = {0.4f, 0.6f, 0.6f};

// The vertical field of the view, in degrees.
constexpr double kFieldOfView = 40.0;

// One object of the scene: its file, where it stands at start, its turn about its own Z
// axis and its colour in colour mode 1 (none for the prop, which keeps the fir's).
struct TSceneObjectLook {
    const char* DosPath;   // where the program was first written: "D:\prog\opengl\Ch04\..."
    const char* SceneFile; // the same file within the scene folder
    TPosition Start;
    float TurnAboutZ;
    const TLookColour* Colour;
};

// Figure, birch, oak, fir and prop, in the order of loading and drawing.
constexpr int kSceneObjectCount = 5;
extern const TSceneObjectLook kSceneObjects[kSceneObjectCount];
constexpr int kFigureIndex = 0;
constexpr int kPropIndex = 4;

// The GL state the creation step sets once the context exists: depth test, the one
// default light, colour material, normalised normals and the default colour.
void InitLook();

// The clear colour: the pink, or a transparent black for a picture without a background.
void SetClearColour(bool transparent = false);

// The viewport in pixels, the 40-degree perspective of `aspect` from 3 to 13 units, and the
// view: the modelview matrix a translation by (0, 0, -5).
void SetUpView(int pixelWidth, int pixelHeight, double aspect);

// The turns every object gets after its translation: -90 degrees about X (GMS files are
// Z-up), then `turnAboutZ` about Z.
void TurnObject(float turnAboutZ);

// What the frame pass draws: each object's mesh (none for an empty slot) where it stands.
struct TPlacedObject {
    TGLMultyMesh* Mesh;
    TPosition Position;
};

// Clears the frame and draws the five objects relative to the current modelview matrix,
// which it leaves as it found it. The prop's Animate is inverted before its step, so each
// of its frames shows for two passes; `figurePlaced` runs right after the figure's
// translation. With `colourMode` 1 each object but the prop gets its own colour. An
// imported object (Imported set) is drawn through `imported`, in its own colours where it
// has them; without it, as a GMS object is.
void DrawFramePass(const TPlacedObject (&objects)[kSceneObjectCount], std::int32_t colourMode,
                   const std::function<void()>& figurePlaced = {},
                   FigureBuffers* imported = nullptr);
