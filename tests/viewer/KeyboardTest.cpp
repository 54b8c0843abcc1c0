// The keys of the main window, sent through its native window as a user's keys come:
// the dance keys by their place on the keyboard, Escape, Space and the arrows with
// their arithmetic and repaints, and the focus rules of the panel's edit boxes.

#include "Application.h"
#include "DanceFolder.h"
#include "FloatingPoint.h"
#include "GLArea.h"
#include "Scene.h"
#include "SceneFixture.h"
#include "korveldwarf.h"

#include <QtTest>
#include <qpa/qwindowsysteminterface.h>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

// XKB keycodes, as X11 reports them for a key's place on the keyboard.
constexpr quint32 kPlaceOfQ = 24, kPlaceOfW = 25, kPlaceOfE = 26, kPlaceOfA = 38;

// Qt names a letter key by its upper-case character.
constexpr int kKeyTse = 0x0426, kKeyShortI = 0x0419, kKeyEf = 0x0424; // Ц, Й, Ф

struct Snapshot {
    ScenePosition dancer, birch, oak, fir, prop;
    std::int32_t colourMode, points;
    float spinStep, savedSpinStep;
    int frames;
    bool animate, checked;

    static Snapshot Take(const TfrmGL& form) {
        return {DancerPos,
                BirchPos,
                OakPos,
                FirPos,
                PropPos,
                ColourMode,
                DancePoints,
                SpinStep,
                SavedSpinStep,
                DancerMesh->FrameCount(),
                DancerMesh->Animate,
                form.N2->isChecked()};
    }
    bool operator==(const Snapshot& other) const {
        auto same = [](ScenePosition a, ScenePosition b) {
            return a.X == b.X && a.Y == b.Y && a.Z == b.Z;
        };
        return same(dancer, other.dancer) && same(birch, other.birch) && same(oak, other.oak) &&
               same(fir, other.fir) && same(prop, other.prop) && colourMode == other.colourMode &&
               points == other.points && spinStep == other.spinStep &&
               savedSpinStep == other.savedSpinStep && frames == other.frames &&
               animate == other.animate && checked == other.checked;
    }
};

// What the program writes on standard error between construction and Finish.
class StandardErrorCapture {
public:
    StandardErrorCapture() {
        file_.open();
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        dup2(file_.handle(), STDERR_FILENO);
    }
    QString Finish() {
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        file_.seek(0);
        return QString::fromLocal8Bit(file_.readAll());
    }

private:
    QTemporaryFile file_;
    int saved_ = -1;
};

} // namespace

class KeyboardTest : public QObject, public WindowFixture {
    Q_OBJECT

    QWindow* Window() const { return form->windowHandle(); }

    // A key pressed and let go through the native window, with Qt's focus routing.
    void Type(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(Window(), static_cast<Qt::Key>(key), modifiers);
    }

    // A key as the X server reports it: with the scan code of its place.
    void TypeAt(quint32 place, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                bool autoRepeat = false) {
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
            QWindowSystemInterface::handleExtendedKeyEvent(Window(), type, key, modifiers, place, 0,
                                                           0, QString(), autoRepeat);
        QWindowSystemInterface::flushWindowSystemEvents();
    }

    // What the user does ends the program: the event loop returns, the window is closed.
    void EndsTheProgram(std::function<void()> user) {
        QTimer::singleShot(0, this, user);
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        watchdog.start(5000);
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(!form->isVisible());
    }

    // Another window takes the activation, then the main window gets it back.
    void Reactivate() {
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }

