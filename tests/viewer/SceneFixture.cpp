/*
 * Writes a box mesh into the files the scene names, shows the main window, and reads back
 * matrices, pixels and frame counts for tests to compare. The scene folder setting, the object
 * slots and the spin values are global, so they carry over from one test to the next unless reset.
 * WindowFixture puts the steps in order: NewScene writes the files, OpenForm empties the slots and
 * shows the window, CloseAll takes everything down.
 */
#include "SceneFixture.h"

#include "Application.h"
#include "DanceFolder.h"
#include "DosPath.h"
#include "GLArea.h"
#include "GmsWriter.h"
#include "MeshFrame.h"
#include "Scene.h"
#include "VertexMath.h"
#include "korveldwarf.h"

#include <QScreen>

#include <GL/glu.h>
#include <QTest>

#include <array>
#include <cmath>
#include <filesystem>
#include <vector>

namespace {

// The fixture's box, off centre about the object's own Z axis, so that every turn
// about it shows: its largest coordinate is 1, so the auto-scale keeps its size.
// Triangles wind outwards, each with its own normal.
MeshFrame Pillar() {
    MeshFrame pillar;
    std::vector<TVertex>& v = pillar.Vertices;
    // Bits 0, 1 and 2 of the index choose the high x, y and z, so corner 5 is (0.6, -0.1, 1.0).
    for (int i = 0; i < 8; ++i)
        v.push_back({i & 1 ? kBoxHigh.x : kBoxLow.x, i & 2 ? kBoxHigh.y : kBoxLow.y,
                     i & 4 ? kBoxHigh.z : kBoxLow.z});
    const TVertex centre = {(kBoxLow.x + kBoxHigh.x) / 2, (kBoxLow.y + kBoxHigh.y) / 2,
                            (kBoxLow.z + kBoxHigh.z) / 2};
    for (const TVertex& corner : v)
        pillar.VertexNormals.push_back(Unit(Minus(corner, centre)));
    const auto addTriangle = [&](int a, int b, int c) {
        TVertex normal = Unit(Cross(Minus(v[b], v[a]), Minus(v[c], v[a])));
        // A normal facing the centre means inward winding; swapping two corners reverses it, so
        // the normal is negated to match.
        if (Dot(normal, Minus(v[a], centre)) < 0) {
            std::swap(b, c);
            normal = {-normal.x, -normal.y, -normal.z};
        }
        pillar.Faces.push_back({a, b, c});
        pillar.FaceNormals.push_back(normal);
    };
    // Each side: the four corners with one coordinate bit fixed, in a cycle.
    for (int axis = 0; axis < 3; ++axis) {
        for (int side = 0; side < 2; ++side) {
            // For axis 0, side 1, u is 2 and w is 4, which gives the triangles 1, 3, 7 and 1, 7,
            // 5.
            const int u = 1 << ((axis + 1) % 3), w = 1 << ((axis + 2) % 3);
            const int base = side << axis;
            addTriangle(base, base | u, base | u | w);
            addTriangle(base, base | u | w, base | w);
        }
    }
    return pillar;
}

void WritePillars(const std::filesystem::path& path, int frames) {
    std::filesystem::create_directories(path.parent_path());
    const MeshFrame pillar = Pillar();
    const std::vector<GmsFrame> list(static_cast<std::size_t>(frames), ViewOf(pillar));
    WriteGmsFile(path.string(), list);
}

} // namespace

const TVertex kBoxLow = {-0.2f, -0.1f, 0.0f};
const TVertex kBoxHigh = {0.6f, 0.3f, 1.0f};

SceneFixture::SceneFixture(int propFrames) {
    const std::filesystem::path& root = Path();
    for (int i = 0; i < kSceneObjectCount; ++i)
        WritePillars(root / kSceneObjects[i].SceneFile, i == kPropIndex ? propFrames : 1);
    SetSceneFolder(root.string());
}

// This body runs before the TempFolder base is destroyed, so the setting changes first.
SceneFixture::~SceneFixture() {
    SetSceneFolder("");
}

void ClearScene() {
    for (TGLMultyMesh** slot : kSceneSlots) {
        delete *slot;
        *slot = nullptr;
    }
    SpinAngle = 0.0f;
    SpinStep = SavedSpinStep = 1.0f;
}

QImage GrabFrame(TGLArea* area) {
    QImage picture;
    // The lambda writes to a local by reference, so the connection must be cut before returning.
    // Without a Paint signal the picture stays null.
    const QMetaObject::Connection grab =
        QObject::connect(area, &TGLArea::Paint, area, [&] { picture = area->grabFramebuffer(); });
    area->DrawFrame();
    QObject::disconnect(grab);
    return picture;
}

Matrix ReadMatrix(TGLArea* area, GLenum which) {
    // The context stays current afterwards, and PixelOf relies on that for its viewport query.
    area->makeCurrent();
    Matrix m{};
    glGetDoublev(which, m.data());
    return m;
}

const Matrix kView = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1};

bool Near(const Matrix& a, const Matrix& b) {
    for (int i = 0; i < 16; ++i)
        if (std::fabs(a[i] - b[i]) > 1e-5) return false;
    return true;
}

QPointF PixelOf(TGLArea* area, const QImage& picture, const QVector3D& point) {
    const Matrix view = ReadMatrix(area, GL_MODELVIEW_MATRIX);
    const Matrix projection = ReadMatrix(area, GL_PROJECTION_MATRIX);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLdouble x, y, z;
    gluProject(point.x(), point.y(), point.z(), view.data(), projection.data(), viewport, &x, &y,
               &z);
    // GL counts rows from the bottom and QImage from the top: in a picture 600 high, y = 0 becomes
    // row 599.
    return {x, picture.height() - 1 - y};
}

bool OpenWindow(TfrmGL& form) {
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) return false;
    form.activateWindow();
    if (!QTest::qWaitForWindowActive(&form)) return false;
    const QRect screen = form.screen()->geometry();
    // On a 1920 by 1080 screen the frame's corner must reach (431, 140).
    const QRect placed(QPoint((screen.width() - 1058) / 2, (screen.height() - 799) / 2),
                       QSize(1058, 799));
    if (!QTest::qWaitFor([&] { return form.frameGeometry() == placed; }, 5000)) return false;
    form.GLArea()->SetFrameLoop(false);
    QTest::qWait(50);
    return true;
}

int PassesSince(float& angle) {
    QTest::qWait(30);
    // Counts passes only while SpinStep is 1: from 4 to 6 gives 2.
    const int passes = static_cast<int>(SpinAngle - angle);
    angle = SpinAngle;
    return passes;
}

// Defined here because the header only forward-declares the types its unique_ptr members must
// delete.
WindowFixture::WindowFixture() = default;
WindowFixture::~WindowFixture() = default;

void WindowFixture::CatchErrorBoxes() {
    TApplication::SetErrorBox([this](const QString&, const QString& text) { errors << text; });
}

void WindowFixture::NewScene() {
    errors.clear();
    // Call this with no scene held: assignment builds the new fixture before destroying the old
    // one, whose destructor changes the folder setting again.
    scene = std::make_unique<SceneFixture>();
    dances = std::make_unique<DanceFolder>();
}

bool WindowFixture::OpenForm() {
    ClearScene();
    form = std::make_unique<TfrmGL>();
    return OpenWindow(*form);
}

void WindowFixture::CloseAll() {
    // Empty pointers and slots are accepted, so this also works after a setup that stopped
    // halfway.
    form.reset();
    ClearScene();
    dances.reset();
    scene.reset();
}
