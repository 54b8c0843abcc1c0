/*
 * Sets the fixed-function GL state, the view and the placement of the five scene objects. InitLook
 * needs a current context; SetUpView then loads the projection and the camera, and DrawFramePass
 * multiplies each object's translation, turns and scale onto that camera matrix.
 */
#include "Look.h"

#include <GL/gl.h>
#include <GL/glu.h>

namespace {

constexpr LookColour kBlue = {0.0f, 0.0f, 1.0f};
constexpr LookColour kRed = {1.0f, 0.0f, 0.0f};
constexpr LookColour kGreen = {0.0f, 1.0f, 0.0f};
constexpr LookColour kYellow = {1.0f, 1.0f, 0.0f};

} // namespace

const SceneObjectLook kSceneObjects[kSceneObjectCount] = {
    {"3/1.gms", {0.0f, 0.0f, 0.0f}, 180.0f, &kBlue},
    {"tree/bereza.gms", {2.0f, 0.0f, 0.0f}, 90.0f, &kRed},
    {"tree/dub.gms", {2.0f, 0.0f, -7.0f}, 90.0f, &kGreen},
    {"tree/elka.gms", {-2.0f, 0.0f, -7.0f}, 90.0f, &kYellow},
    {"12.gms", {0.0f, 1.3f, 0.0f}, 180.0f, nullptr},
};

void InitLook() {
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_COLOR_MATERIAL);
    // Keeps normals at unit length for the lighting after the prop's uneven glScalef.
    glEnable(GL_NORMALIZE);
    glColor3f(kDefaultColour.Red, kDefaultColour.Green, kDefaultColour.Blue);
}

void SetClearColour(bool transparent) {
    if (transparent)
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    else
        glClearColor(kBackgroundColour.Red, kBackgroundColour.Green, kBackgroundColour.Blue, 1.0f);
}

void SetUpView(const PixelArea& area, double aspect, const Camera& camera) {
    glViewport(area.X, area.Y, area.Width, area.Height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(kFieldOfView, aspect, camera.NearPlane, camera.FarPlane);
    // Modelview stays the selected matrix, which the translations and turns of the drawing
    // functions rely on.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The world moves by the negated camera: kViewerCamera gives (0, 0, -5), so the oak's origin
    // at z = -7 lies 12 units in front of the eye, inside the far plane at 13.
    glTranslatef(static_cast<float>(-camera.Centre[0]), static_cast<float>(-camera.Centre[1]),
                 static_cast<float>(-camera.Centre[2] - camera.Distance));
}

void SetUpView(int pixelWidth, int pixelHeight, double aspect) {
    SetUpView({0, 0, pixelWidth, pixelHeight}, aspect, kViewerCamera);
}

void TurnObject(float turnAboutZ) {
    // GL applies the last turn to the vertices first, so an object spins about its own Z before
    // the -90 about X takes (0, 0, 1) to (0, 1, 0).
    glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
    glRotatef(turnAboutZ, 0.0f, 0.0f, 1.0f);
}

namespace {

// What an object of the table has before its mesh: its turns, the prop's squash, its colour
// in colour mode 1.
void PlaceSceneObject(int index, std::int32_t colourMode) {
    const SceneObjectLook& look = kSceneObjects[index];
    TurnObject(look.TurnAboutZ);
    // Issued after the turns, so it squashes along the mesh's own axes: X to half, Z (its height)
    // to a fifth.
    if (index == kPropIndex) glScalef(0.5f, 1.0f, 0.2f);
    if (colourMode == 1 && look.Colour)
        glColor3f(look.Colour->Red, look.Colour->Green, look.Colour->Blue);
}

} // namespace

void DrawSceneObject(int index, TGLMultyMesh* mesh, std::int32_t colourMode, FigureDraw* imported) {
    PlaceSceneObject(index, colourMode);
    if (mesh) mesh->Draw(MeshSubmission::PerTriangle, imported);
}

void DrawSceneObjectFrame(int index, const TGLMultyMesh& mesh, std::int32_t frame,
                          std::int32_t colourMode, MeshSubmission submission,
                          FigureDraw* imported) {
    PlaceSceneObject(index, colourMode);
    mesh.DrawFrame(frame, submission, imported);
}

void DrawFramePass(const PlacedObject (&objects)[kSceneObjectCount], std::int32_t colourMode,
                   const std::function<void()>& figurePlaced, FigureDraw* imported) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (int i = 0; i < kSceneObjectCount; ++i) {
        TGLMultyMesh* mesh = objects[i].Mesh;
        const ScenePosition& at = objects[i].Position;
        if (i == kPropIndex && mesh) mesh->Animate = !mesh->Animate;

        glPushMatrix();
        glTranslatef(at.X, at.Y, at.Z);
        if (i == kFigureIndex && figurePlaced) figurePlaced();
        DrawSceneObject(i, mesh, colourMode, imported);
        // Restores the matrix but not the colour, so in colour mode 1 the fir's yellow still holds
        // when the prop is drawn.
        glPopMatrix();
    }
}
