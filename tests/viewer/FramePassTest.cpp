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

#include <QtTest>

#include <GL/gl.h>
#include <GL/glu.h>
#include <dlfcn.h>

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

// A point inside the front face of each object, as the start-up positions place them.
struct Sample {
    const char* object;
    TPosition at;
};
const Sample kFigure = {"figure", {0.0f, 0.5f, 0.4f}};
const Sample kBirch = {"birch", {1.8f, 0.5f, 0.4f}};
const Sample kOak = {"oak", {2.0f, 0.5f, -6.6f}};
const Sample kFir = {"fir", {-2.0f, 0.5f, -6.6f}};
const Sample kProp = {"prop", {0.0f, 1.4f, 0.4f}};

// Colours with the light full on the face: ambient 0.2 plus diffuse 1 of the colour.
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
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        Area()->SetFrameLoop(false);
        QTest::qWait(20); // let the paints that showing asks for pass
    }

    void RunPasses(int count) {
        for (int i = 0; i < count; ++i)
            Area()->DrawFrame();
    }

    // The pixel a scene point shows at, through the view of the last resize.
    QColor ColourAt(const QImage& picture, const Sample& sample) {
        const Matrix view = ReadMatrix(Area(), GL_MODELVIEW_MATRIX);
        const Matrix projection = ReadMatrix(Area(), GL_PROJECTION_MATRIX);
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        GLdouble x, y, z;
        gluProject(sample.at.X, sample.at.Y, sample.at.Z, view.data(), projection.data(), viewport,
                   &x, &y, &z);
        return picture.pixelColor(int(x), picture.height() - 1 - int(y));
    }

    void ExpectColours(const QList<std::pair<Sample, QColor>>& expected) {
        const QImage picture = GrabFrame(Area());
        for (const auto& [sample, colour] : expected) {
            const QColor seen = ColourAt(picture, sample);
            QVERIFY2(Near(seen, colour),
                     qPrintable(QString("%1 shows %2").arg(sample.object, seen.name())));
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
            TPosition position;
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
        QCOMPARE(form->Edit1->cursorPosition(), 1); // setText would move it to the end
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
        std::ifstream good(scene->Path("tree/dub.gms"));
        const std::string block((std::istreambuf_iterator<char>(good)), {});
        scene->WriteText("tree/dub.gms", block + "New object\nnumverts numfaces\nthree 1\n");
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
