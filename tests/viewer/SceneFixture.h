#pragma once
// A small scene written for one test: each object is a pillar 0.8 wide and 1 high
// (0.2 for the prop, which the frame pass flattens), in the files and folders the
// start-up scene names, inside a private folder that the DOS path mapping points at.

#include "FixtureFolder.h"

#include <QImage>
#include <qopengl.h>

#include <array>
#include <string>

class TGLArea;

class SceneFixture : public FixtureFolder {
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

// Draws one frame (one frame pass) and returns its picture, read back before the swap.
QImage GrabFrame(TGLArea* area);
