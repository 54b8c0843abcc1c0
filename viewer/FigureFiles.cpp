// Files that become the figure: read or imported (ReadFigure), given on the command line
// or dropped on the window.

#include "FigureFiles.h"

#include "Application.h"
#include "Errors.h"
#include "ModelFormats.h"
#include "ModelImport.h"
#include "Scene.h"
#include "korveldwarf.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

void ReadFigure(TGLMultyMesh& figure, const std::vector<std::string>& files, bool ownColours) {
    if (files.size() == 1 && !IsModelFile(files.front())) {
        LoadMesh(figure, files.front());
        return;
    }
    ImportOptions options;
    options.Models = files;
    options.Colours = ownColours;
    ImportAnimation(figure, options, [](std::size_t, std::size_t) {});
}

namespace {

// The local files a drag carries when they can become the figure: one .gms file, or
// model files only; nothing for anything else (other files, a GMS file among others,
// text).
std::vector<std::string> DraggedFiles(const QMimeData* data) {
    if (!data->hasUrls()) return {};
    std::vector<std::string> files;
    bool models = true;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) return {};
        files.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
        models = models && IsModelFile(files.back());
    }
    const bool oneGms =
        files.size() == 1 &&
        QString::fromStdString(files.front()).endsWith(QLatin1String(".gms"), Qt::CaseInsensitive);
    return models || oneGms ? files : std::vector<std::string>{};
}

} // namespace

void TfrmGL::OpenFigureFiles(const std::vector<std::string>& files) {
    LoadNewDancer(files, false);
    if (DancerMesh->FrameCount() == 0) throw EInOutError(files.front() + ": no mesh found");
}

// The cursor takes a drag only when it carries files that can become the figure.
void TfrmGL::dragEnterEvent(QDragEnterEvent* event) {
    if (!DraggedFiles(event->mimeData()).empty()) event->acceptProposedAction();
}

void TfrmGL::dragMoveEvent(QDragMoveEvent* event) {
    if (!DraggedFiles(event->mimeData()).empty()) event->acceptProposedAction();
}

// The drop is answered at once and the files loaded just after, so that the program they
// came from is not kept waiting by a long load or an error box.
void TfrmGL::dropEvent(QDropEvent* event) {
    const std::vector<std::string> files = DraggedFiles(event->mimeData());
    if (files.empty()) return;
    event->acceptProposedAction();
    QTimer::singleShot(0, this,
                       [this, files] { Guarded([this, &files] { OpenFigureFiles(files); }); });
}
