// The main window as a user meets it, with real OpenGL: its menu, its hidden panel,
// the pink picture, the projection of every resize, and the end of the program.

#include "Application.h"
#include "FloatingPoint.h"
#include "GLArea.h"
#include "Scene.h"
#include "SceneFixture.h"
#include "Unit1.h"
#include "korveldwarf.h"

#include <QScreen>
#include <QtTest>
#include <qpa/qplatformdrag.h>
#include <qpa/qwindowsysteminterface.h>

#include <GL/gl.h>

#include <cmath>

namespace {

// gluPerspective(40, aspect, 3, 13), column by column.
Matrix Perspective(double aspect) {
    const double f = 1.0 / std::tan(20.0 * M_PI / 180.0);
    return {f / aspect, 0, 0, 0, 0, f, 0, 0, 0, 0, -1.6, -1, 0, 0, -7.8, 0};
}

// Counts the resizes a widget receives.
class ResizeCounter : public QObject {
public:
    explicit ResizeCounter(QObject* watched) { watched->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize) ++count;
        return false;
    }
};

// Accepts every drag that reaches a widget, as a drop target does, and keeps where
// each event came.
class DragRecorder : public QObject {
public:
    explicit DragRecorder(QWidget* target) { target->installEventFilter(this); }
    QList<std::pair<QEvent::Type, QPoint>> seen;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            seen.append({event->type(), drop->position().toPoint()});
            drop->acceptProposedAction();
            return true;
        }
        case QEvent::DragLeave:
            seen.append({event->type(), QPoint()});
            return true;
        default:
            return false;
        }
    }
};

// The captions as shown, without the access keys' markers.
QStringList Captions(const QList<QAction*>& items) {
    QStringList captions;
    for (QAction* item : items) {
        QString caption = item->isSeparator() ? QStringLiteral("-") : item->text();
        caption.replace(QRegularExpression(QStringLiteral("&(.)")), QStringLiteral("\\1"));
        captions << item->objectName() + "=" + caption;
    }
    return captions;
}

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

    SceneFixture scene;
    TfrmGL* form = nullptr;
    QStringList errors;

    QSize ClientSize() const { return form->ClientArea()->size(); }

