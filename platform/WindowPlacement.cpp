#include "WindowPlacement.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <memory>

namespace {

xcb_connection_t* X11Connection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    const auto cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// _NET_FRAME_EXTENTS (left, right, top, bottom), when the manager has set it.
bool ReadFrameExtents(xcb_connection_t* connection, xcb_window_t window, QMargins& frame) {
    const xcb_atom_t extents = Atom(connection, "_NET_FRAME_EXTENTS");
    const auto cookie = xcb_get_property(connection, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply(
        xcb_get_property_reply(connection, cookie, nullptr), &free);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16)
        return false;
    const auto* value = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    frame = QMargins(int(value[0]), int(value[2]), int(value[1]), int(value[3]));
    return true;
}

// Asks the manager to set the frame extents before it maps the window.
void RequestFrameExtents(xcb_connection_t* connection, xcb_window_t window) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = window;
    request.type = Atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&request));
    xcb_flush(connection);
}

// A frame is margins around the window, never inside it: a frame still forming can
// read as a 1 x 1 window, which would give negative margins.
bool Plausible(QMargins frame, QSize window) {
    return frame.left() >= 0 && frame.top() >= 0 && frame.right() >= 0 && frame.bottom() >= 0 &&
           frame.left() + frame.right() < window.width() &&
           frame.top() + frame.bottom() < window.height();
}

// The client area's corner on the screen as the X server has it now: Qt's own idea
// of it lags behind while the window is being framed.
QPoint ClientCorner(QWidget* window) {
    xcb_connection_t* connection = X11Connection();
    if (!connection) return window->geometry().topLeft();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const auto cookie = xcb_translate_coordinates(connection, window->winId(), screen->root, 0, 0);
    std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&free)> reply(
        xcb_translate_coordinates_reply(connection, cookie, nullptr), &free);
    return reply ? QPoint(reply->dst_x, reply->dst_y) : window->geometry().topLeft();
}

} // namespace

WindowPlacement::WindowPlacement(QWidget* window, QSize outerSize)
    : QObject(window), window_(window), outerSize_(outerSize) {
    window_->resize(outerSize_);
    window_->installEventFilter(this);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

WindowPlacement::~WindowPlacement() {
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool WindowPlacement::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::Show && !shown_) {
        shown_ = true;
        // The native window exists now and is about to be mapped.
        if (xcb_connection_t* connection = X11Connection()) {
            QMargins known;
            if (ReadFrameExtents(connection, window_->winId(), known) &&
                Plausible(known, outerSize_))
                frame_ = known;
            RequestFrameExtents(connection, window_->winId());
        }
        madeAt_ = ClientCorner(window_);
        PlaceWith(frame_);
    } else if (shown_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
               frame_.isNull() && window_->windowHandle()) {
        // A manager that sets no extents: framing moves the window into its frame.
        const QMargins framed = window_->windowHandle()->frameMargins();
        if (!framed.isNull() && Plausible(framed, window_->frameGeometry().size()))
            TakeFrame(framed);
    }
    return false;
}

bool WindowPlacement::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (!shown_ || eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
    const auto* change = static_cast<const xcb_property_notify_event_t*>(message);
    xcb_connection_t* connection = X11Connection();
    if (!connection || change->window != window_->winId() ||
        change->atom != Atom(connection, "_NET_FRAME_EXTENTS"))
        return false;
    QMargins reported;
    if (ReadFrameExtents(connection, change->window, reported) && Plausible(reported, outerSize_))
        TakeFrame(reported);
    return false;
}

void WindowPlacement::TakeFrame(QMargins frame) {
    if (frame == frame_) return;
    if (MovedByOthers(frame)) {
        frame_ = frame; // the user's place stands
        return;
    }
    PlaceWith(frame);
}

// Where the last placement put it, the client area sits at the frame's corner, or
// inside the frame known then, or inside the one framing has added since; or it is
// still where it was made, until a manager busy framing it has handled the placement.
bool WindowPlacement::MovedByOthers(QMargins newFrame) const {
    const QPoint client = ClientCorner(window_);
    return client != target_ && client != target_ + QPoint(frame_.left(), frame_.top()) &&
           client != target_ + QPoint(newFrame.left(), newFrame.top()) && client != madeAt_;
}

// The client area is placed, not the frame: where a manager puts a frame for a
// requested frame position differs between managers, a client's position does not.
void WindowPlacement::PlaceWith(QMargins frame) {
    frame_ = frame;
    const QRect screen = window_->screen()->geometry();
    target_ = QPoint(screen.left() + (screen.width() - outerSize_.width()) / 2,
                     screen.top() + (screen.height() - outerSize_.height()) / 2);
    window_->setGeometry(
        QRect(target_ + QPoint(frame.left(), frame.top()), outerSize_.shrunkBy(frame)));
}
