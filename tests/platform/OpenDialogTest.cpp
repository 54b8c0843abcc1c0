// The open dialog: Qt's own, with its filters, the first chosen; a typed name of a missing file
// is accepted, and the dialog offers the last accepted name when it opens again.

#include "OpenDialog.h"
#include "Application.h"
#include "FloatingPoint.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <utility>

namespace {

// Runs the real dialog and does what a user would, once it is on screen.
bool RunDialog(TOpenDialog& dialog, std::function<void(QFileDialog&)> user) {
    QTimer::singleShot(0, [user] {
        auto* shown = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(shown);
        user(*shown);
    });
    return dialog.Execute(nullptr);
}

void TypeAndAccept(QFileDialog& dialog, const QString& name) {
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit);
    edit->setText(name);
    QTest::keyClick(edit, Qt::Key_Return);
}

} // namespace

class OpenDialogTest : public QObject {
    Q_OBJECT

public:
    explicit OpenDialogTest(QString configFolder) : configFolder_(std::move(configFolder)) {}

private:
    QString configFolder_; // the user's settings folder for this test (XDG_CONFIG_HOME)

private slots:
    void isQtsOwnDialogWithItsFiltersTheFirstChosen() {
        TOpenDialog dialog(QStringLiteral("Meshes files (*.gms)|*.gms|Models|*.glb;*.obj"));
        QStringList filters;
        QString chosen;
        bool native = true;
        RunDialog(dialog, [&](QFileDialog& shown) {
            filters = shown.nameFilters();
            chosen = shown.selectedNameFilter();
            native = !shown.testOption(QFileDialog::DontUseNativeDialog);
            shown.reject();
        });
        QCOMPARE(filters, QStringList({"Meshes files (*.gms)", "Models (*.glb *.obj)"}));
        QCOMPARE(chosen, QStringLiteral("Meshes files (*.gms)"));
        QVERIFY(!native);
    }

    void acceptsAMissingFileAndOffersItAgain() {
        QTemporaryDir folder;
        const QString missing = folder.filePath(QStringLiteral("nowhere.gms"));
        TOpenDialog dialog(QStringLiteral("Meshes files (*.gms)|*.gms"));
        QVERIFY(RunDialog(dialog, [&](QFileDialog& shown) { TypeAndAccept(shown, missing); }));
        QCOMPARE(dialog.FileName, missing);

        QStringList offered;
        QVERIFY(!RunDialog(dialog, [&](QFileDialog& shown) {
            offered = shown.selectedFiles();
            shown.reject();
        }));
        QCOMPARE(offered, QStringList({missing}));
        QCOMPARE(dialog.FileName, missing); // a cancel keeps the last accepted name
    }

    // Qt's dialog would restore the history of an earlier run and write its own.
    void readsAndWritesNoSettings() {
        const QString earlier = QStringLiteral("[FileDialog]\nlastVisited=file:///usr\n"
                                               "history=file:///usr\n");
        QFile conf(configFolder_ + QStringLiteral("/QtProject.conf"));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write(earlier.toUtf8());
        conf.close();

        QTemporaryDir folder;
        const QString chosen = folder.filePath(QStringLiteral("chosen.gms"));
        TOpenDialog dialog(QStringLiteral("Meshes files (*.gms)|*.gms"));
        QString shownFolder;
        QVERIFY(RunDialog(dialog, [&](QFileDialog& shown) {
            shownFolder = shown.directory().absolutePath();
            TypeAndAccept(shown, chosen);
        }));
        QVERIFY(shownFolder != QStringLiteral("/usr"));
        QVERIFY(!RunDialog(dialog, [&](QFileDialog& shown) { shown.reject(); }));

        QCOMPARE(
            QDir(configFolder_).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList({"QtProject.conf"}));
        QVERIFY(conf.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(conf.readAll()), earlier);
        QCOMPARE(dialog.FileName, chosen); // the last name is still offered in this run
    }
};

int main(int argc, char** argv) {
    SetFloatingPointControl();
    // The user's settings folder is one of this test's own.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    TApplication application(argc, argv);
    OpenDialogTest test(config.path());
    return QTest::qExec(&test, argc, argv);
}

#include "OpenDialogTest.moc"
