#pragma once
// The main window's client area: the OpenGL surface. It owns the context and hands
// each of Qt's GL callbacks, and each mouse event, to the window's handler for it.

#include <QOpenGLWidget>

class TfrmGL;

class TGLArea : public QOpenGLWidget {
public:
    explicit TGLArea(TfrmGL* form);

    // Frames follow each other for as long as this is on (the default). Tests turn it
    // off and run the frame passes they count: every paint, grabFramebuffer's
    // included, is one frame pass.
    void SetFrameLoop(bool running);
    bool FrameLoop() const { return frameLoop_; }

protected:
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;
    void resizeEvent(QResizeEvent* event) override;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TfrmGL* form_;
    bool frameLoop_ = true;
};
