#pragma once
// The viewer's look, for everything that draws the scene or one of its objects as the
// viewer does (the viewer itself, gms's pictures, the frame-rate floor, the tests): the GL
// state of its creation, its view, the turns it gives every object and the table of its
// five objects, with the frame pass that draws them. The viewer's frame pass and every
// offscreen picture place an object by one function (DrawSceneObject and
// DrawSceneObjectFrame share it), draw it by TGLMultyMesh's one DrawFrame and set their
// view through SetUpView. Plain C++ and OpenGL.

#include "Mesh.h"

#include <array>
#include <cstdint>
#include <functional>

// A position in scene units.
struct ScenePosition {
    float X, Y, Z;
};

struct LookColour {
    float Red, Green, Blue;
};

// The background every frame is cleared to, and the colour every object has until colour
// mode 1 gives each its own.
constexpr LookColour kBackgroundColour = {1.0f, 0.5f, 0.5f};
constexpr LookColour kDefaultColour = {0.4f, 0.6f, 0.6f};

// The vertical field of the view, in degrees.
constexpr double kFieldOfView = 40.0;

// One object of the scene: its file, where it stands at start, its turn about its own Z
// axis and its colour in colour mode 1 (none for the prop, which keeps the fir's).
struct SceneObjectLook {
    // Within the scene folder, the folder the program was first written in
    // ("D:\prog\opengl\Ch04\", see DosPath.h).
    const char* SceneFile;
    ScenePosition Start;
    float TurnAboutZ;
    const LookColour* Colour;
};

// Figure, birch, oak, fir and prop, in the order of loading and drawing.
constexpr int kSceneObjectCount = 5;
extern const SceneObjectLook kSceneObjects[kSceneObjectCount];
constexpr int kFigureIndex = 0;
constexpr int kPropIndex = 4;

// The GL state the creation step sets once the context exists: depth test, the one
// default light, colour material, normalised normals and the default colour.
void InitLook();

// The clear colour: the pink, or a transparent black for a picture without a background.
void SetClearColour(bool transparent = false);

// A camera on the +Z side looking down -Z at `Centre` from `Distance` away, seeing from
// `NearPlane` to `FarPlane` units in front of it.
struct Camera {
    std::array<double, 3> Centre{0, 0, 0};
    double Distance = 5.0;
    double NearPlane = 3.0, FarPlane = 13.0;
};

// The viewer's: 5 units back from the origin, seeing from 3 to 13 units.
constexpr Camera kViewerCamera{};

// A rectangle of the drawing in pixels, from the bottom left as GL counts.
struct PixelArea {
    int X = 0, Y = 0, Width = 0, Height = 0;
};

// The viewport, the 40-degree perspective of `aspect` over the camera's planes, and the
// view: the modelview matrix the camera's translation.
void SetUpView(const PixelArea& area, double aspect, const Camera& camera);
// The viewer's view: the whole drawing through kViewerCamera.
void SetUpView(int pixelWidth, int pixelHeight, double aspect);

// The turns every object gets after its translation: -90 degrees about X (GMS files are
// Z-up), then `turnAboutZ` about Z.
void TurnObject(float turnAboutZ);

// Object `index` of the table drawn where the current matrix stands, as the viewer's frame
// pass draws it: its turns, the prop's squash, its colour in colour mode 1, then its mesh's
// Draw (nothing for an empty slot), which steps it on: a GMS file's triangles one
// glBegin/glEnd pair each, an imported one's through `imported`.
void DrawSceneObject(int index, TGLMultyMesh* mesh, std::int32_t colourMode,
                     FigureDraw* imported = nullptr);
// The same with frame `frame` of `mesh`, which stays as it is (TGLMultyMesh::DrawFrame), its
// triangles sent as `submission` says: for pictures and videos drawn offscreen.
void DrawSceneObjectFrame(int index, const TGLMultyMesh& mesh, std::int32_t frame,
                          std::int32_t colourMode, MeshSubmission submission,
                          FigureDraw* imported = nullptr);

// What the frame pass draws: each object's mesh (none for an empty slot) where it stands.
struct PlacedObject {
    TGLMultyMesh* Mesh;
    ScenePosition Position;
};

// Clears the frame and draws the five objects relative to the current modelview matrix,
// which it leaves as it found it. The prop's Animate is inverted before its step, so each
// of its frames shows for two passes; `figurePlaced` runs right after the figure's
// translation. With `colourMode` 1 each object but the prop gets its own colour. A GMS
// file's triangles go out one glBegin/glEnd pair each; an imported object's through
// `imported` (see TGLMultyMesh::Draw).
void DrawFramePass(const PlacedObject (&objects)[kSceneObjectCount], std::int32_t colourMode,
                   const std::function<void()>& figurePlaced = {}, FigureDraw* imported = nullptr);
