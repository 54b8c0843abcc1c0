#include "MenuBarFocus.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QWindow>

namespace {

// A widget of the window, or a native window shown in it (a GL surface in a container).
bool BelongsTo(QObject* object, QWidget* window) {
    if (auto* widget = qobject_cast<QWidget*>(object)) return widget->window() == window;
    const QWindow* top = window->windowHandle();
    for (auto* native = qobject_cast<QWindow*>(object); native && top; native = native->parent())
        if (native->parent() == top) return true;
    return false;
}

} // namespace

MenuBarFocus::MenuBarFocus(QMenuBar* bar) : QObject(bar), bar_(bar), window_(bar->window()) {
    bar_->installEventFilter(this);
    window_->installEventFilter(this);
    qApp->installEventFilter(this); // presses anywhere in the window, its GL surface included
    for (QAction* title : bar_->actions())
        if (QMenu* dropDown = title->menu())
            // Checked once the drop-down has gone and the bar has settled.
            connect(dropDown, &QMenu::aboutToHide, this,
                    [this] { QTimer::singleShot(0, this, [this] { GiveBackIfIdle(); }); });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && now != bar_ && now->window() == window_) lastFocus_ = now;
    });
}

// The bar's keyboard mode without an open drop-down (after Escape closed one, or after
// Alt alone) shows nothing in this style, so it holds no keys: they go to the window.
bool MenuBarFocus::InUse() const {
    return QApplication::activePopupWidget() != nullptr;
}

bool MenuBarFocus::BarHoldsFocus() const {
    return window_->focusWidget() == bar_;
}

bool MenuBarFocus::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        if (watched != bar_ || !BarHoldsFocus()) break;
        if (!InUse()) {
            // The focus the bar kept: the key goes where the focus belongs.
            GiveBack();
            QCoreApplication::sendEvent(window_->focusWidget() ? window_->focusWidget() : window_,
                                        event);
            return true;
        }
        break;
    case QEvent::MouseButtonPress:
        // A press elsewhere in the window takes the focus from the bar (the bar's own
        // presses and those in an open drop-down are the bar's).
        if (watched != bar_ && BarHoldsFocus() && !QApplication::activePopupWidget() &&
            BelongsTo(watched, window_) && !bar_->isAncestorOf(qobject_cast<QWidget*>(watched)))
            GiveBack();
        break;
    case QEvent::WindowDeactivate:
        // So does losing the activation; Qt would give the bar the focus back with the
        // next activation.
        if (watched == window_ && BarHoldsFocus() && !QApplication::activePopupWidget()) GiveBack();
        break;
    default:
        break;
    }
    return false;
}

void MenuBarFocus::GiveBackIfIdle() {
    if (BarHoldsFocus() && !InUse()) GiveBack();
}

// To the widget that had the focus before the bar took it, if it can still hold it;
// otherwise to the window itself. Leaving the bar also ends its keyboard mode.
void MenuBarFocus::GiveBack() {
    QWidget* target = lastFocus_;
    if (!target || target->window() != window_ || !target->isVisible() || !target->isEnabled())
        target = window_;
    target->setFocus(Qt::OtherFocusReason);
}
