#pragma once
// Unit korveldwarf: the main window frmGL. It shows the scene through an OpenGL
// client area under a Cyrillic menu, with a hidden panel of edit boxes over the top
// of the picture. The scene it draws lives in Scene.h.

#include "InputEvents.h"
#include "OpenDialog.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include <cstdint>
#include <string>

class QOpenGLContext;
class TGLArea;

class TfrmGL : public QWidget {
    friend class TGLArea;

public:
    TfrmGL();
    ~TfrmGL() override;

    // Menu bar: N1 (a drop-down holding N21), N2, NSmooth, N22, N4.
    QMenuBar* MainMenu1;
    QAction* N1;
    QAction* N21;
    QAction* N2;
    QAction* NSmooth;
    QAction* N22;
    QAction* N31;
    QAction* ballet1;
    QAction* chacha1;
    QAction* dancehop1;
    QAction* l1;
    QAction* N3;
    QAction* N11;
    QAction* N23;
    QAction* N32;
    QAction* N4;
    QAction* N5;
    QAction* N6;
    QAction* N7;

    TOpenDialog OpenDialog;

    // The toolbar panel, laid over the top of the picture, and its edit boxes.
    QWidget* Panel1;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QLineEdit* Edit3;
    QLineEdit* Edit4;
    QLineEdit* Edit5;
    QLineEdit* Edit6;
    QLineEdit* Edit7;

    TGLArea* GLArea() const { return glArea_; }

    // Creation, GL set-up, resize, frame pass and teardown.
    void FormCreate(QObject* Sender);
    void FormResize(QObject* Sender);
    void FormDestroy(QObject* Sender);
    void InitContext(); // the context's part of the creation step, once it exists
    void WMPaint();     // the frame pass

    // Keyboard and mouse (KeyboardMouse.cpp).
    void FormKeyDown(QObject* Sender, std::uint16_t& Key, TShiftState Shift);
    void FormMouseDown(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void FormMouseMove(QObject* Sender, TShiftState Shift, int X, int Y);
    void FormMouseUp(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);

    // Menu commands (MenuCommands.cpp).
    void N1Click(QObject* Sender);
    void N2Click(QObject* Sender);
    void NSmoothClick(QObject* Sender);
    void N31Click(QObject* Sender);
    void ballet1Click(QObject* Sender);
    void chacha1Click(QObject* Sender);
    void dancehop1Click(QObject* Sender);
    void l1Click(QObject* Sender);
    void N11Click(QObject* Sender);
    void N23Click(QObject* Sender);
    void N32Click(QObject* Sender);
    void N5Click(QObject* Sender);
    void N6Click(QObject* Sender);
    void N7Click(QObject* Sender);

    // A file given on the command line or dropped on the window becomes the figure by
    // the load command's steps (MenuCommands.cpp).
    void OpenFigureFile(const std::string& path);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildMenu();
    void BuildPanel();
    void LayOutClientArea();
    void DockPanel(); // the panel spans the client area's width at every resize
    void ConnectClick(QAction* item, void (TfrmGL::*handler)(QObject*));
    void PlaceOnScreen();
    void PlaceWithFrame(int triesLeft);
    void SetDCPixelFormat();
    void InitGL();
    void WritePanelTexts();
    bool KeysReachForm() const;
    void FocusOnActivation();
    void LoadNewDancer(const std::string& path, bool facetShading);
    void DanceCommand(const char* dosPath);
    void HidePanel();

    TGLArea* glArea_;
    QOpenGLContext* hrc = nullptr;
    std::int32_t LastMouseX = 0;
    std::int32_t Dragging = 0;
    bool shownBefore_ = false;
};

extern TfrmGL* frmGL;
