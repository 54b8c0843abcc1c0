// The main window's life: its stored properties, the creation step, the GL set-up,
// the projection on every resize and the teardown.

#include "korveldwarf.h"

#include "Application.h"
#include "GLArea.h"
#include "Look.h"
#include "ModelTypes.h"
#include "Scene.h"
#include "WindowPlacement.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QSurfaceFormat>

TfrmGL* frmGL = nullptr;

namespace {

constexpr int kOuterWidth = 1058;
constexpr int kOuterHeight = 799;

} // namespace

// The GMS filter first, as the default; then the model formats the import reads.
TfrmGL::TfrmGL()
    : OpenDialog(
          QStringLiteral("Meshes files (*.gms)|*.gms|Model files|") +
          QString::fromLatin1(kModelFilePatterns).replace(QLatin1Char(' '), QLatin1Char(';'))) {
    setObjectName(QStringLiteral("frmGL"));
    setWindowTitle(QStringLiteral("OpenGL"));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    setFont(font);
    new WindowPlacement(this, QSize(kOuterWidth, kOuterHeight));
    setAcceptDrops(true); // a GMS file dropped on the window becomes the figure

    BuildClientArea();
    BuildMenu();
    BuildPanel();
    LayOutClientArea();

    // An error in the creation step ends the step there; the window is made all the same.
    Guarded([this] { FormCreate(this); });
}

TfrmGL::~TfrmGL() {
    Guarded([this] { FormDestroy(this); });
}

void TfrmGL::FormCreate(QObject*) {
    InitScene();
    SetDCPixelFormat();
    Dragging = 0;
    // The context exists only once the window is shown: InitContext does the GL part
    // of creation then. The objects load now, so that an error box of theirs appears
    // before the window does, never inside a GL callback.
    LoadSceneObjects();
}

// RGBA, double-buffered, with a depth buffer for the depth test of the frame pass.
void TfrmGL::SetDCPixelFormat() {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setDepthBufferSize(24);
    glArea_->setFormat(format);
}

void TfrmGL::InitContext() {
    hrc = glArea_->context();
    SetClearColour();
    InitGL();
    importedFigure_ = std::make_unique<FigureBuffers>();
}

void TfrmGL::InitGL() {
    InitLook();
}

// Runs with the context current, for every client size, an empty one included.
void TfrmGL::FormResize(QObject*) {
    const qreal ratio = glArea_->devicePixelRatio();
    const int width = clientArea_->width();
    const int height = clientArea_->height();
    // A zero height gives an infinite or NaN aspect, passed on as it is.
    SetUpView(static_cast<int>(width * ratio), static_cast<int>(height * ratio),
              static_cast<double>(width) / static_cast<double>(height));
    glArea_->RequestFrame();
}

void TfrmGL::FormDestroy(QObject*) {
    // The GL area's context goes with the GL area and its container: unbound first,
    // then deleted, what the figure had in it freed before.
    if (hrc) {
        glArea_->makeCurrent();
        importedFigure_.reset();
    }
    glArea_->doneCurrent();
    hrc = nullptr;
    delete clientArea_;
    clientArea_ = nullptr;
    glArea_ = nullptr;
}

void TfrmGL::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayOutClientArea();
}

void TfrmGL::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!shownBefore_) WatchWindow();
    shownBefore_ = true;
}

// Closing the main window ends the program, whatever other windows exist.
void TfrmGL::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (event->isAccepted()) QCoreApplication::quit();
}
