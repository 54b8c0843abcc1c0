#pragma once
// The main window's client area: an OpenGL window drawn straight to the screen, with
// no offscreen buffer between a frame and its swap. It owns the context and tells of
// each GL callback and each mouse event by a signal, in the terms the window's
// handlers take; it knows nothing of the window that shows it. Its size follows its
// container's some time later, once the X server confirms it, and an X window is at
// least one pixel high: the client size is the container's, not this window's.

#include "FramePace.h"
#include "InputEvents.h"

#include <QOpenGLWindow>
#include <QTimer>

class TGLArea : public QOpenGLWindow {
    Q_OBJECT

public:
    TGLArea();

    // Frames follow each other for as long as this is on (the default). Tests turn it
    // off and run the frame passes they count with DrawFrame.
    void SetFrameLoop(bool running);
    bool FrameLoop() const { return frameLoop_; }

    // Asks for one frame, drawn at the display's next refresh (FramePace.h), once the
    // events already waiting are handled.
    void RequestFrame();
    // Draws one frame at once: a paint (one frame pass) and a swap.
    void DrawFrame();

signals:
    void ContextReady(); // once, with the new context current
    void Paint();        // every frame, context current, before the swap
    void MousePressed(TMouseButton button, TShiftState shift, int x, int y);
    void MouseMoved(TShiftState shift, int x, int y);
    void MouseReleased(TMouseButton button, TShiftState shift, int x, int y);

protected:
    void initializeGL() override;
    void paintGL() override;
    bool event(QEvent* event) override;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void DrawRequestedFrame();
    void FollowScreen(); // the pace of the screen the window is on

    bool hasOpenGL_; // false where the platform has no OpenGL at all: no picture then
    bool frameLoop_ = true;
    bool framePending_ = false;
    FramePace pace_;
    QTimer paceTimer_; // holds a frame back until its refresh
};
