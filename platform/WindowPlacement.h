#pragma once
// The main window's place on the screen: an outer size, frame included, centred on the
// screen when the window is first shown. A window manager frames the window some time
// after it is shown, so the frame is taken from what the manager reports (the frame
// extents it sets on the window, or where framing moves the window when it sets none)
// and the window is placed again with it, unless someone has moved it meanwhile.

#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QSize>

class QWidget;

class WindowPlacement : public QObject, public QAbstractNativeEventFilter {
public:
    // Places `window` at its first show and whenever its frame becomes known.
    WindowPlacement(QWidget* window, QSize outerSize);
    ~WindowPlacement() override;

    // The frame the window was last placed with: none until a window manager reports one.
    QMargins Frame() const { return frame_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void PlaceWith(QMargins frame);
    void TakeFrame(QMargins frame);
    bool MovedByOthers(QMargins newFrame) const;

    QWidget* window_;
    QSize outerSize_;
    bool shown_ = false;
    QMargins frame_;
    QPoint madeAt_; // where the client area was before the first placement
    QPoint target_; // where the frame's top left corner was put
};
