#include "GLArea.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QPaintEvent>
#include <QScreen>

#include <chrono>

namespace {

// A context made and thrown away at once: without one the platform has no OpenGL, and
// Qt's own painting of the window would fail on the missing context.
bool PlatformHasOpenGL() {
    QOpenGLContext probe;
    return probe.create();
}

} // namespace

TGLArea::TGLArea()
    : QOpenGLWindow(NoPartialUpdate), hasOpenGL_(PlatformHasOpenGL()),
      pace_(0.0, FramePace::WaitsInThisEnvironment()) {
    // The keyboard focus stays with the main window: a click on the picture moves it
    // nowhere, so keys reach the window's handler and a focused edit box keeps them.
    setFlag(Qt::WindowDoesNotAcceptFocus);
    paceTimer_.setSingleShot(true);
    paceTimer_.setTimerType(Qt::PreciseTimer);
    connect(&paceTimer_, &QTimer::timeout, this, &TGLArea::DrawRequestedFrame);
    FollowScreen();
    connect(this, &QWindow::screenChanged, this, &TGLArea::FollowScreen);
}

void TGLArea::FollowScreen() {
    pace_ =
        FramePace(screen() ? screen()->refreshRate() : 0.0, FramePace::WaitsInThisEnvironment());
}

void TGLArea::SetFrameLoop(bool running) {
    frameLoop_ = running;
    if (running) RequestFrame();
}

// Qt's own update request waits a few milliseconds after each frame on X11, whatever
// the display's refresh; a queued call runs once the waiting events are handled, as a
// paint message does, and a timer holds it back to the refresh where the swap does not.
// The input between two frames is never starved.
void TGLArea::RequestFrame() {
    if (framePending_) return;
    framePending_ = true;
    const auto wait = pace_.WaitBeforeFrame(FramePace::Clock::now());
    if (wait > FramePace::Clock::duration::zero())
        paceTimer_.start(std::chrono::ceil<std::chrono::milliseconds>(wait));
    else
        QMetaObject::invokeMethod(this, &TGLArea::DrawRequestedFrame, Qt::QueuedConnection);
}

// The loop stops while the window is not on screen (minimised) or has no area; the
// expose or the resize that ends that asks for the next frame.
void TGLArea::DrawRequestedFrame() {
    framePending_ = false;
    if (isExposed() && !size().isEmpty()) DrawFrame();
}

void TGLArea::DrawFrame() {
    if (!hasOpenGL_) return;
    QPaintEvent paint(QRect(QPoint(0, 0), size()));
    QCoreApplication::sendEvent(this, &paint);
}

void TGLArea::initializeGL() {
    emit ContextReady();
}

void TGLArea::paintGL() {
    emit Paint();
    if (frameLoop_) RequestFrame();
}

// Without OpenGL every path into Qt's painting of the window stays shut: each of them
// would make the missing context current and call through it.
bool TGLArea::event(QEvent* event) {
    if (!hasOpenGL_) {
        switch (event->type()) {
        case QEvent::Expose:
        case QEvent::Resize:
        case QEvent::UpdateRequest:
        case QEvent::Paint:
            return true;
        default:
            break;
        }
    }
    return QOpenGLWindow::event(event);
}

void TGLArea::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    emit MousePressed(MouseButtonOf(event->button()),
                      ShiftStateOf(event->modifiers(), event->buttons()), at.x(), at.y());
}

// The second press of a double click is a press like any other.
void TGLArea::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
}

void TGLArea::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    emit MouseMoved(ShiftStateOf(event->modifiers(), event->buttons()), at.x(), at.y());
}

void TGLArea::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    emit MouseReleased(MouseButtonOf(event->button()),
                       ShiftStateOf(event->modifiers(), event->buttons()), at.x(), at.y());
}
