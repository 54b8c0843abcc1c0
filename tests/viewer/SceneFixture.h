#pragma once
// A small scene written for one test: each object is the same box, 1 high and off
// centre, in the files and folders the start-up scene names, inside a private folder
// that the DOS path mapping points at.

#include "MeshTypes.h"
#include "TempFolder.h"

#include <QImage>
#include <QPointF>
#include <QStringList>
#include <QVector3D>
#include <qopengl.h>

#include <array>
#include <memory>
#include <string>

class TGLArea;
class TfrmGL;

// The box's corners, in the object's own coordinates (Z up).
extern const TVertex kBoxLow;
extern const TVertex kBoxHigh;

class SceneFixture : public TempFolder {
public:
    explicit SceneFixture(int propFrames = 3);
    ~SceneFixture();
};

// Deletes the five scene objects and empties their slots, and gives the spin its
// values of program load, as before the first start.
void ClearScene();

// A matrix of the GL area's context, column by column, read back with glGetDoublev.
using Matrix = std::array<GLdouble, 16>;
Matrix ReadMatrix(TGLArea* area, GLenum which);

// The view that every resize sets: a translation by (0, 0, -5).
extern const Matrix kView;

// Equal to within the rounding of the GL's single-precision arithmetic.
bool Near(const Matrix& a, const Matrix& b);

// Where a scene point shows in a picture of the GL area, through the view and the
// projection now in force.
QPointF PixelOf(TGLArea* area, const QImage& picture, const QVector3D& point);

// Shows the main window and waits until it is exposed, active and in its place (a
// window manager frames it some time after it is shown, and it is placed again then);
// then turns the frame loop off and lets the paints of showing pass. False if the
// window never got there.
bool OpenWindow(TfrmGL& form);

// Frame passes since the last call, after a short wait: each one advances the spin by
// its step of 1.
int PassesSince(float& angle);
// Draws one frame (one frame pass) and returns its picture, read back before the swap.
QImage GrabFrame(TGLArea* area);

class DanceFolder;

// What the window tests of keys, menu commands and drops each start from: a scene of their
// own, a folder of dance files made the current directory, and the real window, with the
// texts of the error boxes it would show. A test class derives from it beside QObject.
class WindowFixture {
protected:
    WindowFixture();
    ~WindowFixture();

    // The error box's texts go to `errors` instead of a box; once, in initTestCase.
    void CatchErrorBoxes();
    // A fresh scene and dance folder, and no errors yet.
    void NewScene();
    // The window over that scene, shown and in its place; false if it never got there.
    bool OpenForm();
    // The window, the scene's objects, the folder and the scene, in that order.
    void CloseAll();

    std::unique_ptr<SceneFixture> scene;
    std::unique_ptr<DanceFolder> dances;
    std::unique_ptr<TfrmGL> form;
    QStringList errors;
};
