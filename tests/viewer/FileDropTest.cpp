// Files dragged onto the real window: one GMS file becomes the figure by the load
// command's steps; other files, several files and text are refused, so the cursor
// shows that they cannot be dropped. The drags go through the window's own routing of
// drag events, from the point under the cursor to the widget that takes drops.

#include "Application.h"
#include "DanceFolder.h"
#include "Scene.h"
#include "SceneFixture.h"
#include "korveldwarf.h"

#include <QtTest>

#include <memory>

class FileDropTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SceneFixture> scene;
    std::unique_ptr<DanceFolder> files;
    std::unique_ptr<TfrmGL> form;
    QStringList errors;

    static QMimeData* Files(const QList<QUrl>& urls) {
        auto* data = new QMimeData;
        if (!urls.isEmpty()) data->setUrls(urls);
        return data;
    }

    QUrl File(const std::string& name) const {
        return QUrl::fromLocalFile(QString::fromStdString(files->file(name)));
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
    void initTestCase() {
        TApplication::SetErrorBox([this](const QString&, const QString& text) { errors << text; });
    }

    void init() {
        errors.clear();
        scene = std::make_unique<SceneFixture>();
        files = std::make_unique<DanceFolder>();
        ClearScene();
        form = std::make_unique<TfrmGL>();
        QVERIFY(OpenWindow(*form));
        files->WriteDance("two.gms", 2);
        files->WriteDance("ONE.GMS", 1);
        files->WriteDance("notes.txt", 2);
    }

    void cleanup() {
        form.reset();
        ClearScene();
        files.reset();
        scene.reset();
    }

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
        QCOMPARE(errors, QStringList());
    }

    // Each row drags text, or files named in the test's folder (or given by a URL).
    void everythingElseIsRefused_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("text") << QStringLiteral("two.gms") << QStringList();
        QTest::newRow("another kind of file") << QString() << QStringList({"notes.txt"});
        QTest::newRow("two GMS files") << QString() << QStringList({"two.gms", "ONE.GMS"});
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
        QCOMPARE(errors, QStringList({QStringLiteral("File not found.")}));
        QCOMPARE(DancerMesh->FrameCount(), 0);
        QVERIFY(!DancerMesh->AutoScale);
        QVERIFY(form->N2->isEnabled());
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
};

QTEST_MAIN(FileDropTest)
#include "FileDropTest.moc"
