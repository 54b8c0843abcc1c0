// The main window as a native Wayland client (run by wayland_test.sh inside a headless
// weston): the GL window is a subsurface there, and the picture, the keys, the drag,
// the menu and the panel work as under X11. Events go in through Qt, as QTest sends
// them on any platform.

#include "Application.h"
#include "DanceFolder.h"
#include "FloatingPoint.h"
#include "GLArea.h"
#include "Scene.h"
#include "SceneFixture.h"
#include "korveldwarf.h"

#include <QtTest>

#include <GL/gl.h>

#include <cmath>
#include <memory>

namespace {

bool IsPink(const QColor& c) {
    return c.red() == 255 && std::abs(c.green() - 128) <= 1 && std::abs(c.blue() - 128) <= 1;
}

// The share of the picture's pixels that show an object in the given colour's hue.
double ShareOf(const QImage& picture, bool (*hue)(const QColor&)) {
    int count = 0;
    for (int y = 0; y < picture.height(); y += 4)
        for (int x = 0; x < picture.width(); x += 4)
            if (hue(picture.pixelColor(x, y))) ++count;
    return count / double((picture.height() / 4) * (picture.width() / 4));
}

} // namespace

class WaylandSessionTest : public QObject, public WindowFixture {
    Q_OBJECT

    TGLArea* Area() const { return form->GLArea(); }

private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
        TApplication::SetErrorBox(
            [](const QString&, const QString& text) { QFAIL(qPrintable(text)); });
        NewScene();
        dances->WriteDance("3/1.gms", 2);
        ClearScene();
        form = std::make_unique<TfrmGL>();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // The GL window is a subsurface of the window's own, and on screen with it.
        QTRY_VERIFY(Area()->isExposed());
        QCOMPARE(Area()->parent(), form->windowHandle());
        QTRY_VERIFY(SpinAngle > 3.0f); // the frames run by themselves
        Area()->SetFrameLoop(false);
        QTest::qWait(50);
    }

    void cleanupTestCase() { CloseAll(); }

    void thePictureShowsTheSceneOnPink() {
        const QImage picture = GrabFrame(Area());
        QCOMPARE(picture.size(), form->ClientArea()->size());
        QVERIFY(IsPink(picture.pixelColor(5, 5)));
        QVERIFY(ShareOf(picture, IsPink) > 0.8);
        const auto teal = [](const QColor& c) {
            return c.green() > c.red() + 20 && c.blue() > c.red() + 20;
        };
        QVERIFY(ShareOf(picture, teal) > 0.005);
    }

    void keysReachTheWindow() {
        QTest::keyClick(form->windowHandle(), Qt::Key_W);
        QCOMPARE(DancePoints, 100);
        QVERIFY(form->N2->isChecked());
        QTest::keyClick(form->windowHandle(), Qt::Key_Up); // colour mode: the figure turns blue
        QCOMPARE(ColourMode, 1);
        const auto blue = [](const QColor& c) {
            return c.blue() > 100 && c.red() < 60 && c.green() < 60;
        };
        QVERIFY(ShareOf(GrabFrame(Area()), blue) > 0.001);
    }

    void aDragTurnsTheViewAndBack() {
        QVERIFY(Near(ReadMatrix(Area(), GL_MODELVIEW_MATRIX), kView));
        QTest::mousePress(Area(), Qt::LeftButton, {}, QPoint(200, 300));
        QTest::mouseMove(Area(), QPoint(230, 300));
        QVERIFY(!Near(ReadMatrix(Area(), GL_MODELVIEW_MATRIX), kView));
        QTest::mouseMove(Area(), QPoint(200, 300));
        QVERIFY(Near(ReadMatrix(Area(), GL_MODELVIEW_MATRIX), kView));
        QTest::mouseRelease(Area(), Qt::LeftButton, {}, QPoint(200, 300));
    }

    void theMenuOpensItsDropDowns() {
        QMenu* menu = form->N22->menu();
        const QRect title = form->MainMenu1->actionGeometry(form->N22);
        QTest::mouseClick(form->MainMenu1, Qt::LeftButton, {}, title.center());
        QTRY_VERIFY(menu->isVisible());
        QTest::mouseClick(form->MainMenu1, Qt::LeftButton, {}, title.center());
        QTRY_VERIFY(!menu->isVisible());
    }

    void thePanelComesOnScreenAboveThePicture() {
        form->N5->trigger();
        form->N5->trigger();
        QVERIFY(form->Panel1->isVisible());
        QWindow* panel = form->Panel1->windowHandle();
        QVERIFY(panel);
        QCOMPARE(panel->parent(), form->windowHandle()); // a subsurface beside the GL one
        QTRY_VERIFY(panel->isExposed());
        form->N5->trigger();
        QVERIFY(!form->Panel1->isVisible());
    }

    void escapeEndsTheProgram() {
        QTest::keyClick(form->windowHandle(), Qt::Key_Escape);
        QVERIFY(!form->isVisible());
    }
};

int main(int argc, char** argv) {
    SetFloatingPointControl();
    TApplication application(argc, argv);
    WaylandSessionTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "WaylandSessionTest.moc"
