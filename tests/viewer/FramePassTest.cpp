// The frame pass with real OpenGL: the five objects where their positions put them,
// in their colours, the prop's frames, the view left as it was, the spin, and the
// figure's coordinates in the panel. The frame loop is off, so the passes a test counts
// are the ones it runs.

#include "Application.h"
#include "FloatingPoint.h"
#include "GLArea.h"
#include "Scene.h"
#include "SceneFixture.h"
#include "korveldwarf.h"

#include <QMatrix4x4>
#include <QtTest>

#include <GL/gl.h>
#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>

// Allocations of the process while counting is on, with the library that asked for
// each: malloc is taken over from the C library (Qt's strings allocate with it,
// operator new goes through it).
namespace {
bool countAllocations = false;
bool inHook = false;
QList<const char*> allocators;

void Note(void* caller) {
    if (!countAllocations || inHook) return;
    inHook = true;
    Dl_info info{};
    allocators.append(dladdr(caller, &info) && info.dli_fname ? info.dli_fname : "?");
    inHook = false;
}
} // namespace

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);

void* malloc(std::size_t size) {
    Note(__builtin_return_address(0));
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
    Note(__builtin_return_address(0));
    return __libc_calloc(count, size);
}
void* realloc(void* block, std::size_t size) {
    Note(__builtin_return_address(0));
    return __libc_realloc(block, size);
}
}

namespace {

// Where each object stands and how it turns at start, as the frame pass places it:
// translated, turned -90 degrees about X, turned about Z, and for the prop scaled.
struct Placement {
    const char* object;
    ScenePosition at;
    float turnAboutZ;
    QVector3D scale;
};
const Placement kFigure = {"figure", {0.0f, 0.0f, 0.0f}, 180.0f, {1, 1, 1}};
const Placement kBirch = {"birch", {2.0f, 0.0f, 0.0f}, 90.0f, {1, 1, 1}};
const Placement kOak = {"oak", {2.0f, 0.0f, -7.0f}, 90.0f, {1, 1, 1}};
const Placement kFir = {"fir", {-2.0f, 0.0f, -7.0f}, 90.0f, {1, 1, 1}};
const Placement kProp = {"prop", {0.0f, 1.3f, 0.0f}, 180.0f, {0.5f, 1.0f, 0.2f}};

// The fixture's box in the scene, placed so: its eight corners.
std::array<QVector3D, 8> Corners(const Placement& placement) {
    QMatrix4x4 m;
    m.translate(placement.at.X, placement.at.Y, placement.at.Z);
    m.rotate(-90.0f, 1.0f, 0.0f, 0.0f);
    m.rotate(placement.turnAboutZ, 0.0f, 0.0f, 1.0f);
    m.scale(placement.scale);
    std::array<QVector3D, 8> corners;
    for (int i = 0; i < 8; ++i)
        corners[i] = m.map(QVector3D(i & 1 ? kBoxHigh.x : kBoxLow.x, i & 2 ? kBoxHigh.y : kBoxLow.y,
                                     i & 4 ? kBoxHigh.z : kBoxLow.z));
    return corners;
}

const QColor kTeal(122, 184, 184); // 1.2 x (0.4, 0.6, 0.6)
const QColor kPink(255, 128, 128);
const QColor kBlue(0, 0, 255), kRed(255, 0, 0), kGreen(0, 255, 0), kYellow(255, 255, 0);

bool Near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
           std::abs(a.blue() - b.blue()) <= 2;
}

} // namespace

class FramePassTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SceneFixture> scene;
    std::unique_ptr<TfrmGL> form;
    QStringList errors;

    TGLArea* Area() const { return form->GLArea(); }

    void Open() {
        errors.clear();
        form = std::make_unique<TfrmGL>();
        QVERIFY(OpenWindow(*form));
    }

    void RunPasses(int count) {
        for (int i = 0; i < count; ++i)
            Area()->DrawFrame();
    }

    QPointF PixelOf(const QImage& picture, const QVector3D& point) {
        return ::PixelOf(Area(), picture, point);
    }

    // Each object's colour in the middle of the face that looks at the viewer, and
    // where the object ends: a few pixels inside its outline it shows, a few pixels
    // outside the background does, left, right and above. So an object a tenth out of
    // place, turned otherwise or scaled otherwise shows.
    void ExpectColours(const QList<std::pair<Placement, QColor>>& expected) {
        const QImage picture = GrabFrame(Area());
        for (const auto& [placement, colour] : expected) {
            const std::array<QVector3D, 8> corners = Corners(placement);
            float front = corners[0].z();
            for (const QVector3D& c : corners)
                front = std::max(front, c.z());
            QVector3D faceCentre;
            QRectF outline(PixelOf(picture, corners[0]), QSizeF());
            for (const QVector3D& c : corners) {
                if (c.z() == front) faceCentre += c / 4;
                const QPointF at = PixelOf(picture, c);
                outline |= QRectF(at, QSizeF(0.01, 0.01));
            }
            auto seenAt = [&](QPointF at) { return picture.pixelColor(at.toPoint()); };
            const QColor seen = seenAt(PixelOf(picture, faceCentre));
            QVERIFY2(Near(seen, colour),
                     qPrintable(QString("%1 shows %2").arg(placement.object, seen.name())));
            if (colour == kPink) continue; // not drawn
            const double middle = outline.center().y();
            const struct {
                const char* where;
                QPointF at;
                bool inside;
            } edges[] = {
                {"inside its left edge", {outline.left() + 3, middle}, true},
                {"inside its right edge", {outline.right() - 3, middle}, true},
                {"left of it", {outline.left() - 4, middle}, false},
                {"right of it", {outline.right() + 4, middle}, false},
                {"above it", {outline.center().x(), outline.top() - 4}, false},
            };
            for (const auto& edge : edges)
                QVERIFY2(
                    Near(seenAt(edge.at), kPink) != edge.inside,
                    qPrintable(QString("%1: %2 shows %3")
                                   .arg(placement.object, edge.where, seenAt(edge.at).name())));
        }
        QVERIFY(Near(picture.pixelColor(5, 5), kPink));
    }

