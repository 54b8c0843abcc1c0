// Files that become the figure: read or imported (ReadFigure), given on the command line
// or dropped on the window.

#include "FigureFiles.h"

#include "Application.h"
#include "Errors.h"
#include "FileNames.h"
#include "LoadGms.h"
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

#include <filesystem>
#include <system_error>

namespace {

bool IsFolder(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

// A model, or a folder that may hold a Quake III player: what the import takes.
bool IsImported(const std::string& path) {
    return KindOfFile(path) == FileKind::Model || IsFolder(path);
}

// The GMS reader's failure with the file's name, line and column.
void ReadNamedGms(TGLMultyMesh& figure, const std::string& path) {
    try {
        LoadGms(figure, path);
    } catch (const EGmsLoadError& e) {
        ReportFailedLoad(e.what());
        throw EInOutError(e.what());
    }
}

} // namespace

void ReadFigure(TGLMultyMesh& figure, const std::vector<std::string>& files,
                const FigureChoices& choices) {
    if (files.size() == 1 && !IsImported(files.front())) {
        if (choices.NameFile)
            ReadNamedGms(figure, files.front());
        else
            LoadMesh(figure, files.front());
        return;
    }
    ImportOptions options = choices.Import;
    options.Models = files;
    try {
        ImportAnimation(figure, options, [](std::size_t, std::size_t) {});
    } catch (const std::exception& e) {
        ReportFailedLoad(e.what()); // the import's messages name the file
        throw;
    }
}

namespace {

// Read as GMS without a mesh in it, a file that is neither GMS nor any model.
std::string NoMeshIn(const std::string& path) {
    const std::string ending = ExtensionOf(path);
    if (ending.empty() || KindOfFile(path) == FileKind::Gms) return path + ": no mesh found";
    return path + ": no reader for \"" + ending +
           "\" files: they are neither GMS nor any format assimp reads";
}

// The local files a drag carries when they can become the figure: one GMS file, or
// model files only; nothing for anything else (other files, a GMS file among others,
// text).
std::vector<std::string> DraggedFiles(const QMimeData* data) {
    if (!data->hasUrls()) return {};
    std::vector<std::string> files;
    bool models = true;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) return {};
        files.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
        models = models && KindOfFile(files.back()) == FileKind::Model;
    }
    if (files.size() == 1 && IsFolder(files.front())) return files; // a Quake III player's
    const bool oneGms = files.size() == 1 && KindOfFile(files.front()) == FileKind::Gms;
    return models || oneGms ? files : std::vector<std::string>{};
}

} // namespace

void TfrmGL::OpenFigureFiles(const std::vector<std::string>& files, const ImportOptions& choices) {
    LoadNewDancer(files, false, {choices, true});
    if (DancerMesh->FrameCount() == 0) {
        const std::string message = NoMeshIn(files.front());
        ReportFailedLoad(message);
        throw EInOutError(message);
    }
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
