#pragma once
// The menu bar holds the keyboard focus only while one of its drop-downs is open. Qt's
// menu bar takes the focus for a keyboard mode (after Escape closes a drop-down, or
// after Alt) that this style does not show, and, when it cannot tell where the focus
// came from, keeps it after that mode ends: invisibly, swallowing Escape and the access
// keys, and handing the window's keys nowhere, even after the window is activated
// again. Here the focus goes back to where it was as soon as no drop-down is open.

#include <QObject>
#include <QPointer>

class QMenuBar;
class QWidget;

class MenuBarFocus : public QObject {
public:
    // Watches the bar, its drop-downs and its window for as long as the bar lives.
    explicit MenuBarFocus(QMenuBar* bar);

    // A drop-down is open: then the keys are the menu's.
    bool InUse() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool BarHoldsFocus() const;
    void GiveBackIfIdle();
    void GiveBack();

    QMenuBar* bar_;
    QWidget* window_;
    QPointer<QWidget> lastFocus_; // the last widget of the window, not the bar, to hold it
};
