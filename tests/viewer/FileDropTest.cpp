// Files dragged onto the real window: one GMS file, a model or several models become the
// figure by the load command's steps (models imported, their animations at 60 frames a
// second, several as a sequence); other files, several GMS files and text are refused,
// so the cursor shows that they cannot be dropped. A drop that gives no frame says so. The drags go
// through the window's own routing of drag events, from the point under the cursor to the widget
// that takes drops.

#include "Application.h"
#include "DanceFolder.h"
#include "ModelFiles.h"
#include "Scene.h"
#include "SceneFixture.h"
#include "korveldwarf.h"

#include <QtTest>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

class FileDropTest : public QObject, public WindowFixture {
    Q_OBJECT

    static QMimeData* Files(const QList<QUrl>& urls) {
        auto* data = new QMimeData;
        if (!urls.isEmpty()) data->setUrls(urls);
        return data;
    }

    QUrl File(const std::string& name) const {
        return QUrl::fromLocalFile(QString::fromStdString(dances->File(name)));
    }

    // The middle of the picture, in the window's coordinates.
    QPoint OverPicture() const { return form->rect().center(); }

    // Drags the data in at a point and moves it a little; drops it there when the
    // window takes it. Returns whether the window took it.
    bool DragAndDrop(QMimeData* data, QPoint at) {
        const std::unique_ptr<QMimeData> owned(data);
        QWindow* window = form->windowHandle();
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(window, &enter);
        QDragMoveEvent move(at + QPoint(3, 2), Qt::CopyAction | Qt::MoveAction, data,
                            Qt::LeftButton, {});
        QCoreApplication::sendEvent(window, &move);
        const bool taken = enter.isAccepted() && move.isAccepted();
        if (taken) {
            QDropEvent drop(at + QPoint(3, 2), Qt::CopyAction | Qt::MoveAction, data,
                            Qt::LeftButton, {});
            QCoreApplication::sendEvent(window, &drop);
            if (!drop.isAccepted()) qWarning("the drop itself was refused");
        } else {
            QDragLeaveEvent leave;
            QCoreApplication::sendEvent(window, &leave);
        }
        QCoreApplication::processEvents(); // the load follows the drop
        return taken;
    }

private slots:
    void initTestCase() { CatchErrorBoxes(); }

    void init() {
        NewScene();
        QVERIFY(OpenForm());
        dances->WriteDance("two.gms", 2);
        dances->WriteDance("ONE.GMS", 1);
        dances->WriteDance("dance.txt", 2); // GMS by its first line, as its file type says
        dances->Write("notes.txt", "New objects to buy\n");
        dances->WriteDance("empty.gms", 0);
        WriteTwoBoneGltf(dances->File("bend.gltf"));
        WriteMd2(dances->File("Keys.MD2"), 3);
        // A sequence: each file lifts the triangle by the number in its name.
        for (const int lift : {10, 2, 1})
            WriteObj(dances->File("step_" + std::to_string(lift) + ".obj"),
                     {{0, float(lift), 0}, {1, float(lift), 0}, {0, float(lift) + 1, 1}},
                     {{0, 1, 2}});
    }

    void cleanup() { CloseAll(); }

    void aDroppedGmsFileBecomesTheFigure() {
        TGLMultyMesh* old = DancerMesh;
        old->AutoScale = false;
        QVERIFY(DragAndDrop(Files({File("two.gms")}), OverPicture()));
        QVERIFY(DancerMesh != nullptr);
        QCOMPARE(DancerMesh->FrameCount(), 2);
        QVERIFY(DancerMesh->AutoScale);
        QVERIFY(!DancerMesh->Animate);
        QVERIFY(form->N2->isEnabled());

        // The name's case does not matter; one frame disables "Анимировать".
        QVERIFY(DragAndDrop(Files({File("ONE.GMS")}), OverPicture()));
        QCOMPARE(DancerMesh->FrameCount(), 1);
        QVERIFY(!form->N2->isEnabled());

        // Nor does the name at all when the first line is a GMS file's.
        QVERIFY(DragAndDrop(Files({File("dance.txt")}), OverPicture()));
        QCOMPARE(DancerMesh->FrameCount(), 2);
        QCOMPARE(errors, QStringList());
    }

