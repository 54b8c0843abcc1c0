// The main window's client area: the GL area in its window container, and the wiring
// of the GL area's signals to the window's handlers.

#include "korveldwarf.h"

#include "Application.h"
#include "GLArea.h"

#include <QDropEvent>
#include <QGuiApplication>
#include <QWindow>

#include <memory>

void TfrmGL::BuildClientArea() {
    glArea_ = new TGLArea;
    glArea_->setObjectName(QStringLiteral("GLArea"));
    // A native child takes the window's caption unless it has a title of its own, and
    // then a search for the window by its caption finds two.
    glArea_->setTitle(QStringLiteral("GLArea"));
    clientArea_ = QWidget::createWindowContainer(glArea_, this);
    clientArea_->setObjectName(QStringLiteral("ClientArea"));
    // Neither takes the focus (the window keeps it for its keys) nor drops: a drop
    // over the picture is the window's.
    clientArea_->setFocusPolicy(Qt::NoFocus);
    clientArea_->setAcceptDrops(false);
    // On Wayland the GL window becomes a subsurface of the window's surface, and is
    // told that it is on screen, only if that surface is on screen when the GL window
    // is shown: there the client area waits for the window (WatchWindow).
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) clientArea_->hide();
    glArea_->installEventFilter(this);
    clientArea_->installEventFilter(this);
    ConnectGLArea();
}

void TfrmGL::WatchWindow() {
    windowHandle()->installEventFilter(this);
}

void TfrmGL::ConnectGLArea() {
    connect(glArea_, &TGLArea::ContextReady, this, [this] {
        Guarded([this] { InitContext(); });
        Guarded([this] { FormResize(this); }); // the size is final by now
    });
    connect(glArea_, &TGLArea::Paint, this, [this] { Guarded([this] { WMPaint(); }); });
    connect(glArea_, &TGLArea::MousePressed, this,
            [this](TMouseButton button, TShiftState shift, int x, int y) {
                // A press on the picture activates the window, as one on its widgets does.
                if (QGuiApplication::focusWindow() != windowHandle()) activateWindow();
                Guarded([&] { FormMouseDown(this, button, shift, x, y); });
            });
    connect(glArea_, &TGLArea::MouseMoved, this, [this](TShiftState shift, int x, int y) {
        Guarded([&] { FormMouseMove(this, shift, x, y); });
    });
    connect(glArea_, &TGLArea::MouseReleased, this,
            [this](TMouseButton button, TShiftState shift, int x, int y) {
                Guarded([&] { FormMouseUp(this, button, shift, x, y); });
            });
}

// Every change of the client size, an empty one included, once the context exists
// (its creation runs the first resize step). An X window is at least a pixel high, so
// the GL window goes while the client area is empty, and the frame loop stops with
// it until a resize brings it back.
void TfrmGL::ResizeClientArea() {
    if (clientArea_->isVisible()) glArea_->setVisible(!clientArea_->size().isEmpty());
    if (!glArea_->context()) return;
    glArea_->makeCurrent();
    Guarded([this] { FormResize(this); });
}

bool TfrmGL::eventFilter(QObject* watched, QEvent* event) {
    if (watched == glArea_) return FilterGLAreaEvent(event);
    if (watched == clientArea_ && event->type() == QEvent::Resize) ResizeClientArea();
    // The GL window is made after the panel's window and lies above it until the
    // panel is raised. QWidget::raise sees no sibling to pass and does nothing.
    if (watched == Panel1 && event->type() == QEvent::Show) Panel1->windowHandle()->raise();
    if (watched == windowHandle() && event->type() == QEvent::Expose &&
        windowHandle()->isExposed() && clientArea_->isHidden())
        clientArea_->show();
    return QWidget::eventFilter(watched, event);
}

// Keys and drags that reach the GL window itself are the window's: a key where the
// platform gave the GL window the focus, and every drag over it on Wayland, where the
// pointer's surface is the GL window's own.
bool TfrmGL::FilterGLAreaEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        QCoreApplication::sendEvent(this, event);
        return true;
    case QEvent::DragLeave: {
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(this, &leave);
        return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        ForwardDrag(static_cast<QDropEvent*>(event));
        return true;
    default:
        return false;
    }
}

// The same event in the window's coordinates; the window's answer goes back to the
// platform through the original.
void TfrmGL::ForwardDrag(QDropEvent* drag) {
    const QPointF at = drag->position() + QPointF(clientArea_->pos());
    const auto actions = drag->possibleActions();
    const QMimeData* data = drag->mimeData();
    std::unique_ptr<QDropEvent> forwarded;
    if (drag->type() == QEvent::DragEnter)
        forwarded = std::make_unique<QDragEnterEvent>(at.toPoint(), actions, data, drag->buttons(),
                                                      drag->modifiers());
    else if (drag->type() == QEvent::DragMove)
        forwarded = std::make_unique<QDragMoveEvent>(at.toPoint(), actions, data, drag->buttons(),
                                                     drag->modifiers());
    else
        forwarded =
            std::make_unique<QDropEvent>(at, actions, data, drag->buttons(), drag->modifiers());
    forwarded->setDropAction(drag->dropAction());
    forwarded->setAccepted(drag->isAccepted());
    QCoreApplication::sendEvent(this, forwarded.get());
    drag->setDropAction(forwarded->dropAction());
    drag->setAccepted(forwarded->isAccepted());
}
