// Keys and the mouse drag: the window's key events and its four handlers.

#include "korveldwarf.h"

#include "Application.h"
#include "BusyCursor.h"
#include "DosPath.h"
#include "GLArea.h"
#include "MenuBarFocus.h"
#include "Scene.h"
#include "Sound.h"

#include <GL/gl.h>

namespace {

// The dance keys: a dance of the figure's own, read into the figure as it is.
struct DanceKey {
    std::uint16_t key;
    const char* path; // relative to the current directory
    std::int32_t points;
};
constexpr DanceKey kDanceKeys[] = {
    {'W', "3/1.gms", 100},
    {'Q', "3/2.gms", 200},
    {'E', "3/3.gms", 300},
    {'A', "3/4.gms", 400},
};

const DanceKey* DanceKeyOf(std::uint16_t key) {
    for (const DanceKey& dance : kDanceKeys)
        if (dance.key == key) return &dance;
    return nullptr;
}

// Reloads the figure's frames where it stands, on the frame it had, and starts or
// stops it: the check mark of "Анимировать" flips with it, not set from it.
void Dance(const DanceKey& dance, QAction* animateItem) {
    if (!DancerMesh) return;
    {
        BusyCursor busy;
        LoadMesh(*DancerMesh, dance.path);
    }
    DancerMesh->AutoScale = true;
    DancerMesh->Smooth = false;
    DancerMesh->Animate = !DancerMesh->Animate;
    animateItem->setChecked(!animateItem->isChecked());
    DancePoints += dance.points;
}

void PauseOrResumeSpin() {
    if (SpinStep != 0.0f) {
        SavedSpinStep = SpinStep;
        SpinStep = 0.0f;
    } else {
        SpinStep = SavedSpinStep;
    }
}

// Positions step in double precision and keep the Single nearest the result, so that
// steps there and back need not return to where they began.
void Step(float& coordinate, double by) {
    coordinate = static_cast<float>(static_cast<double>(coordinate) + by);
}

// Sounds for the figure walking away into the depth. Each cue plays once it is armed
// and the figure is far enough, and arms the next; nothing arms the first.
struct SoundCue {
    long double reachedAt; // DancerPos.Z at or below this
    const char* file;
    bool armed;
};
SoundCue soundCues[] = {
    {-14.0L, "zvuk\\3.wav", false},
    {-17.0L, "zvuk\\4.wav", false},
    {-17.2L, "zvuk\\5.wav", false},
    {-17.4L, "zvuk\\6.wav", false},
};

void PlaySoundCues(float depth) {
    constexpr std::size_t count = std::size(soundCues);
    for (std::size_t i = 0; i < count; ++i) {
        SoundCue& cue = soundCues[i];
        if (!cue.armed || static_cast<long double>(depth) > cue.reachedAt) continue;
        PlaySoundA(MapDosPath(cue.file), SND_LOOP);
        cue.armed = false;
        if (i + 1 < count) soundCues[i + 1].armed = true;
    }
}

// The trees go one way and the prop the other; the figure follows the trees only
// with Shift. While the figure is not behind its start, the colours come on for good.
void MoveAlongZ(bool shift) {
    Step(PropPos.Z, shift ? 0.1 : -0.01);
    Step(FirPos.Z, shift ? -0.1 : 0.1);
    Step(BirchPos.Z, shift ? -0.1 : 0.1);
    Step(OakPos.Z, shift ? -0.1 : 0.1);
    if (shift) Step(DancerPos.Z, -0.1);
    if (DancerPos.Z >= 0.0f) ColourMode = 1;
    PlaySoundCues(DancerPos.Z);
}

} // namespace

// The panel's edit boxes are the window's only controls that take the focus.
bool TfrmGL::ControlHasFocus() const {
    const QWidget* focused = focusWidget();
    return focused && Panel1->isAncestorOf(focused);
}

// The window's keys act only while no control of it has the focus and the menu bar is
// not in use: a key that a focused edit box or the menu bar leaves unused travels on
// to here and stops.
bool TfrmGL::KeysReachForm() const {
    return !ControlHasFocus() && !menuFocus_->InUse();
}

// On activation the first control in tab order that can take the focus gets it,
// unless a control has it already; without one the window keeps the focus itself.
// Holding it (rather than no one holding it) lets the menu bar give it back after a
// command chosen by keyboard, where it would otherwise keep it and swallow the keys.
void TfrmGL::FocusOnActivation() {
    if (ControlHasFocus()) return;
    for (QWidget* next = nextInFocusChain(); next != this; next = next->nextInFocusChain()) {
        if ((next->focusPolicy() & Qt::TabFocus) && next->isVisibleTo(this) && next->isEnabled()) {
            next->setFocus(Qt::ActiveWindowFocusReason);
            return;
        }
    }
    setFocus(Qt::ActiveWindowFocusReason);
}

void TfrmGL::keyPressEvent(QKeyEvent* event) {
    if (!KeysReachForm()) return;
    std::uint16_t Key = VirtualKeyOf(*event);
    const TShiftState Shift = ShiftStateOf(event->modifiers(), QGuiApplication::mouseButtons());
    Guarded([&] { FormKeyDown(this, Key, Shift); });
}

bool TfrmGL::event(QEvent* event) {
    // Alt with a dance letter can also be a menu's access key (Alt+Ф is Alt+A in a
    // Cyrillic layout): the dance key wins.
    if (event->type() == QEvent::ShortcutOverride && KeysReachForm() &&
        DanceKeyOf(VirtualKeyOf(*static_cast<QKeyEvent*>(event)))) {
        event->accept();
        return true;
    }
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::WindowActivate) FocusOnActivation();
    return handled;
}

void TfrmGL::FormKeyDown(QObject*, std::uint16_t& Key, TShiftState Shift) {
    const bool shift = Shift & ssShift;
    if (const DanceKey* dance = DanceKeyOf(Key)) Dance(*dance, N2);
    if (Key == VK_ESCAPE) close();
    if (Key == VK_SPACE) PauseOrResumeSpin();
    if (Key == VK_LEFT) {
        Step(DancerPos.X, shift ? -0.1 : 0.1);
        glArea_->RequestFrame();
    }
    if (Key == VK_RIGHT) {
        Step(DancerPos.Y, shift ? -0.1 : 0.1);
        glArea_->RequestFrame();
    }
    if (Key == VK_UP) {
        MoveAlongZ(shift);
        glArea_->RequestFrame();
    }
}

void TfrmGL::FormMouseDown(QObject*, TMouseButton Button, TShiftState, int X, int) {
    if (Button != TMouseButton::mbLeft) return;
    LastMouseX = X;
    Dragging = 1;
}

// Turns the view at once, one degree per pixel, about an axis a little off the
// vertical. Every frame starts from the view, so the turns add up until a resize.
void TfrmGL::FormMouseMove(QObject*, TShiftState, int X, int) {
    if (Dragging == 0) return;
    glArea_->makeCurrent();
    glRotatef(static_cast<float>(LastMouseX - X), 1.0f, 90.0f, 0.0f);
    LastMouseX = X;
    glArea_->RequestFrame();
}

void TfrmGL::FormMouseUp(QObject*, TMouseButton, TShiftState, int, int) {
    Dragging = 0;
}
