// The frame pass: what every paint of the GL area draws. Each object is placed
// relative to the view matrix inside a push and pop of its own, so a frame leaves the
// view as it found it.

#include "korveldwarf.h"

#include "FloatToStr.h"
#include "Scene.h"

#include <GL/gl.h>

namespace {

struct Colour {
    GLfloat red, green, blue;
};

const Colour kBlue = {0.0f, 0.0f, 1.0f};
const Colour kRed = {1.0f, 0.0f, 0.0f};
const Colour kGreen = {0.0f, 1.0f, 0.0f};
const Colour kYellow = {1.0f, 1.0f, 0.0f};

// One object's step: where it stands, how it turns, and its colour in colour mode 1
// (none for the prop, which keeps the fir's).
struct ObjectStep {
    TGLMultyMesh** object;
    const TPosition* position;
    GLfloat turnAboutZ;
    const Colour* colour;
};

const ObjectStep kSteps[] = {
    {&DancerMesh, &DancerPos, 180.0f, &kBlue}, {&BirchMesh, &BirchPos, 90.0f, &kRed},
    {&OakMesh, &OakPos, 90.0f, &kGreen},       {&FirMesh, &FirPos, 90.0f, &kYellow},
    {&PropMesh, &PropPos, 180.0f, nullptr},
};

// A box given a text shows its start, as an edit control does; Qt's puts the cursor at
// the end and shows the tail of a long number.
void SetBoxText(QLineEdit* box, float value) {
    const QString text = FloatToStr(value);
    if (box->text() == text) return;
    box->setText(text);
    box->setCursorPosition(0);
}

} // namespace

void TfrmGL::WMPaint() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (const ObjectStep& step : kSteps) {
        TGLMultyMesh* object = *step.object;
        // The prop shows each of its frames for two passes.
        if (step.object == &PropMesh && object) object->Animate = !object->Animate;

        glPushMatrix();
        glTranslatef(step.position->X, step.position->Y, step.position->Z);
        if (step.object == &DancerMesh) WritePanelTexts();
        glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
        glRotatef(step.turnAboutZ, 0.0f, 0.0f, 1.0f);
        if (step.object == &PropMesh) glScalef(0.5f, 1.0f, 0.2f);
        if (ColourMode == 1 && step.colour)
            glColor3f(step.colour->red, step.colour->green, step.colour->blue);
        if (object) object->Draw();
        glPopMatrix();
    }
    AdvanceSpin();
}

// The figure's position, written every frame whether the panel is shown or not.
void TfrmGL::WritePanelTexts() {
    SetBoxText(Edit1, DancerPos.X);
    SetBoxText(Edit2, DancerPos.Y);
    SetBoxText(Edit3, DancerPos.Z);
}
