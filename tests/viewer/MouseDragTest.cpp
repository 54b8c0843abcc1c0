// The mouse drag through the main window's native window: a left press starts it,
// every move turns the view at once about (1, 90, 0), any release ends it; other
// buttons start nothing, presses over the shown panel are the panel's, and a resize
// brings the view back.

#include "Application.h"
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

Matrix Product(const Matrix& a, const Matrix& b) {
    Matrix m{};
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            for (int k = 0; k < 4; ++k)
                m[column * 4 + row] += a[k * 4 + row] * b[column * 4 + k];
    return m;
}

// The view turned by `degrees` about the axis (1, 90, 0) made unit long.
Matrix TurnedView(double degrees) {
    const double length = std::sqrt(1.0 + 90.0 * 90.0);
    const double x = 1.0 / length, y = 90.0 / length, z = 0.0;
    const double a = degrees * M_PI / 180.0, c = std::cos(a), s = std::sin(a), t = 1.0 - c;
    const Matrix turn = {t * x * x + c,
                         t * x * y + s * z,
                         t * x * z - s * y,
                         0,
                         t * x * y - s * z,
                         t * y * y + c,
                         t * y * z + s * x,
                         0,
                         t * x * z + s * y,
                         t * y * z - s * x,
                         t * z * z + c,
                         0,
                         0,
                         0,
                         0,
                         1};
    return Product(kView, turn);
}

} // namespace

class MouseDragTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SceneFixture> scene;
    std::unique_ptr<TfrmGL> form;

    TGLArea* Area() const { return form->GLArea(); }

    Matrix View() const { return ReadMatrix(Area(), GL_MODELVIEW_MATRIX); }

    // The GL area's own window takes the mouse events over the picture, in client
    // coordinates.
    void Press(Qt::MouseButton button, int x) {
        QTest::mousePress(Area(), button, {}, QPoint(x, 300));
    }
    void Release(Qt::MouseButton button, int x) {
        QTest::mouseRelease(Area(), button, {}, QPoint(x, 300));
    }
    void Move(int x, int y = 300) { QTest::mouseMove(Area(), QPoint(x, y)); }

private slots:
    void init() {
        scene = std::make_unique<SceneFixture>();
        ClearScene();
        form = std::make_unique<TfrmGL>();
        QVERIFY(OpenWindow(*form));
        Move(100); // the pointer is over the picture before each test begins
    }

    void cleanup() {
        form.reset();
        ClearScene();
        scene.reset();
    }

    void dragTurnsTheViewAtOnceAndBackAgain() {
        float angle = SpinAngle;
        Press(Qt::LeftButton, 200);
        QVERIFY(Near(View(), kView));
        Move(210);
        QVERIFY(Near(View(), TurnedView(-10.0)));
        QCOMPARE(PassesSince(angle), 1);
        Move(210, 200); // no change of X: a turn by 0, and still a repaint
        QVERIFY(Near(View(), TurnedView(-10.0)));
        QCOMPARE(PassesSince(angle), 1);
        Move(200);
        QVERIFY(Near(View(), kView));
        Move(190);
        QVERIFY(Near(View(), TurnedView(10.0)));
        PassesSince(angle);
        Release(Qt::LeftButton, 190);
        Move(300);
        QVERIFY(Near(View(), TurnedView(10.0)));
        QCOMPARE(PassesSince(angle), 0);
    }

    void rightAndMiddlePressesStartNoDrag() {
        for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
            Press(button, 200);
            Move(230);
            Release(button, 230);
        }
        QVERIFY(Near(View(), kView));
    }

    void releasingTheRightButtonEndsALeftDrag() {
        Press(Qt::LeftButton, 200);
        Press(Qt::RightButton, 200);
        Release(Qt::RightButton, 200);
        Move(240); // the left button is still held
        QVERIFY(Near(View(), kView));
        Release(Qt::LeftButton, 240);
    }

    void theSecondPressOfADoubleClickIsAPress() {
        QMouseEvent second(QEvent::MouseButtonDblClick, QPointF(200, 300),
                           Area()->mapToGlobal(QPointF(200, 300)), Qt::LeftButton, Qt::LeftButton,
                           Qt::NoModifier);
        QApplication::sendEvent(Area(), &second);
        Move(205);
        QVERIFY(Near(View(), TurnedView(-5.0)));
    }

    void pressesOverTheShownPanelAreThePanels() {
        form->N5->trigger();
        form->N5->trigger();
        QVERIFY(form->Panel1->isVisible());
        // The panel's own window takes these, as the screen shows it above the picture.
        QWindow* window = form->windowHandle();
        const auto at = [this](int x, int y) {
            return form->ClientArea()->mapTo(form.get(), QPoint(x, y));
        };
        for (int x : {150, 10}) { // between two edit boxes, and on the first
            QTest::mousePress(window, Qt::LeftButton, {}, at(x, 20));
            QTest::mouseMove(window, at(x + 20, 300));
            QTest::mouseRelease(window, Qt::LeftButton, {}, at(x + 20, 300));
        }
        QVERIFY(Near(View(), kView));
    }

    void aResizeDiscardsTheTurn() {
        Press(Qt::LeftButton, 200);
        Move(260);
        Release(Qt::LeftButton, 260);
        QVERIFY(!Near(View(), kView));
        form->resize(form->size() - QSize(40, 40));
        QTRY_VERIFY(Near(View(), kView));
    }
};

int main(int argc, char** argv) {
    SetFloatingPointControl();
    TApplication application(argc, argv);
    MouseDragTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "MouseDragTest.moc"
