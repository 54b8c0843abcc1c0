#pragma once
// The menu bar holds the keyboard focus only while it is in use, as the old menus did.
// Qt's menu bar takes the focus for its keyboard mode (after Escape closes a drop-down,
// or after Alt) and, when it cannot tell where the focus came from, keeps it once that
// mode ends: invisibly, swallowing Escape and the access keys, and handing the window's
// keys nowhere, even after the window is activated again.

#include <QObject>
#include <QPointer>

class QMenuBar;
class QWidget;

class TMenuBarFocus : public QObject {
public:
    // Watches the bar, its drop-downs and its window for as long as the bar lives.
    explicit TMenuBarFocus(QMenuBar* bar);

    // A drop-down of the bar is open, or the bar shows its keyboard mode (a title
    // highlighted): then the keys are the bar's.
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
