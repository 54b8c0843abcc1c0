// The window's placement on a bare X server, where the test plays the window manager:
// it sets the frame extents on the window as a manager does once it has framed it.

#include "WindowPlacement.h"
#include "Application.h"
#include "FloatingPoint.h"

#include <QScreen>
#include <QWidget>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

// Checks where a window ends up and how large it is, with and without a reported frame. Each test
// shows a fresh widget through Show, waits for the centred outer size, then may write frame
// extents over Qt's own X connection and compare the geometry again. The X helpers need the
// application object, so main creates it before the tests run.
const QSize kOuter(600, 400);

// Qt hands out this interface only on its X11 platform; elsewhere the pointer is null.
xcb_connection_t* Connection() {
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// Waits for the server's reply; the 0 has the server create a name it does not know yet. A failed
// request gives XCB_ATOM_NONE.
xcb_atom_t Atom(const char* name) {
    const auto cookie =
        xcb_intern_atom(Connection(), 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(Connection(), cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// What a window manager reports once its frame is on: left, right, top, bottom.
void ReportFrame(QWidget& window, QMargins frame) {
    // QMargins takes left, top, right, bottom, so (4, 22, 4, 5) goes out as 4, 4, 22, 5.
    const uint32_t extents[4] = {uint32_t(frame.left()), uint32_t(frame.right()),
                                 uint32_t(frame.top()), uint32_t(frame.bottom())};
    xcb_change_property(Connection(), XCB_PROP_MODE_REPLACE, window.winId(),
                        Atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 32, 4, extents);
    // xcb queues requests; without the flush the property might not reach the server while the
    // test waits.
    xcb_flush(Connection());
}

bool WindowManagerRuns() {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(Connection())).data;
    const auto cookie = xcb_get_property(Connection(), 0, screen->root,
                                         Atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(Connection(), cookie, nullptr);
    // A missing property still brings a reply, of length zero, so the length decides.
    const bool runs = reply && xcb_get_property_value_length(reply) > 0;
    std::free(reply);
    return runs;
}

// Where the frame's corner goes: the outer size centred on the screen.
QPoint Centred(const QWidget& window) {
    const QRect screen = window.screen()->geometry();
    return {(screen.width() - kOuter.width()) / 2, (screen.height() - kOuter.height()) / 2};
}

} // namespace

class WindowPlacementTest : public QObject {
    Q_OBJECT

    void Show(QWidget& window) {
        new WindowPlacement(&window, kOuter);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

private slots:
    void init() {
        // QtTest calls init before each test, and a skip here passes over that test's body.
        if (WindowManagerRuns()) QSKIP("the test plays the window manager itself");
    }

    void withoutAFrameTheWindowIsTheOuterSizeCentred() {
        QWidget window;
        Show(window);
        QTRY_COMPARE(window.geometry(), QRect(Centred(window), kOuter));
    }

    void theReportedFrameComesOffTheSizeAndTheWindowGoesInside() {
        QWidget window;
        Show(window);
        QTRY_COMPARE(window.geometry(), QRect(Centred(window), kOuter));
        ReportFrame(window, QMargins(4, 22, 4, 5));
        // The frame takes 4 + 4 across and 22 + 5 down, leaving 592 x 373, moved in by its left
        // and top.
        QTRY_COMPARE(window.geometry(),
                     QRect(Centred(window) + QPoint(4, 22), kOuter - QSize(8, 27)));
    }

    // A frame still forming, larger than the window, is no frame.
    void aFrameLargerThanTheWindowIsNotTaken() {
        QWidget window;
        Show(window);
        QTRY_COMPARE(window.geometry(), QRect(Centred(window), kOuter));
        // 300 + 300 is more than the height of 400.
        ReportFrame(window, QMargins(0, 300, 0, 300));
        // The geometry is already the expected one, so a polling compare would pass at once; the
        // fixed wait leaves time for a wrong change to show.
        QTest::qWait(200);
        QCOMPARE(window.geometry(), QRect(Centred(window), kOuter));
    }

    void aWindowTheUserHasMovedStaysWhereItIs() {
        QWidget window;
        Show(window);
        QTRY_COMPARE(window.geometry(), QRect(Centred(window), kOuter));
        window.move(40, 30);
        // The move must have arrived before the frame is reported, or the two could cross.
        QTRY_COMPARE(window.geometry().topLeft(), QPoint(40, 30));
        ReportFrame(window, QMargins(4, 22, 4, 5));
        QTest::qWait(200);
        QCOMPARE(window.geometry(), QRect(QPoint(40, 30), kOuter));
    }
};

int main(int argc, char** argv) {
    SetFloatingPointControl();
    TApplication application(argc, argv);
    WindowPlacementTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "WindowPlacementTest.moc"
