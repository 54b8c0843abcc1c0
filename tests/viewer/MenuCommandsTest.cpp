// The menu commands on the real window: the load command as its drop-down opens (the
// dialog answered by the test), the eight dances, "Анимировать", the shading, the
// toolbar and the spin; their failures; and the access keys of the menus.

#include "Application.h"
#include "ColouredModels.h"
#include "DanceFolder.h"
#include "FloatingPoint.h"
#include "GLArea.h"
#include "ModelFiles.h"
#include "Scene.h"
#include "SceneFixture.h"
#include "korveldwarf.h"

#include <QtTest>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

class MenuCommandsTest : public QObject, public WindowFixture {
    Q_OBJECT

    int dialogs = 0;
    QString answer;       // the file the dialog is answered with; empty: cancelled
    QStringList filters;  // the dialog's filters as it opened
    QString chosenFilter; // and the one chosen then

    TGLArea* Area() const { return form->GLArea(); }

    // Opens the "Загрузить" drop-down with a click on the menu bar and closes it again.
    void OpenLoadMenu() {
        QMenuBar* bar = form->MainMenu1;
        // The command runs as the drop-down opens, so the callers find the dialog already answered
        // when this returns. The menu is hidden again because a click on the title of an open menu
        // would close it instead of opening it.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(form->N1).center());
        QTRY_VERIFY(form->N1->menu()->isVisible());
        form->N1->menu()->hide();
    }

    // The answer has to be set before the click, because the callback reads it while the menu
    // opens. The file need not exist: the failure tests pass names that were never written. The
    // answer stays set afterwards, so opening the menu again would load the same file.
    void Load(const std::string& file) {
        answer = QString::fromStdString(dances->File(file));
        OpenLoadMenu();
    }

    // The colour of the picture where the figure's triangle covers it.
    QColor FigureColour() {
        // Draws a new frame on each call, so the colour belongs to the figure loaded last. The
        // pixel is found by projecting a point of the scene, not by a fixed position, and so
        // follows the size of the picture.
        const QImage picture = GrabFrame(Area());
        return picture.pixelColor(PixelOf(Area(), picture, QVector3D(0.0f, 0.3f, 0.0f)).toPoint());
    }

private slots:
    void initTestCase() {
        CatchErrorBoxes();
        TOpenDialog::SetAnswer([this](QFileDialog& dialog) {
            ++dialogs;
            // Recorded before the check for a cancelled dialog, so a test can look at the filters
            // without loading anything.
            filters = dialog.nameFilters();
            chosenFilter = dialog.selectedNameFilter();
            if (answer.isEmpty()) return false;
            dialog.selectFile(answer);
            return true;
        });
    }

    void init() {
        dialogs = 0;
        // An empty answer makes cancelling the default: a test that only opens the menu leaves the
        // figure alone.
        answer.clear();
        NewScene();
        QVERIFY(OpenForm());
    }

    void cleanup() { CloseAll(); }

