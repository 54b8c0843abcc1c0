// The frame pass: what every paint of the GL area draws, the scene in the viewer's look,
// relative to the view matrix, which it leaves as it found it.

#include "korveldwarf.h"

#include "FloatToStr.h"
#include "Scene.h"

namespace {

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
    PlacedObject objects[kSceneObjectCount];
    for (int i = 0; i < kSceneObjectCount; ++i)
        objects[i] = {*kSceneSlots[i], *kScenePositions[i]};
    DrawFramePass(
        objects, ColourMode, [this] { WritePanelTexts(); }, importedFigure_.get());
    AdvanceSpin();
}

// The figure's position, written every frame whether the panel is shown or not.
void TfrmGL::WritePanelTexts() {
    SetBoxText(Edit1, DancerPos.X);
    SetBoxText(Edit2, DancerPos.Y);
    SetBoxText(Edit3, DancerPos.Z);
}