    // A skinned walk of one second gives 60 frames, a keyframe model its keyframes; the
    // figure stands still, scaled, "Анимировать" available.
    void aDroppedModelBecomesTheFigure_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("frames");
        QTest::newRow("glTF, animated") << QStringLiteral("bend.gltf") << 60;
        QTest::newRow("MD2 keyframes, upper-case name") << QStringLiteral("Keys.MD2") << 3;
        QTest::newRow("OBJ, one frame") << QStringLiteral("step_2.obj") << 1;
    }

    void aDroppedModelBecomesTheFigure() {
        QFETCH(QString, file);
        QFETCH(int, frames);
        DancerMesh->AutoScale = false;
        QVERIFY(DragAndDrop(Files({File(file.toStdString())}), OverPicture()));
        QCOMPARE(errors, QStringList());
        QCOMPARE(DancerMesh->FrameCount(), frames);
        QVERIFY(DancerMesh->AutoScale);
        QVERIFY(!DancerMesh->Animate);
        QCOMPARE(form->N2->isEnabled(), frames > 1);
    }

    // A Quake III player's folder is one character, playing its idle.
    void aDroppedPlayerFolderBecomesTheFigure() {
        const std::string folder = dances->File("player");
        QVERIFY(QDir().mkpath(QString::fromStdString(folder)));
        WritePlayer(folder);
        QVERIFY(DragAndDrop(Files({File("player")}), OverPicture()));
        QCOMPARE(errors, QStringList());
        QCOMPARE(DancerMesh->FrameCount(), 12); // LEGS_IDLE: 0.2 s, taken at 60 a second
    }

    // The command line's import options reach the import: an animation by name or by its
    // number in `gms info` is the same, and --fps sets the frames a second.
    void theImportOptionsChooseThePlayersAnimation() {
        const std::string folder = dances->File("player");
        QVERIFY(QDir().mkpath(QString::fromStdString(folder)));
        WritePlayer(folder);
        const auto torsoOfFirstFrame = [this, &folder](const char* animation, double fps) {
            ImportOptions choices;
            choices.Animation = animation;
            choices.Fps = fps;
            Guarded([&] { form->OpenFigureFiles({folder}, choices); });
            return DancerMesh->FrameCount() > 0 ? (*DancerMesh->Meshes)[0]->Vertices[4] : TVertex{};
        };
        const TVertex idle = torsoOfFirstFrame("", 60);
        const TVertex byName = torsoOfFirstFrame("TORSO_GESTURE", 60);
        QCOMPARE(DancerMesh->FrameCount(), 12);
        const TVertex byIndex = torsoOfFirstFrame("6", 30);
        QCOMPARE(DancerMesh->FrameCount(), 6);
        QCOMPARE(errors, QStringList());
        const auto same = [](TVertex a, TVertex b) {
            return a.x == b.x && a.y == b.y && a.z == b.z;
        };
        QVERIFY(same(byIndex, byName));
        QVERIFY(!same(byName, idle)); // the torso at the gesture's keyframe 2, not the stand's 5
    }

    // One model of each common format (Debian's assimp test models): binary glTF, COLLADA,
    // FBX, OBJ, Quake II keyframes, 3DS with a keyframed animation, Blender, PLY, binary
    // STL. Each becomes a figure of faces, with no error box.
    void aModelOfEachCommonFormatBecomesTheFigure_data() {
        QTest::addColumn<QString>("model");
        for (const char* model :
             {"glTF2/BoxTextured-glTF-Binary/BoxTextured.glb", "Collada/duck.dae", "FBX/box.fbx",
              "OBJ/spider.obj", "MD2/faerie.md2", "3DS/RotatingCube.3DS",
              "BLEND/BlenderDefault_276.blend", "PLY/cube.ply", "STL/Spider_binary.stl"})
            QTest::newRow(model) << QStringLiteral(ASSIMP_MODELS "/") + QLatin1String(model);
    }

    void aModelOfEachCommonFormatBecomesTheFigure() {
        QFETCH(QString, model);
        QVERIFY(DragAndDrop(Files({QUrl::fromLocalFile(model)}), OverPicture()));
        QCOMPARE(errors, QStringList());
        QVERIFY(DancerMesh->FrameCount() >= 1);
        QVERIFY((*DancerMesh->Meshes)[0]->FaceCount > 0);
    }

    // Several models at once are one frame each, in natural name order (2 before 10).
    void droppedModelsAreASequence() {
        QVERIFY(DragAndDrop(Files({File("step_10.obj"), File("step_1.obj"), File("step_2.obj")}),
                            OverPicture()));
        QCOMPARE(errors, QStringList());
        QCOMPARE(DancerMesh->FrameCount(), 3);
        QVERIFY(form->N2->isEnabled());
        // Placed on the floor, each frame keeps what sets it apart: the triangle's height,
        // over its faces' corners (a vertex of no face keeps the frames' size steady).
        std::vector<float> heights;
        for (const TGLMesh* frame : *DancerMesh->Meshes) {
            float top = -1e9f;
            for (int f = 0; f < frame->FaceCount; ++f)
                for (const int i : {frame->Faces[f].a, frame->Faces[f].b, frame->Faces[f].c})
                    top = std::max(
                        {top, frame->Vertices[i].x, frame->Vertices[i].y, frame->Vertices[i].z});
            heights.push_back(top);
        }
        QVERIFY2(heights[0] < heights[1] && heights[1] < heights[2], "not in the order 1, 2, 10");
    }

    // Each row drags text, or files named in the test's folder (or given by a URL).
    void everythingElseIsRefused_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("text") << QStringLiteral("two.gms") << QStringList();
        QTest::newRow("another kind of file") << QString() << QStringList({"notes.txt"});
        QTest::newRow("two GMS files") << QString() << QStringList({"two.gms", "ONE.GMS"});
        QTest::newRow("a GMS file among models")
            << QString() << QStringList({"step_1.obj", "two.gms"});
        QTest::newRow("a model among other files")
            << QString() << QStringList({"step_1.obj", "notes.txt"});
        QTest::newRow("a GMS file elsewhere")
            << QString() << QStringList({"https://example.org/two.gms"});
    }

    void everythingElseIsRefused() {
        QFETCH(QString, text);
        QFETCH(QStringList, files);
        QList<QUrl> urls;
        for (const QString& name : files)
            urls << (name.contains(QLatin1Char(':')) ? QUrl(name) : File(name.toStdString()));
        QMimeData* data = Files(urls);
        if (!text.isEmpty()) data->setText(text);
        TGLMultyMesh* figure = DancerMesh;
        QVERIFY(!DragAndDrop(data, OverPicture()));
        QCOMPARE(DancerMesh, figure);
        QCOMPARE(figure->FrameCount(), 1);
        QCOMPARE(errors, QStringList());
    }

    // Like the load command: the old figure is gone, the new one is empty and
    // "Анимировать" stays as it was.
    void aDroppedFileThatFailsShowsTheErrorBox() {
        QVERIFY(DragAndDrop(Files({File("missing.gms")}), OverPicture()));
        QCOMPARE(errors, QStringList({QString::fromStdString(dances->File("missing.gms")) +
                                      QStringLiteral(": File not found.")}));
        QCOMPARE(DancerMesh->FrameCount(), 0);
        QVERIFY(!DancerMesh->AutoScale);
        QVERIFY(form->N2->isEnabled());
    }

    // A drop that gives no figure says why: the import's reason with the file's name, or
    // that the file holds no mesh; nothing is drawn for the figure then. "Анимировать"
    // stays as it was after a failure, and goes off for a file read to its end.
    void aDropThatGivesNoFrameShowsTheErrorBox_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("animateAfter");
        QTest::newRow("GMS without a mesh") << QStringLiteral("empty.gms") << QByteArray()
                                            << QStringLiteral("empty.gms: no mesh found.") << false;
        QTest::newRow("broken glTF")
            << QStringLiteral("broken.glb") << QByteArray("glTF\2\0\0\0garbage")
            << QStringLiteral("broken.glb: ") << true;
        QTest::newRow("GMS with a bad number, at its line and column")
            << QStringLiteral("bad.gms") << QByteArray("New object\nnumverts numfaces\n4 two\n")
            << QStringLiteral("bad.gms:3:3: Invalid numeric input: \"two\"") << true;
        QTest::newRow("OBJ of points alone")
            << QStringLiteral("points.obj") << QByteArray("v 0 0 0\nv 1 0 0\nv 0 1 0\np 1 2 3\n")
            << QStringLiteral("points.obj: ") << true;
    }

    void aDropThatGivesNoFrameShowsTheErrorBox() {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        QFETCH(bool, animateAfter);
        const std::string path = dances->File(file.toStdString());
        if (!bytes.isEmpty()) {
            QFile out(QString::fromStdString(path));
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(bytes);
        }
        QVERIFY(
            DragAndDrop(Files({QUrl::fromLocalFile(QString::fromStdString(path))}), OverPicture()));
        QCOMPARE(errors.size(), 1);
        QVERIFY2(
            errors[0].startsWith(QString::fromStdString(path).replace(file, QString()) + error),
            qPrintable(errors[0]));
        QVERIFY2(errors[0].size() > QString::fromStdString(path).size() + 3, qPrintable(errors[0]));
        QCOMPARE(DancerMesh->FrameCount(), 0);
        QCOMPARE(form->N2->isEnabled(), animateAfter);
    }

    // Over the shown panel a drop is still the window's: the boxes take no text.
    void overThePanelTheDropIsTheWindows() {
        form->N5Click(form->N5);
        form->N5Click(form->N5);
        QVERIFY(form->Panel1->isVisible());
        const QPoint overEdit7 = form->Edit7->mapTo(form.get(), form->Edit7->rect().center());
        auto* text = new QMimeData;
        text->setText(QStringLiteral("typed"));
        QVERIFY(!DragAndDrop(text, overEdit7));
        QCOMPARE(form->Edit7->text(), QStringLiteral("0"));
        QVERIFY(DragAndDrop(Files({File("two.gms")}), overEdit7));
        QCOMPARE(DancerMesh->FrameCount(), 2);
    }

    // assimp crashing on a model, or stuck in it, is the import's failure: its box, and
    // the window goes on taking drops. The limit on its time is the environment's.
    void aModelThatBreaksAssimpShowsTheErrorBoxAndTheWindowRunsOn_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("error");
        QTest::newRow("a crash") << QStringLiteral("md5-segfaults.md5mesh")
                                 << QStringLiteral(
                                        "assimp crashed reading FILE (segmentation fault)");
        QTest::newRow("a hang") << QStringLiteral("ply-hangs.ply")
                                << QStringLiteral(
                                       "assimp took too long reading FILE: gave up after 1 s.");
    }

    void aModelThatBreaksAssimpShowsTheErrorBoxAndTheWindowRunsOn() {
        QFETCH(QString, file);
        QFETCH(QString, error);
        qputenv("KORVELDWARF_IMPORT_SECONDS", "1");
        const QString path = QStringLiteral(HOSTILE_DIR "/") + file;
        QVERIFY(DragAndDrop(Files({QUrl::fromLocalFile(path)}), OverPicture()));
        qunsetenv("KORVELDWARF_IMPORT_SECONDS");
        QCOMPARE(errors, QStringList({error.replace(QStringLiteral("FILE"), path)}));
        QCOMPARE(DancerMesh->FrameCount(), 0);
        QVERIFY(DragAndDrop(Files({File("bend.gltf")}), OverPicture()));
        QCOMPARE(DancerMesh->FrameCount(), 60);
    }
};

QTEST_MAIN(FileDropTest)
#include "FileDropTest.moc"
