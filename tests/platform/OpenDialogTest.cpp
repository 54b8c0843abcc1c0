// The open dialog: Qt's own, with the one mesh filter; a typed name of a missing file
// is accepted, and the dialog offers the last accepted name when it opens again.

#include "OpenDialog.h"
#include "Application.h"
#include "FloatingPoint.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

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

private slots:
    void isQtsOwnDialogWithTheMeshFilter() {
        TOpenDialog dialog(QStringLiteral("Meshes files (*.gms)|*.gms"));
        QStringList filters;
        bool native = true;
        RunDialog(dialog, [&](QFileDialog& shown) {
            filters = shown.nameFilters();
            native = !shown.testOption(QFileDialog::DontUseNativeDialog);
            shown.reject();
        });
        QCOMPARE(filters, QStringList({"Meshes files (*.gms)"}));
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
};

int main(int argc, char** argv) {
    SetFloatingPointControl();
    TApplication application(argc, argv);
    OpenDialogTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "OpenDialogTest.moc"