    // A drop-down opened by a click on its title and closed with Escape. The
    // "Загрузить" one runs the real open dialog as it opens, which is answered as a
    // user would: the named file typed and accepted, or, without one, cancelled.
    void OpenDropDownAndEscape(const QString& dropDown, const QString& chosen) {
        QTimer user;
        connect(&user, &QTimer::timeout, [&] {
            auto* shown = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!shown || !shown->isVisible()) return;
            user.stop();
            if (chosen.isEmpty()) {
                shown->reject();
                return;
            }
            auto* name = shown->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            name->setText(chosen);
            QTest::keyClick(name, Qt::Key_Return);
        });
        user.start(50);
        QMenuBar* bar = form->MainMenu1;
        QAction* title = bar->findChild<QAction*>(dropDown);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(title).center());
        QTRY_VERIFY(title->menu()->isVisible());
        QCOMPARE(user.isActive(), dropDown != QLatin1String("N1")); // the dialog has been
        Type(Qt::Key_Escape);
        QTRY_VERIFY(!title->menu()->isVisible());
    }

    void ShowPanel() {
        form->N5->trigger();
        form->N5->trigger();
        QVERIFY(form->Panel1->isVisible());
    }

private slots:
    void initTestCase() { CatchErrorBoxes(); }

    void init() {
        NewScene();
        dances->WriteDance("3/1.gms", 2);
        dances->WriteDance("3/2.gms", 3);
        dances->WriteDance("3/3.gms", 4);
        dances->WriteDance("3/4.gms", 5);
        QVERIFY(OpenForm());
    }

    void cleanup() { CloseAll(); }

    void twoDanceKeysInARowStartThenStopTheFigure() {
        TGLMultyMesh* figure = DancerMesh;
        Type(Qt::Key_W);
        QCOMPARE(DancerMesh, figure); // loaded into the same object
        QCOMPARE(figure->FrameCount(), 2);
        QVERIFY(figure->Animate);
        QVERIFY(figure->AutoScale);
        QVERIFY(form->N2->isChecked());
        QCOMPARE(DancePoints, 100);

        figure->CurrentFrame = 1;
        Type(Qt::Key_Q);
        QCOMPARE(figure->FrameCount(), 3);
        QVERIFY(!figure->Animate);
        QVERIFY(!form->N2->isChecked());
        QCOMPARE(figure->CurrentFrame, 1); // stands on the frame it had
        QCOMPARE(DancePoints, 300);

        Type(Qt::Key_E);
        Type(Qt::Key_A);
        QCOMPARE(figure->FrameCount(), 5);
        QCOMPARE(DancePoints, 1000);
        QVERIFY(form->N2->isEnabled()); // the keys never touch the enabled state
        QCOMPARE(errors, QStringList());
    }

    // The mark is inverted, not set from Animate, also while "Анимировать" is disabled;
    // the figure is auto-scaled again though a failed load left it unscaled.
    void aDanceKeyInvertsTheMarkAsItStandsAndScalesTheFigure() {
        DancerMesh->AutoScale = false;
        form->N2->setChecked(true); // on while the figure stands still
        form->N2->setEnabled(false);
        Type(Qt::Key_W);
        QVERIFY(DancerMesh->Animate);
        QVERIFY(!form->N2->isChecked());
        QVERIFY(DancerMesh->AutoScale);
        Type(Qt::Key_Q);
        QVERIFY(!DancerMesh->Animate);
        QVERIFY(form->N2->isChecked());
        QVERIFY(!form->N2->isEnabled());
    }

    // Only Shift counts for the arrows, whatever else is held with it.
    void theArrowsConsultShiftAlone() {
        const struct {
            Qt::KeyboardModifiers modifiers;
            float step;
        } cases[] = {
            {Qt::ControlModifier, 0.1f},
            {Qt::AltModifier, 0.1f},
            {Qt::ShiftModifier | Qt::ControlModifier, -0.1f},
            {Qt::ShiftModifier | Qt::AltModifier, -0.1f},
        };
        for (const auto& c : cases) {
            DancerPos = {0.0f, 0.0f, 0.0f};
            Type(Qt::Key_Left, c.modifiers);
            Type(Qt::Key_Right, c.modifiers);
            QCOMPARE(DancerPos.X, c.step);
            QCOMPARE(DancerPos.Y, c.step);
        }
        QVERIFY(!QApplication::activePopupWidget()); // Alt opened no menu
    }

    void danceKeyAfterTheSmoothCommandGivesFacets() {
        form->NSmooth->trigger();
        QVERIFY(DancerMesh->Smooth);
        Type(Qt::Key_W);
        QVERIFY(!DancerMesh->Smooth);
    }

    void missingDanceFileLeavesAnEmptyFigureWithItsFlags() {
        Type(Qt::Key_W);
        form->NSmooth->trigger();
        dances->Remove("3/3.gms");
        StandardErrorCapture standardError;
        Type(Qt::Key_E);
        // The box keeps its text; standard error names the path and where it was looked for.
        QCOMPARE(errors, QStringList({"File not found."}));
        QCOMPARE(standardError.Finish(),
                 QString("korveldwarf: 3/3.gms: File not found (current folder: %1)\n")
                     .arg(QDir::currentPath()));
        QCOMPARE(DancerMesh->FrameCount(), 0); // the reader released the old frames
        QVERIFY(DancerMesh->Animate);
        QVERIFY(DancerMesh->Smooth);
        QVERIFY(form->N2->isChecked());
        QCOMPARE(DancePoints, 100);
        QVERIFY(!QGuiApplication::overrideCursor()); // the busy cursor is gone again
    }

    void dancesActByThePlaceOfTheirKeys() {
        // A Cyrillic layout: the keys of W, Q, E and A type Ц, Й, У and Ф.
        TypeAt(kPlaceOfW, kKeyTse);
        QCOMPARE(DancePoints, 100);
        TypeAt(kPlaceOfQ, kKeyShortI, Qt::ControlModifier);
        QCOMPARE(DancePoints, 300);
        // Caps Lock types capitals; Shift counts for nothing either.
        TypeAt(kPlaceOfE, Qt::Key_E, Qt::ShiftModifier);
        QCOMPARE(DancePoints, 600);
        // A French layout types A on the place of Q: it is Q.
        TypeAt(kPlaceOfQ, Qt::Key_A);
        QCOMPARE(DancePoints, 800);
        // Alt+Ф is also the access key of "Фасеты/Сгладить": the dance wins. The window
        // claims the key before any shortcut sees it (Xvfb's layout knows no Ф, so the
        // claim itself is asked for as well).
        QKeyEvent claim(QEvent::ShortcutOverride, kKeyEf, Qt::AltModifier, kPlaceOfA, 0, 0);
        QApplication::sendEvent(form.get(), &claim);
        QVERIFY(claim.isAccepted());
        TypeAt(kPlaceOfA, kKeyEf, Qt::AltModifier);
        QCOMPARE(DancePoints, 1200);
        QVERIFY(!DancerMesh->Smooth);
        QVERIFY(!QApplication::activePopupWidget());
    }

    void otherKeysLeaveTheMenusAccessKeysAlone() {
        QKeyEvent other(QEvent::ShortcutOverride, 0x0417, Qt::AltModifier, 31, 0, 0); // Alt+З
        QApplication::sendEvent(form.get(), &other);
        QVERIFY(!other.isAccepted());
    }

    void everyAutoRepeatRunsTheWholeDanceAgain() {
        TypeAt(kPlaceOfW, Qt::Key_W);
        for (int i = 0; i < 3; ++i)
            TypeAt(kPlaceOfW, Qt::Key_W, Qt::NoModifier, true);
        QCOMPARE(DancePoints, 400);
        QVERIFY(!DancerMesh->Animate);
        QVERIFY(!form->N2->isChecked());
    }

    void upAtStartSetsTheColourModeAndMovesTheScenery() {
        Type(Qt::Key_Up);
        QCOMPARE(ColourMode, 1);
        QCOMPARE(BirchPos.Z, 0.1f);
        QCOMPARE(OakPos.Z, static_cast<float>(-7.0 + 0.1));
        QCOMPARE(FirPos.Z, static_cast<float>(-7.0 + 0.1));
        QCOMPARE(PropPos.Z, static_cast<float>(-0.01));
        QCOMPARE(DancerPos.Z, 0.0f);
    }

    void shiftUpFirstKeepsTheColourModeOffForGood() {
        Type(Qt::Key_Up, Qt::ShiftModifier);
        QCOMPARE(DancerPos.Z, static_cast<float>(-0.1));
        QCOMPARE(BirchPos.Z, static_cast<float>(-0.1));
        QCOMPARE(PropPos.Z, static_cast<float>(0.1));
        Type(Qt::Key_Up);
        Type(Qt::Key_Up);
        QCOMPARE(ColourMode, 0);
        QCOMPARE(DancerPos.Z, static_cast<float>(-0.1));
    }

    void leftAndRightStepInDoublePrecisionAndStoreSingles() {
        Type(Qt::Key_Left);
        Type(Qt::Key_Left);
        Type(Qt::Key_Left, Qt::ShiftModifier);
        Type(Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(DancerPos.X, static_cast<float>(1.4901161e-9));
        Type(Qt::Key_Right);
        QCOMPARE(DancerPos.Y, static_cast<float>(0.1));
        Type(Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(DancerPos.Y, 0.0f);
        QCOMPARE(DancerPos.X, static_cast<float>(1.4901161e-9)); // Right changes Y only
    }

    void downAndOtherKeysDoNothing() {
        const Snapshot before = Snapshot::Take(*form);
        for (int key : {Qt::Key_Down, Qt::Key_S, Qt::Key_Return, Qt::Key_F1, Qt::Key_1})
            Type(key);
        QVERIFY(Snapshot::Take(*form) == before);
        QVERIFY(form->isVisible());
    }

    void spacePausesAndResumesTheStepItHad() {
        Type(Qt::Key_Space);
        QCOMPARE(SpinStep, 0.0f);
        QCOMPARE(SavedSpinStep, 1.0f);
        Type(Qt::Key_Space);
        QCOMPARE(SpinStep, 1.0f);

        form->N7->trigger();
        Type(Qt::Key_Space);
        Type(Qt::Key_Space);
        QCOMPARE(SpinStep, -1.0f);
    }

    void eachArrowPressAsksForOneRepaintAndOtherKeysForNone() {
        float angle = SpinAngle;
        PassesSince(angle);
        Type(Qt::Key_Left);
        QCOMPARE(PassesSince(angle), 1);
        Type(Qt::Key_Right);
        QCOMPARE(PassesSince(angle), 1);
        Type(Qt::Key_Up);
        QCOMPARE(PassesSince(angle), 1);
        Type(Qt::Key_W);
        Type(Qt::Key_Down);
        QCOMPARE(PassesSince(angle), 0);
    }

    void escapeClosesTheMainWindowAndEndsTheProgram() {
        EndsTheProgram([this] { Type(Qt::Key_Escape); });
    }

    void aFocusedEditBoxTakesEveryKey() {
        ShowPanel();
        QTest::mouseClick(form->Edit4, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), form->Edit4);
        const Snapshot before = Snapshot::Take(*form);
        for (int key :
             {Qt::Key_Escape, Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Space, Qt::Key_W})
            Type(key);
        QTest::qWait(20);
        QVERIFY(form->isVisible());
        QVERIFY(Snapshot::Take(*form) == before);
        QCOMPARE(form->Edit4->text(), QStringLiteral("1 w")); // the cursor went left and back
    }

    void aClickOnThePictureLeavesTheFocusWhereItWas() {
        QCOMPARE(form->ClientArea()->focusPolicy(), Qt::NoFocus);
        QTest::mouseClick(form->GLArea(), Qt::LeftButton, {}, QPoint(300, 300));
        QCOMPARE(QApplication::focusWidget(), form.get()); // the window holds it itself

        ShowPanel();
        QTest::mouseClick(form->Edit2, Qt::LeftButton);
        QTest::mouseClick(form->GLArea(), Qt::LeftButton, {}, QPoint(300, 300));
        QCOMPARE(QApplication::focusWidget(), form->Edit2);
    }

    // The GL window asks for no focus; where a platform gives it the focus all the
    // same, its keys are the window's.
    void keysThatReachTheGLWindowAreTheWindows() {
        QVERIFY(form->GLArea()->flags() & Qt::WindowDoesNotAcceptFocus);
        QTest::keyClick(form->GLArea(), Qt::Key_W);
        QCOMPARE(DancePoints, 100);
        QTest::keyClick(form->GLArea(), Qt::Key_Left);
        QCOMPARE(DancerPos.X, 0.1f);
        QTest::keyClick(form->GLArea(), Qt::Key_Escape);
        QVERIFY(!form->isVisible());
    }

    void activatingTheWindowFocusesTheFirstEditBoxOfTheShownPanel() {
        ShowPanel();
        QCOMPARE(form->focusWidget(), form.get());
        Reactivate();
        QCOMPARE(QApplication::focusWidget(), form->Edit1);
    }

    void keysReachTheWindowAgainAfterACommandChosenByKeyboard() {
        // Alt+в opens "вид"; Return chooses its first item, the toolbar command.
        for (int i = 0; i < 2; ++i) {
            QTest::sendKeyEvent(QTest::Click, Window(), static_cast<Qt::Key>(0x0412),
                                QStringLiteral("в"), Qt::AltModifier);
            QTRY_VERIFY(form->N4->menu()->isVisible());
            QTest::keyClick(form->N4->menu(), Qt::Key_Return);
            QTRY_VERIFY(!form->N4->menu()->isVisible());
        }
        QVERIFY(form->Panel1->isVisible());
        Type(Qt::Key_Left);
        QCOMPARE(DancerPos.X, static_cast<float>(0.1));
    }

    // A drop-down closed with Escape, then nothing, a click on the picture, or the window
    // losing and regaining the activation: the keys are the window's again, W and the
    // Escape that ends the program (the menu bar keeps no keyboard mode that it would
    // not show).
    void keysComeBackAfterADropDownClosedWithEscape_data() {
        QTest::addColumn<QString>("dropDown");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("then");
        for (const char* then : {"nothing", "click on the picture", "reactivation"}) {
            QTest::newRow(then) << "N22"
                                << "" << then;
            for (const char* dialog : {"cancelled", "accepted"})
                QTest::addRow("%s, dialog %s", then, dialog) << "N1" << dialog << then;
        }
    }
    void keysComeBackAfterADropDownClosedWithEscape() {
        QFETCH(QString, dropDown);
        QFETCH(QString, dialog);
        QFETCH(QString, then);
        dances->WriteDance("chosen.gms", 2);
        OpenDropDownAndEscape(dropDown, dialog == QLatin1String("accepted")
                                            ? QString::fromStdString(dances->File("chosen.gms"))
                                            : QString());
        if (then == QLatin1String("click on the picture"))
            QTest::mouseClick(form->GLArea(), Qt::LeftButton, {}, QPoint(300, 300));
        else if (then == QLatin1String("reactivation"))
            Reactivate();
        QCOMPARE(DancerMesh->FrameCount(), dialog == QLatin1String("accepted") ? 2 : 1);
        Type(Qt::Key_W);
        QCOMPARE(DancePoints, 100);
        EndsTheProgram([this] { Type(Qt::Key_Escape); });
        QCOMPARE(errors, QStringList());
    }

    void afterTheLoadDialogActivationFocusesTheFirstBox() {
        ShowPanel();
        OpenDropDownAndEscape(QStringLiteral("N1"), QString());
        Reactivate();
        QCOMPARE(QApplication::focusWidget(), form->Edit1);
    }

    void activationLeavesTheFocusWithTheBoxThatHasIt() {
        ShowPanel();
        QTest::mouseClick(form->Edit3, Qt::LeftButton);
        Reactivate();
        QCOMPARE(QApplication::focusWidget(), form->Edit3);
    }

    void hidingThePanelGivesTheKeysBackToTheWindow() {
        ShowPanel();
        QTest::mouseClick(form->Edit3, Qt::LeftButton);
        form->N5->trigger();
        QVERIFY(!form->Panel1->isVisible());
        QCOMPARE(QApplication::focusWidget(), form.get());
        Type(Qt::Key_Left);
        QCOMPARE(DancerPos.X, static_cast<float>(0.1));
    }
};

int main(int argc, char** argv) {
    SetFloatingPointControl();
    TApplication application(argc, argv);
    KeyboardTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "KeyboardTest.moc"
