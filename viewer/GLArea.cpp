#include "GLArea.h"

#include "Application.h"
#include "korveldwarf.h"

#include <QResizeEvent>

TGLArea::TGLArea(TfrmGL* form) : QOpenGLWidget(form), form_(form) {
    // Black shows only until the first frame covers it.
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setMouseTracking(true); // moves without a button reach the mouse handler too
}

void TGLArea::SetFrameLoop(bool running) {
    frameLoop_ = running;
    if (running) update();
}

void TGLArea::initializeGL() {
    Guarded([this] { form_->InitContext(); });
}

void TGLArea::resizeGL(int, int) {
    Guarded([this] { form_->FormResize(form_); });
}

void TGLArea::paintGL() {
    Guarded([this] { form_->WMPaint(); });
    if (frameLoop_) update();
}

void TGLArea::resizeEvent(QResizeEvent* event) {
    form_->DockPanel();
    // Qt leaves resizeGL out for an empty size; the projection is set for it all the same.
    if (event->size().isEmpty() && context()) {
        makeCurrent();
        Guarded([this] { form_->FormResize(form_); });
    }
    QOpenGLWidget::resizeEvent(event);
}

void TGLArea::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    Guarded([&] {
        form_->FormMouseDown(form_, MouseButtonOf(event->button()),
                             ShiftStateOf(event->modifiers(), event->buttons()), at.x(), at.y());
    });
}

// The second press of a double click is a press like any other.
void TGLArea::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
}

void TGLArea::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    Guarded([&] {
        form_->FormMouseMove(form_, ShiftStateOf(event->modifiers(), event->buttons()), at.x(),
                             at.y());
    });
}

void TGLArea::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    Guarded([&] {
        form_->FormMouseUp(form_, MouseButtonOf(event->button()),
                           ShiftStateOf(event->modifiers(), event->buttons()), at.x(), at.y());
    });
}