    void theLoadDropDownOpensTheDialogEachTimeItOpens() {
        OpenLoadMenu();
        QCOMPARE(dialogs, 1);
        // By its access key, Alt+З, which the window takes while it is the active one: a
        // window manager may give the activation back only a while after the drop-down
        // went, on a busy machine after the key.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QTest::sendKeyEvent(QTest::Click, form->windowHandle(), static_cast<Qt::Key>(0x0417),
                            QStringLiteral("з"), Qt::AltModifier);
        QTRY_VERIFY(form->N1->menu()->isVisible());
        QCOMPARE(dialogs, 2);
        form->N1->menu()->hide();
        // By moving onto it along the bar from another open drop-down.
        QMenuBar* bar = form->MainMenu1;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(form->N22).center());
        QTRY_VERIFY(form->N22->menu()->isVisible());
        QTest::mouseMove(bar, bar->actionGeometry(form->N1).center());
        QTRY_COMPARE(dialogs, 3);
        QTRY_VERIFY(form->N1->menu()->isVisible());
        form->N1->menu()->hide();
        // Choosing its empty entry does nothing.
        form->N21->trigger();
        QCOMPARE(dialogs, 3);
    }

    // GMS first and chosen, then every model format the import reads.
    void theDialogOffersMeshesThenModels() {
        OpenLoadMenu();
        QCOMPARE(filters.size(), 2);
        QCOMPARE(filters[0], QStringLiteral("Meshes files (*.gms)"));
        QCOMPARE(chosenFilter, filters[0]);
        QVERIFY2(filters[1].startsWith(QStringLiteral("Model files (*.glb *.gltf ")),
                 qPrintable(filters[1]));
        for (const char* pattern :
             {"*.obj", "*.fbx", "*.dae", "*.blend", "*.3ds", "*.md2", "*.md3", "*.mdl"})
            QVERIFY2(filters[1].contains(QLatin1String(pattern)), pattern);
    }

    // A model chosen in the dialog is imported, its animation at 60 frames a second; one
    // that cannot be imported shows the import's reason.
    void aChosenModelIsImported() {
        WriteTwoBoneGltf(dances->File("bend.gltf"));
        Load("bend.gltf");
        QCOMPARE(errors, QStringList());
        QCOMPARE(DancerMesh->FrameCount(), 60);
        QVERIFY(DancerMesh->AutoScale && !DancerMesh->Animate);
        QVERIFY(form->N2->isEnabled());

        Load("missing.glb");
        // Only the path and the colon are compared, as the reason after them is the import's own
        // wording.
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].startsWith(QString::fromStdString(dances->File("missing.glb")) + ": "),
                 qPrintable(errors[0]));
        // The figure is replaced even when the import fails: the 60 frames of bend.gltf are gone.
        QCOMPARE(DancerMesh->FrameCount(), 0);
    }

    // A textured model shows its texture where its front faces us, lit head-on: the texel
    // itself (its white material is lit to the full); with --plain, the viewer's colour.
    void aModelIsDrawnInItsOwnColoursUnlessPlain() {
        WriteTexturedCube(dances->Path().string());
        Load("cube.obj");
        QCOMPARE(errors, QStringList());
        const Rgba8 texel = kCubeTexels[0];
        const QColor own = FigureColour();
        QVERIFY2(std::abs(own.red() - texel[0]) <= 3 && std::abs(own.green() - texel[1]) <= 3 &&
                     std::abs(own.blue() - texel[2]) <= 3,
                 qPrintable(own.name()));
        form->PlainFigures = true;
        Load("cube.obj");
        const QColor plain = FigureColour();
        QVERIFY2(std::abs(plain.red() - 122) <= 2 && std::abs(plain.green() - 184) <= 2 &&
                     std::abs(plain.blue() - 184) <= 2,
                 qPrintable(plain.name()));
    }

    void cancellingTheDialogChangesNothing() {
        TGLMultyMesh* figure = DancerMesh;
        figure->CurrentFrame = 0;
        // A newly made figure is not animated, so this flag would be lost if the cancelled dialog
        // had replaced the figure.
        figure->Animate = true;
        OpenLoadMenu();
        QCOMPARE(dialogs, 1);
        QCOMPARE(DancerMesh, figure);
        QCOMPARE(figure->FrameCount(), 1);
        QVERIFY(figure->Animate && figure->AutoScale && !figure->Smooth);
        // This figure has one frame, and loading a file with one frame disables N2. That it is
        // still enabled shows that the cancelled command did not get as far as setting it.
        QVERIFY(form->N2->isEnabled());
        QVERIFY(!form->N2->isChecked());
    }

    // The limit lies between one frame and two. The order 1, 2, 0 makes N2 go off, on and off
    // again, so each load has to set it anew. A file without frames is no error.
    void theChosenFileSetsWhetherAnimateIsAvailable() {
        dances->WriteDance("one.gms", 1);
        dances->WriteDance("two.gms", 2);
        dances->WriteDance("none.gms", 0);
        const QColor pink(255, 128, 128);

        Load("one.gms");
        QCOMPARE(DancerMesh->FrameCount(), 1);
        QVERIFY(DancerMesh->AutoScale);
        QVERIFY(!form->N2->isEnabled());
        QVERIFY(FigureColour() != pink);

        Load("two.gms");
        QCOMPARE(DancerMesh->FrameCount(), 2);
        QVERIFY(form->N2->isEnabled());
        QVERIFY(!DancerMesh->Animate);

        Load("none.gms");
        QCOMPARE(DancerMesh->FrameCount(), 0);
        QVERIFY(!form->N2->isEnabled());
        QCOMPARE(FigureColour(), pink); // nothing is drawn for it
        QCOMPARE(errors, QStringList());
        QCOMPARE(form->OpenDialog.FileName, QString::fromStdString(dances->File("none.gms")));
    }

    void aDisabledAnimateDoesNothing() {
        dances->WriteDance("one.gms", 1);
        Load("one.gms");
        QMenuBar* bar = form->MainMenu1;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(form->N2).center());
        // The click tests the way through the menu bar, and trigger goes past it straight to the
        // action.
        form->N2->trigger();
        QVERIFY(!DancerMesh->Animate);
        QVERIFY(!form->N2->isChecked());
    }

    void theEightDancesOpenTheirFilesAgainstTheCurrentDirectory() {
        // The frame counts are all different, so a command that opened another dance's file would
        // show a wrong count. Only l1, with one frame, leaves N2 disabled.
        const struct {
            QAction* item;
            const char* file;
            int frames;
        } dancesOfTheMenu[] = {
            {form->N31, "11/bodydance.gms", 2},
            {form->ballet1, "22/dance.gms", 3},
            {form->chacha1, "33/dance1.gms", 4},
            {form->dancehop1, "44/dance2.gms", 5},
            {form->l1, "1/l.gms", 1},
            {form->N11, "1/11.gms", 6},
            {form->N23, "1/22.gms", 7},
            {form->N32, "1/33.gms", 8},
        };
        // The position and the points get values of their own here, to show after the loop that
        // changing the dance does not reset them.
        DancerPos = {0.5f, 0.25f, -1.0f};
        DancePoints = 700;
        for (const auto& dance : dancesOfTheMenu) {
            dances->WriteDance(dance.file, dance.frames);
            // Both flags are set against their initial values, so finding them off afterwards
            // proves that a new figure was made.
            DancerMesh->Smooth = true;
            DancerMesh->Animate = true;
            // A new object: not animated and facet-shaded as constructed. (It may be
            // made where the old one was, so its address tells nothing.)
            dance.item->trigger();
            QCOMPARE(DancerMesh->FrameCount(), dance.frames);
            QVERIFY(DancerMesh->AutoScale && !DancerMesh->Smooth && !DancerMesh->Animate);
            QCOMPARE(form->N2->isEnabled(), dance.frames > 1);
        }
        QCOMPARE(DancerPos.X, 0.5f);
        QCOMPARE(DancerPos.Z, -1.0f);
        QCOMPARE(DancePoints, 700);
        QCOMPARE(errors, QStringList());
    }

    void aDanceCommandLeavesTheMarkOnWhileTheNewFigureStandsStill() {
        dances->WriteDance("3/1.gms", 2);
        dances->WriteDance("22/dance.gms", 3);
        // W turns on the flag and the mark together. The dance then brings a figure with the flag
        // off but leaves the mark, so N2, which inverts both, ends with the flag on and the mark
        // off.
        QTest::keyClick(form.get(), Qt::Key_W);
        QVERIFY(DancerMesh->Animate && form->N2->isChecked());
        form->ballet1->trigger();
        QVERIFY(form->N2->isChecked());
        QVERIFY(!DancerMesh->Animate);
        form->N2->trigger();
        QVERIFY(DancerMesh->Animate);
        QVERIFY(!form->N2->isChecked());
    }

    void aFailedLoadLeavesTheNewFigureWithWhatWasRead() {
        dances->WriteDance("one.gms", 1);
        dances->WriteDance("two.gms", 2);
        // The bytes of a good file are copied unchanged, so the first mesh of broken.gms reads
        // without error and counts as its one frame. In the second mesh 1 and 2 convert and x does
        // not.
        const std::string good = [&] {
            std::ifstream in(dances->File("one.gms"), std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        }();
        // A first mesh read whole, then a second one with a number that does not convert.
        dances->Write("broken.gms", good + "New object\nnumverts numfaces\n3 1\n\n1 2 x\n");
        dances->WriteDance("11/other.gms", 1); // the folder of the first dance, without its file
        const struct {
            const char* step;
            bool enabledBefore;
            std::function<void()> command;
            QString error;
            int frames;
        } failures[] = {
            {"missing file", true, [&] { Load("absent.gms"); }, "File not found.", 0},
            {"missing dance", false, [&] { form->N31->trigger(); }, "File not found.", 0},
            {"bad number", true, [&] { Load("broken.gms"); }, "Invalid numeric input.", 1},
        };
        for (const auto& failure : failures) {
            errors.clear();
            // Loading two.gms leaves N2 enabled and one.gms leaves it disabled, so the rows start
            // from both states.
            Load(failure.enabledBefore ? "two.gms" : "one.gms");
            // setChecked moves the mark without triggering the command, so Animate is not touched.
            form->N2->setChecked(true);
            failure.command();
            QCOMPARE(errors, QStringList({failure.error}));
            QCOMPARE(DancerMesh->FrameCount(), failure.frames);
            // A load that succeeds turns AutoScale on and sets N2 by the frame count. After a
            // failure neither has happened: with 0 or 1 frames N2 would otherwise be disabled in
            // the two rows that start enabled.
            QVERIFY2(!DancerMesh->AutoScale, failure.step);
            QCOMPARE(form->N2->isEnabled(), failure.enabledBefore);
            QVERIFY(form->N2->isChecked());
            QVERIFY(!QGuiApplication::overrideCursor()); // the busy cursor is gone again
        }
    }

    void animateInvertsTheFlagAndTheMarkEachOnItsOwn() {
        // Flag and mark start out of step, on and off. Each trigger inverts both, giving off and
        // on, then on and off; a command that copied one to the other would fail here.
        DancerMesh->Animate = true;
        form->N2->trigger();
        QVERIFY(!DancerMesh->Animate);
        QVERIFY(form->N2->isChecked());
        form->N2->trigger();
        QVERIFY(DancerMesh->Animate);
        QVERIFY(!form->N2->isChecked());
    }

    void theShadingCommandSwitchesSmoothOnly() {
        form->NSmooth->trigger();
        QVERIFY(DancerMesh->Smooth);
        QVERIFY(!form->NSmooth->isCheckable());
        form->NSmooth->trigger();
        QVERIFY(!DancerMesh->Smooth);
    }

    void theToolbarCommandFollowsItsToggle() {
        const struct {
            int toggle;
            // At first N5 is checked although the panel is still hidden. The first trigger
            // therefore only clears the mark and sets the toggle to 1, and it takes the second to
            // show the panel.
            bool checked, shown;
        } after[] = {{1, false, false}, {0, true, true}, {1, false, false}, {0, true, true}};
        QCOMPARE(ToolbarToggle, 0);
        QVERIFY(form->N5->isChecked());
        for (const auto& state : after) {
            form->N5->trigger();
            QCOMPARE(ToolbarToggle, state.toggle);
            QCOMPARE(form->N5->isChecked(), state.checked);
            QCOMPARE(form->Panel1->isVisible(), state.shown);
        }
        // Between its boxes the shown panel has the desktop's colour, not the picture's black.
        QCOMPARE(form->Panel1->grab().toImage().pixelColor(150, 20),
                 QApplication::palette().color(QPalette::Window));
    }

    void theSpinCommandsSetTheStepAlsoWhilePaused() {
        form->N7->trigger();
        QCOMPARE(SpinStep, -1.0f);
        QTest::keyClick(form.get(), Qt::Key_Space);
        QCOMPARE(SavedSpinStep, -1.0f);
        form->N6->trigger();
        QCOMPARE(SpinStep, 1.0f);
        QCOMPARE(SavedSpinStep, -1.0f);
        // Space does not swap the two steps, which would bring back -1. N6 has made the step 1
        // during the pause, so Space pauses again: it saves 1 over the old -1 and sets the step to
        // 0.
        QTest::keyClick(form.get(), Qt::Key_Space);
        QCOMPARE(SpinStep, 0.0f);
        QCOMPARE(SavedSpinStep, 1.0f);
        form->N7->trigger();
        QCOMPARE(SpinStep, -1.0f);
    }

    void everyCaptionHasAnAccessKeyOfItsOwnAmongItsSiblings() {
        QList<QList<QAction*>> levels = {form->MainMenu1->actions()};
        for (QAction* item : form->MainMenu1->actions())
            if (item->menu()) levels << item->menu()->actions();
        for (const QList<QAction*>& siblings : levels) {
            // A new set for each level, since a key has to be unique only within one menu.
            QSet<QChar> keys;
            for (QAction* item : siblings) {
                if (item->isSeparator() || item == form->N21) continue;
                const QString text = item->text();
                const qsizetype marker = text.indexOf(QLatin1Char('&'));
                QVERIFY2(marker >= 0 && marker + 1 < text.size(), qPrintable(text));
                // Compared in upper case, as access keys ignore case. The second dance marks its
                // second letter because the first already uses Д.
                const QChar key = text[marker + 1].toUpper();
                QVERIFY2(!keys.contains(key), qPrintable(text));
                keys.insert(key);
            }
        }
        QCOMPARE(form->N31->text(), QStringLiteral("&Движение1"));
        QCOMPARE(form->ballet1->text(), QStringLiteral("Д&вижение2"));
        for (QAction* dropDown : {form->N1, form->N22, form->N4})
            QVERIFY(dropDown->menu()->separatorsCollapsible());
    }
};

int main(int argc, char** argv) {
    // Set before the application and the tests start, so that all their arithmetic runs under it.
    SetFloatingPointControl();
    TApplication application(argc, argv);
    MenuCommandsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "MenuCommandsTest.moc"
