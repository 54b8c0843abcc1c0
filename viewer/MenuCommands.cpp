// The menu commands: the click handlers of the menu items. None asks for a repaint:
// the frames run on and show each change.

#include "korveldwarf.h"

#include "Application.h"
#include "BusyCursor.h"
#include "DosPath.h"
#include "GLArea.h"
#include "Scene.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

namespace {

// The one local .gms file that a drag carries; empty for anything else: other files,
// several files, text.
QString DraggedGmsFile(const QMimeData* data) {
    if (!data->hasUrls() || data->urls().size() != 1) return {};
    const QUrl url = data->urls().front();
    if (!url.isLocalFile()) return {};
    const QString file = url.toLocalFile();
    return file.endsWith(QLatin1String(".gms"), Qt::CaseInsensitive) ? file : QString();
}

} // namespace

// Runs as the "Загрузить" drop-down opens. The old figure goes only once a file is chosen.
void TfrmGL::N1Click(QObject*) {
    if (!OpenDialog.Execute(this)) return;
    OpenFigureFile(QFile::encodeName(OpenDialog.FileName).toStdString());
}

void TfrmGL::OpenFigureFile(const std::string& path) {
    LoadNewDancer(path, false);
}

// The cursor takes a drag only when it carries one GMS file.
void TfrmGL::dragEnterEvent(QDragEnterEvent* event) {
    if (!DraggedGmsFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TfrmGL::dragMoveEvent(QDragMoveEvent* event) {
    if (!DraggedGmsFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

// The drop is answered at once and the file loaded just after, so that the program the
// file came from is not kept waiting by a long load or an error box.
void TfrmGL::dropEvent(QDropEvent* event) {
    const QString file = DraggedGmsFile(event->mimeData());
    if (file.isEmpty()) return;
    event->acceptProposedAction();
    const std::string path = QFile::encodeName(file).toStdString();
    QTimer::singleShot(0, this, [this, path] { Guarded([this, &path] { OpenFigureFile(path); }); });
}

// A new figure from a file, in place of the old one, which is gone before the file is
// opened: a failed read leaves the new figure with the frames read so far, not scaled,
// and "Анимировать" as it was. The check mark is left alone, so it may stay on while
// the new figure stands still.
void TfrmGL::LoadNewDancer(const std::string& path, bool facetShading) {
    BusyCursor busy;
    delete DancerMesh;
    DancerMesh = nullptr;
    DancerMesh = new TGLMultyMesh;
    LoadMesh(*DancerMesh, path);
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
    LoadNewDancer(MapDosPath(dosPath), true);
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