private slots:
    void initTestCase() {
        TApplication::SetErrorBox([this](const QString&, const QString& text) { errors << text; });
    }

    void init() {
        scene = std::make_unique<SceneFixture>();
        ClearScene();
    }

    void cleanup() {
        form.reset();
        ClearScene();
        scene.reset();
    }

    void startUpLoadsTheFiveObjectsAsTheyStand() {
        Open();
        QVERIFY(errors.isEmpty());
        for (TGLMultyMesh* object : {DancerMesh, BirchMesh, OakMesh, FirMesh, PropMesh}) {
            QVERIFY(object);
            QVERIFY(object->AutoScale);
            QVERIFY(!object->Smooth);
            QVERIFY(object != DancerMesh || !object->Animate);
        }
        QCOMPARE(PropMesh->FrameCount(), 3);
        QCOMPARE(ColourMode, 0);
        QCOMPARE(DancePoints, 0);
        QCOMPARE(ToolbarToggle, 0);
        QCOMPARE(PropPos.Y, 1.3f);
    }

    void startUpPictureShowsEachObjectInPlaceInTheCurrentColour() {
        Open();
        ExpectColours(
            {{kFigure, kTeal}, {kBirch, kTeal}, {kOak, kTeal}, {kFir, kTeal}, {kProp, kTeal}});
    }

    void colourModeGivesEachObjectItsColourAndThePropTheFirs() {
        Open();
        ColourMode = 1;
        ExpectColours(
            {{kFigure, kBlue}, {kBirch, kRed}, {kOak, kGreen}, {kFir, kYellow}, {kProp, kYellow}});
        ExpectColours({{kFigure, kBlue}, {kProp, kYellow}}); // and on every later frame
    }

    void thePropShowsEachFrameForTwoPasses() {
        Open();
        // Start again from the frame state of a new object: the paints of showing the
        // window have already stepped it.
        PropMesh->CurrentFrame = 0;
        PropMesh->Animate = false;
        RunPasses(1);
        QCOMPARE(PropMesh->CurrentFrame, 1);
        const int frames = PropMesh->FrameCount();
        RunPasses(2 * frames);
        QCOMPARE(PropMesh->CurrentFrame, 1);
        RunPasses(2);
        QCOMPARE(PropMesh->CurrentFrame, 2);
        QVERIFY(!DancerMesh->Animate);
        QCOMPARE(DancerMesh->CurrentFrame, 0);
    }

    void aFrameLeavesTheViewMatrixAsItFoundIt() {
        Open();
        for (int mode : {0, 1}) {
            ColourMode = mode;
            Area()->makeCurrent();
            glRotatef(17.0f, 1.0f, 90.0f, 0.0f); // a turned view, as a drag leaves it
            const Matrix before = ReadMatrix(Area(), GL_MODELVIEW_MATRIX);
            RunPasses(1);
            QCOMPARE(ReadMatrix(Area(), GL_MODELVIEW_MATRIX), before);
        }
    }

    void spinAdvancesOncePerFrameAndWrapsOnlyUpwards() {
        Open();
        form->resize(200, 150); // small frames, quick passes
        QTRY_COMPARE(form->size(), QSize(200, 150));
        QTest::qWait(20);

        SpinAngle = 0.0f;
        RunPasses(359);
        QCOMPARE(SpinAngle, 359.0f);
        RunPasses(1);
        QCOMPARE(SpinAngle, 0.0f);

        SpinAngle = 42.0f;
        SpinStep = 0.0f;
        RunPasses(5);
        QCOMPARE(SpinAngle, 42.0f);

        SpinAngle = 2.0f;
        SpinStep = -1.0f;
        RunPasses(5);
        QCOMPARE(SpinAngle, -3.0f);
        SpinAngle = -400.0f;
        RunPasses(1);
        QCOMPARE(SpinAngle, -401.0f);
    }

    void panelShowsTheFiguresCoordinates() {
        Open();
        const struct {
            ScenePosition position;
            const char *x, *y, *z;
        } cases[] = {
            {{0.1f, -7.0f, 1.3f}, "0.100000001490116", "-7", "1.29999995231628"},
            {{1.4901161E-9f, 0.0f, -0.1f}, "1.49011614158923E-9", "0", "-0.100000001490116"},
        };
        for (const auto& c : cases) {
            DancerPos = c.position;
            RunPasses(1);
            QCOMPARE(form->Edit1->text(), QLatin1String(c.x));
            QCOMPARE(form->Edit2->text(), QLatin1String(c.y));
            QCOMPARE(form->Edit3->text(), QLatin1String(c.z));
            // Each box shows the start of its number, not its tail.
            for (QLineEdit* box : {form->Edit1, form->Edit2, form->Edit3})
                QCOMPARE(box->cursorPosition(), 0);
        }
        QVERIFY(!form->Panel1->isVisible()); // written whether the panel is shown or not
        QCOMPARE(form->Edit4->text(), QStringLiteral("1"));
    }

    void anUnchangedTextLeavesItsBoxAlone() {
        Open();
        DancerPos = {0.5f, 0.0f, 0.0f};
        RunPasses(1);
        form->Edit1->setCursorPosition(1);
        form->Edit2->setText(QStringLiteral("typed"));
        RunPasses(1);
        QCOMPARE(form->Edit1->cursorPosition(), 1); // a new text would move it to the start
        QCOMPARE(form->Edit2->text(), QStringLiteral("0"));
    }

    void aFrameAllocatesNothingButThePanelTexts() {
        Open();
        DancerPos = {0.1f, -7.0f, 1.3f}; // three texts that each take a string
        RunPasses(1);
        Area()->makeCurrent();
        allocators.clear();
        countAllocations = true;
        form->WMPaint();
        countAllocations = false;
        // The GL driver allocates for its own work, drawing to a window also through
        // Xlib, which it asks for the window's size; the rest belongs to the program.
        QStringList program;
        for (const char* library : allocators) {
            const QByteArray name(library);
            if (!name.contains("/dri/") && !name.contains("/libX11.") && !name.contains("/libxcb."))
                program << library;
        }
        QVERIFY2(program.size() <= 3, qPrintable(program.join(", ")));
    }

    void aMissingSceneFileCostsThatObjectAndTheOnesAfterIt() {
        scene->Remove("tree/dub.gms");
        Open();
        QCOMPARE(errors, QStringList({"File not found."}));
        QVERIFY(DancerMesh && BirchMesh && OakMesh);
        QCOMPARE(OakMesh->FrameCount(), 0);
        QVERIFY(!OakMesh->AutoScale);
        QVERIFY(!FirMesh);
        QVERIFY(!PropMesh);
        QVERIFY(form->isVisible());

        ExpectColours(
            {{kFigure, kTeal}, {kBirch, kTeal}, {kOak, kPink}, {kFir, kPink}, {kProp, kPink}});
        const float spin = SpinAngle;
        RunPasses(3);
        QCOMPARE(SpinAngle, spin + 3.0f);
        ColourMode = 1;
        ExpectColours({{kFigure, kBlue}, {kBirch, kRed}});
        QCOMPARE(errors.size(), 1);
    }

    void aFileThatFailsPartWayKeepsTheFramesReadBeforeIt() {
        std::ifstream good(scene->File("tree/dub.gms"));
        const std::string block((std::istreambuf_iterator<char>(good)), {});
        scene->Write("tree/dub.gms", block + "New object\nnumverts numfaces\nthree 1\n");
        Open();
        QCOMPARE(errors, QStringList({"Invalid numeric input."}));
        QCOMPARE(OakMesh->FrameCount(), 1);
        QVERIFY(!OakMesh->AutoScale);
        QVERIFY(!FirMesh);
        ExpectColours({{kOak, kTeal}, {kFir, kPink}});
    }
};

int main(int argc, char** argv) {
    SetFloatingPointControl();
    TApplication application(argc, argv);
    FramePassTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "FramePassTest.moc"
