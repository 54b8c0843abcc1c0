// The menu commands: the click handlers of the menu items. None asks for a repaint:
// the frames run on and show each change.

#include "korveldwarf.h"

#include "BusyCursor.h"
#include "DosPath.h"
#include "FigureFiles.h"
#include "GLArea.h"
#include "Scene.h"

#include <QFile>

// Runs as the "Загрузить" drop-down opens. The old figure goes only once a file is chosen.
void TfrmGL::N1Click(QObject*) {
    if (!OpenDialog.Execute(this)) return;
    LoadNewDancer({QFile::encodeName(OpenDialog.FileName).toStdString()}, false);
}

// A new figure from a file (or a model sequence), in place of the old one, which is gone
// before the file is opened: a failed read leaves the new figure with the frames read so
// far, not scaled, and "Анимировать" as it was. The check mark is left alone, so it may
// stay on while the new figure stands still.
void TfrmGL::LoadNewDancer(const std::vector<std::string>& files, bool facetShading,
                           const FigureChoices& choices) {
    BusyCursor busy;
    delete DancerMesh;
    DancerMesh = nullptr;
    DancerMesh = new TGLMultyMesh;
    FigureChoices own = choices;
    own.Import.Colours = !PlainFigures;
    own.Import.Plain = PlainFigures;
    ReadFigure(*DancerMesh, files, own);
    DancerMesh->AutoScale = true;
    if (facetShading) DancerMesh->Smooth = false;
    N2->setEnabled(DancerMesh->FrameCount() > 1);
}

// Animate and the check mark flip each on their own; neither is set from the other.
void TfrmGL::N2Click(QObject*) {
    if (!DancerMesh) return;
    DancerMesh->Animate = !DancerMesh->Animate;
    N2->setChecked(!N2->isChecked());
}

void TfrmGL::NSmoothClick(QObject*) {
    if (DancerMesh) DancerMesh->Smooth = !DancerMesh->Smooth;
}

// The dances of the menu, named by DOS paths relative to the current directory.
void TfrmGL::DanceCommand(const char* dosPath) {
    LoadNewDancer({MapDosPath(dosPath)}, true);
}

void TfrmGL::N31Click(QObject*) {
    DanceCommand("11\\bodydance.gms");
}

void TfrmGL::ballet1Click(QObject*) {
    DanceCommand("22\\dance.gms");
}

void TfrmGL::chacha1Click(QObject*) {
    DanceCommand("33\\dance1.gms");
}

void TfrmGL::dancehop1Click(QObject*) {
    DanceCommand("44\\dance2.gms");
}

void TfrmGL::l1Click(QObject*) {
    DanceCommand("1\\l.gms");
}

void TfrmGL::N11Click(QObject*) {
    DanceCommand("1\\11.gms");
}

void TfrmGL::N23Click(QObject*) {
    DanceCommand("1\\22.gms");
}

void TfrmGL::N32Click(QObject*) {
    DanceCommand("1\\33.gms");
}

// The check mark and the panel both follow the toggle, which starts at 0 with the mark
// on and the panel hidden: the first use only clears the mark.
void TfrmGL::N5Click(QObject*) {
    if (ToolbarToggle == 0) {
        N5->setChecked(false);
        HidePanel();
        ToolbarToggle = 1;
    } else {
        N5->setChecked(true);
        Panel1->show();
        ToolbarToggle = 0;
    }
}

// The keys go back to the window once the panel is gone.
void TfrmGL::HidePanel() {
    if (Panel1->isAncestorOf(focusWidget())) setFocus(Qt::OtherFocusReason);
    Panel1->hide();
}

void TfrmGL::N6Click(QObject*) {
    SpinStep = 1.0f;
}

void TfrmGL::N7Click(QObject*) {
    SpinStep = -1.0f;
}
