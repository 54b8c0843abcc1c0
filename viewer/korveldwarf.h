#pragma once
// Unit korveldwarf: the main window frmGL. It shows the scene through an OpenGL
// client area under a Cyrillic menu, with a hidden panel of edit boxes over the top
// of the picture. The scene it draws lives in Scene.h.

#include "FigureBuffers.h"
#include "FigureFiles.h"
#include "InputEvents.h"
#include "ModelImport.h"
#include "OpenDialog.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QDropEvent;
class QOpenGLContext;
class TGLArea;
class MenuBarFocus;

class TfrmGL : public QWidget {
public:
    TfrmGL();
    ~TfrmGL() override;

    // Menu bar: N1 (a drop-down holding N21), N2, NSmooth, N22, N4.
    QMenuBar* MainMenu1 = nullptr;
    QAction* N1 = nullptr;
    QAction* N21 = nullptr;
    QAction* N2 = nullptr;
    QAction* NSmooth = nullptr;
    QAction* N22 = nullptr;
    QAction* N31 = nullptr;
    QAction* ballet1 = nullptr;
    QAction* chacha1 = nullptr;
    QAction* dancehop1 = nullptr;
    QAction* l1 = nullptr;
    QAction* N3 = nullptr;
    QAction* N11 = nullptr;
    QAction* N23 = nullptr;
    QAction* N32 = nullptr;
    QAction* N4 = nullptr;
    QAction* N5 = nullptr;
    QAction* N6 = nullptr;
    QAction* N7 = nullptr;

    TOpenDialog OpenDialog;

    // The toolbar panel, laid over the top of the picture, and its edit boxes.
    QWidget* Panel1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLineEdit* Edit4 = nullptr;
    QLineEdit* Edit5 = nullptr;
    QLineEdit* Edit6 = nullptr;
    QLineEdit* Edit7 = nullptr;

    TGLArea* GLArea() const { return glArea_; }

    // --plain: a model imported as the figure is drawn in the viewer's colours, not its own.
    bool PlainFigures = false;
    QWidget* ClientArea() const { return clientArea_; } // the widget that holds the GL area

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

    // Files given on the command line or dropped on the window become the figure by the
    // load command's steps: a GMS file, a model, a Quake III player's folder, or a sequence
    // of models (FigureFiles.cpp), a model imported as `choices` say (the command line's
    // --animation, --up, --front, --fps). Unlike a load from the menu, a figure without
    // frames is an error, and every error names the file.
    void OpenFigureFiles(const std::vector<std::string>& files, const ImportOptions& choices = {});

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildClientArea();
    void WatchWindow(); // once the window exists: shows the client area when it is on screen
    void ConnectGLArea();
    void ResizeClientArea();
    bool FilterGLAreaEvent(QEvent* event);
    void ForwardDrag(QDropEvent* drag);
    void BuildMenu();
    void BuildPanel();
    void LayOutClientArea();
    void DockPanel(); // the panel spans the client area's width at every resize
    void ConnectClick(QAction* item, void (TfrmGL::*handler)(QObject*));
    void SetDCPixelFormat();
    void InitGL();
    void WritePanelTexts();
    bool ControlHasFocus() const;
    bool KeysReachForm() const;
    void FocusOnActivation();
    void LoadNewDancer(const std::vector<std::string>& files, bool facetShading,
                       const FigureChoices& choices = {});
    void DanceCommand(const char* dosPath);
    void HidePanel();

    TGLArea* glArea_ = nullptr;
    MenuBarFocus* menuFocus_ = nullptr;
    QWidget* clientArea_ = nullptr;
    QOpenGLContext* hrc = nullptr;
    // What draws an imported figure, in hrc, for as long as it lives.
    std::unique_ptr<FigureBuffers> importedFigure_;
    std::int32_t LastMouseX = 0;
    std::int32_t Dragging = 0;
    bool shownBefore_ = false;
};

extern TfrmGL* frmGL;