private slots:
    void initTestCase() {
        TApplication::SetErrorBox([this](const QString&, const QString& text) { errors << text; });
        form = new TfrmGL;
        QVERIFY(OpenWindow(*form));
    }
    void cleanupTestCase() {
        delete form;
        ClearScene();
    }

    void windowHasItsCaptionSizeAndPlace() {
        QCOMPARE(form->windowTitle(), QStringLiteral("OpenGL"));
        // Framed by a window manager some time after it is shown, and placed again then.
        const QRect screen = form->screen()->geometry();
        QTRY_COMPARE(form->frameGeometry(),
                     QRect(QPoint((screen.width() - 1058) / 2, (screen.height() - 799) / 2),
                           QSize(1058, 799)));
        QCOMPARE(errors, QStringList());
    }

    void projectionIsSetForTheFirstFrame() {
        const QSize client = ClientSize();
        // The window manager's frame, if any, comes off the outer size.
        QCOMPARE(client, form->size() - QSize(0, form->MainMenu1->height()));
        const double aspect = double(client.width()) / double(client.height());
        QVERIFY(Near(ReadMatrix(form->GLArea(), GL_PROJECTION_MATRIX), Perspective(aspect)));
        QVERIFY(Near(ReadMatrix(form->GLArea(), GL_MODELVIEW_MATRIX), kView));
    }

    void contextIsSetUpForLightingAndDepth() {
        form->GLArea()->makeCurrent();
        for (GLenum capability :
             {GL_DEPTH_TEST, GL_LIGHTING, GL_LIGHT0, GL_COLOR_MATERIAL, GL_NORMALIZE})
            QVERIFY(glIsEnabled(capability));
        for (GLenum capability : {GL_CULL_FACE, GL_BLEND, GL_LIGHT1})
            QVERIFY(!glIsEnabled(capability));
        GLfloat colour[4], clear[4];
        glGetFloatv(GL_CURRENT_COLOR, colour);
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
        QCOMPARE(QList<GLfloat>(colour, colour + 4), QList<GLfloat>({0.4f, 0.6f, 0.6f, 1.0f}));
        QCOMPARE(QList<GLfloat>(clear, clear + 4), QList<GLfloat>({1.0f, 0.5f, 0.5f, 1.0f}));
        QVERIFY(form->GLArea()->format().depthBufferSize() >= 16);
    }

    void menuTreeIsAsStored() {
        QMenuBar* bar = form->MainMenu1;
        QVERIFY(!bar->isNativeMenuBar());
        QVERIFY(bar->isVisible());
        QCOMPARE(Captions(bar->actions()),
                 QStringList({"N1=Загрузить", "N2=Анимировать", "NSmooth=Фасеты/Сгладить",
                              "N22=Движения", "N4=вид"}));
        QCOMPARE(Captions(form->N1->menu()->actions()), QStringList({"N21="}));
        QCOMPARE(Captions(form->N22->menu()->actions()),
                 QStringList({"N31=Движение1", "ballet1=Движение2", "chacha1=Движени3",
                              "dancehop1=Движение4", "l1=l", "N3=-", "N11=1", "N23=2", "N32=3"}));
        QCOMPARE(Captions(form->N4->menu()->actions()),
                 QStringList({"N5=панель инструментов", "N6=вращение против часовой",
                              "N7=вращение  по часовой "}));
        QVERIFY(!form->N2->menu());
        QVERIFY(!form->NSmooth->menu());
        QVERIFY(form->N3->isSeparator());
        QVERIFY(form->N3->text().isEmpty()); // a separator's text would be drawn as a title

        const QList<QAction*> all = form->findChildren<QAction*>();
        for (QAction* item : all) {
            if (item->objectName().isEmpty()) continue;
            QVERIFY2(item->isEnabled() && item->isVisible(), qPrintable(item->objectName()));
            QCOMPARE(item->isChecked(), item == form->N5);
            QVERIFY2(item->shortcut().isEmpty(), qPrintable(item->objectName()));
        }
    }

    void panelIsHiddenWithItsBoxes() {
        QVERIFY(!form->Panel1->isVisible());
        const struct {
            QLineEdit* box;
            int left, width;
            const char* text;
        } boxes[] = {
            {form->Edit1, 0, 41, "0"},    {form->Edit2, 48, 33, "0"},  {form->Edit3, 88, 41, "0"},
            {form->Edit4, 168, 41, "1"},  {form->Edit5, 216, 41, "1"}, {form->Edit6, 264, 33, "1"},
            {form->Edit7, 320, 121, "0"},
        };
        for (const auto& b : boxes) {
            QCOMPARE(b.box->parentWidget(), form->Panel1);
            QCOMPARE(b.box->geometry(), QRect(b.left, 8, b.width, 21));
            QCOMPARE(b.box->text(), QLatin1String(b.text));
            QVERIFY(!b.box->isReadOnly());
        }
        QCOMPARE(form->Panel1->geometry(), QRect(0, 0, ClientSize().width(), 41));
    }

    void pictureIsClearedPink() {
        const QImage picture = GrabFrame(form->GLArea());
        QCOMPARE(picture.size(), ClientSize());
        for (QPoint at : {QPoint(0, 0), QPoint(picture.width() - 1, picture.height() - 1),
                          QPoint(picture.width() / 3, picture.height() / 4)}) {
            const QColor colour = picture.pixelColor(at);
            QCOMPARE(colour.red(), 255);
            QVERIFY(std::abs(colour.green() - 128) <= 1);
            QVERIFY(std::abs(colour.blue() - 128) <= 1);
        }
    }

    void resizeSetsViewportProjectionAndView() {
        TGLArea* area = form->GLArea();
        for (QSize outer : {QSize(800, 600), QSize(1058, 799)}) {
            // A rotation left in the view is discarded by the next resize.
            area->makeCurrent();
            glRotatef(30.0f, 1.0f, 90.0f, 0.0f);
            form->resize(outer);
            QTRY_COMPARE(form->size(), outer);
            const QSize client = ClientSize();
            QTRY_COMPARE(area->size(), client); // the GL window follows its container
            QCOMPARE(form->Panel1->width(), client.width());

            const double aspect = double(client.width()) / double(client.height());
            QVERIFY(Near(ReadMatrix(area, GL_PROJECTION_MATRIX), Perspective(aspect)));
            QVERIFY(Near(ReadMatrix(area, GL_MODELVIEW_MATRIX), kView));
            GLint viewport[4];
            glGetIntegerv(GL_VIEWPORT, viewport);
            QCOMPARE(QRect(viewport[0], viewport[1], viewport[2], viewport[3]),
                     QRect(QPoint(0, 0), client));
            GLint mode = 0;
            glGetIntegerv(GL_MATRIX_MODE, &mode);
            QCOMPARE(mode, GLint(GL_MODELVIEW));
        }
    }

    void zeroHeightResizeAndBack() {
        TGLArea* area = form->GLArea();
        const QSize outer = form->size();
        // The frames run on their own until the picture has no area, and come back
        // with the resize that gives it one.
        area->SetFrameLoop(true);
        float angle = SpinAngle;
        QVERIFY(PassesSince(angle) > 0);
        form->resize(outer.width(), form->MainMenu1->height());
        QTRY_COMPARE(ClientSize().height(), 0);
        PassesSince(angle);
        QCOMPARE(PassesSince(angle), 0);
        // The aspect is infinite: the first column of the projection becomes 0.
        const Matrix flat = ReadMatrix(area, GL_PROJECTION_MATRIX);
        QCOMPARE(flat[0], 0.0);
        QVERIFY(Near(ReadMatrix(area, GL_MODELVIEW_MATRIX), kView));

        form->resize(outer);
        QTRY_COMPARE(form->size(), outer);
        QTRY_VERIFY(PassesSince(angle) > 0);
        area->SetFrameLoop(false);
        QTest::qWait(20);
        const QSize client = ClientSize();
        QTRY_COMPARE(area->size(), client);
        QVERIFY(Near(ReadMatrix(area, GL_PROJECTION_MATRIX),
                     Perspective(double(client.width()) / double(client.height()))));
        QCOMPARE(GrabFrame(area).pixelColor(5, 5).red(), 255);
        QCOMPARE(errors, QStringList());
    }

    // Minimised, the window is not painted and no frames run; restored, they run again.
    // Only a window manager minimises a window.
    void theFramesStopWhileMinimisedAndComeBack() {
        TGLArea* area = form->GLArea();
        area->SetFrameLoop(true);
        float angle = SpinAngle;
        QVERIFY(PassesSince(angle) > 0);
        form->showMinimized();
        if (!QTest::qWaitFor([&] { return !form->windowHandle()->isExposed(); }, 2000)) {
            form->showNormal();
            area->SetFrameLoop(false);
            QSKIP("no window manager to minimise the window");
        }
        PassesSince(angle);
        QCOMPARE(PassesSince(angle), 0);
        form->showNormal();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QTRY_VERIFY(PassesSince(angle) > 0);
        area->SetFrameLoop(false);
        QTest::qWait(20);
    }

    void showingThePanelNeverResizesThePicture() {
        TGLArea* area = form->GLArea();
        const QSize before = area->size();
        ResizeCounter resizes(area);
        form->Panel1->show();
        QTest::qWait(50);
        QVERIFY(form->Panel1->isVisible());
        QCOMPARE(form->Panel1->geometry(), QRect(0, 0, before.width(), 41));
        // The panel lies over the picture with a filled background of its own.
        const QImage shown = form->grab().toImage();
        QCOMPARE(shown.pixelColor(150, form->MainMenu1->height() + 20),
                 QApplication::palette().color(QPalette::Window));
        QCOMPARE(form->Panel1->childAt(10, 15), form->Edit1);
        form->Panel1->hide();
        QTest::qWait(50);
        QCOMPARE(resizes.count, 0);
        QCOMPARE(area->size(), before);
    }

    // What the screen shows, not what the widgets would paint: the GL window is a
    // window of its own, and the panel's window has to lie above it.
    void theShownPanelLiesOverThePictureOnScreen() {
        form->N5->trigger();
        form->N5->trigger();
        QVERIFY(form->Panel1->isVisible());
        const QColor face = QApplication::palette().color(QPalette::Window);
        const QPoint panel = form->Panel1->mapToGlobal(QPoint(0, 0));
        const auto screenAt = [this](QPoint at) {
            return form->screen()->grabWindow(0, at.x(), at.y(), 1, 1).toImage().pixelColor(0, 0);
        };
        QTRY_COMPARE(screenAt(panel + QPoint(150, 20)), face);  // between two boxes
        QCOMPARE(screenAt(panel + QPoint(150, 60)).red(), 255); // the picture below it
        QVERIFY(screenAt(panel + QPoint(20, 20)) != face);      // Edit1
        form->N5->trigger();
        QVERIFY(!form->Panel1->isVisible());
        QTRY_COMPARE(screenAt(panel + QPoint(150, 20)).red(), 255);
    }

    // A drag over the picture is the window's: on X11 the platform hands it to the main
    // window, on Wayland to the GL window, which is a surface of its own there.
    void dragsOverThePictureReachTheWindow() {
        form->setAcceptDrops(true);
        DragRecorder recorder(form);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/figure.gms"))});
        const QPoint inClient(300, 200);
        const QPoint inForm = form->ClientArea()->mapTo(form, inClient);

        const QPlatformDragQtResponse entered = QWindowSystemInterface::handleDrag(
            form->windowHandle(), &data, inForm, Qt::CopyAction, Qt::LeftButton, {});
        QVERIFY(entered.isAccepted());
        const QPlatformDropQtResponse dropped = QWindowSystemInterface::handleDrop(
            form->windowHandle(), &data, inForm, Qt::CopyAction, Qt::LeftButton, {});
        QVERIFY(dropped.isAccepted());
        QCOMPARE(recorder.seen.last(), std::make_pair(QEvent::Drop, inForm));

        recorder.seen.clear();
        QDragEnterEvent enter(inClient, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(form->GLArea(), &enter);
        QVERIFY(enter.isAccepted());
        QDragMoveEvent move(inClient, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(form->GLArea(), &move);
        QVERIFY(move.isAccepted());
        QDropEvent drop(inClient, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(form->GLArea(), &drop);
        QVERIFY(drop.isAccepted());
        QCOMPARE(drop.dropAction(), Qt::CopyAction);
        QCOMPARE(recorder.seen, (QList<std::pair<QEvent::Type, QPoint>>{{QEvent::DragEnter, inForm},
                                                                        {QEvent::DragMove, inForm},
                                                                        {QEvent::Drop, inForm}}));
        form->setAcceptDrops(false);
    }

    // Frames run on by themselves, stop while the client area is empty or the window
    // is not on screen, and a resize or the window's return starts them again.
    void theFrameLoopStopsWithoutAPictureAndStartsAgain() {
        TGLArea* area = form->GLArea();
        const QSize outer = form->size();
        const auto framesWithin = [](int milliseconds) {
            const float before = SpinAngle;
            QTest::qWait(milliseconds);
            return SpinAngle != before;
        };
        area->SetFrameLoop(true);
        QVERIFY(framesWithin(200));

        form->resize(outer.width(), form->MainMenu1->height());
        QTRY_COMPARE(ClientSize().height(), 0);
        QTest::qWait(100); // frames already asked for
        QVERIFY(!framesWithin(300));
        form->resize(outer);
        QTRY_COMPARE(form->size(), outer);
        QVERIFY(framesWithin(300));

        form->hide(); // as a minimised window, the picture is not on screen
        QTRY_VERIFY(!area->isExposed());
        QTest::qWait(100);
        QVERIFY(!framesWithin(300));
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QVERIFY(framesWithin(300));
        area->SetFrameLoop(false);
        QTest::qWait(50);
    }

    void divisionByZeroGivesInfinityAfterStartUp() {
#if defined(__i386__) || defined(__x86_64__)
        QCOMPARE(FloatingPointControlWord() & ~0x40u, 0x133Fu);
#endif
        volatile double zero = 0.0;
        QVERIFY(std::isinf(1.0 / zero));
        QVERIFY(std::isnan(zero / zero));
    }

    void closingTheMainWindowEndsTheProgram() {
        // With the score window visible Qt's own rule would keep the program running.
        TfrmGL main;
        TForm1 score;
        main.show();
        score.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QTimer::singleShot(0, &main, &QWidget::close);
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        watchdog.start(5000);
        QCOMPARE(QCoreApplication::exec(), 0);
    }
};

int main(int argc, char** argv) {
    SetFloatingPointControl();
    TApplication application(argc, argv);
    MainWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "MainWindowTest.moc"
