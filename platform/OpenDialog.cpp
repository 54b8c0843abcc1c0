#include "OpenDialog.h"

#include <QFileInfo>
#include <QSettings>

#include <utility>

namespace {

TOpenDialog::AnswerFunction& Answer() {
    static TOpenDialog::AnswerFunction answer;
    return answer;
}

// "Meshes files (*.gms)|*.gms|Models|*.glb;*.obj" gives two entries, shown as
// "Meshes files (*.gms)" matching "*.gms" and "Models (*.glb *.obj)"; the first is chosen.
QStringList QtNameFilters(const QString& filter) {
    const QStringList fields = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i < fields.size(); i += 2) {
        const QString& caption = fields[i];
        if (i + 1 == fields.size() || caption.contains(QLatin1Char('('))) {
            filters << caption;
            continue;
        }
        QString patterns = fields[i + 1];
        filters << caption + " (" + patterns.replace(QLatin1Char(';'), QLatin1Char(' ')) + ")";
    }
    return filters;
}

// Qt's file dialog keeps its history, folders and view in the user's settings
// ("QtProject"), read when it opens and written when it closes. The program keeps no
// settings: its settings live in a folder that can never exist, so nothing is read and
// every write fails unseen. The last accepted name is kept here instead, for this run.
void KeepNoSettings() {
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null"));
}

} // namespace

TOpenDialog::TOpenDialog(const QString& filter) : Filter(filter) {}

bool TOpenDialog::Execute(QWidget* parent) {
    KeepNoSettings();
    QFileDialog dialog(parent);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(QtNameFilters(Filter));
    if (!FileName.isEmpty()) {
        dialog.setDirectory(QFileInfo(FileName).absolutePath());
        dialog.selectFile(FileName);
    }

    const bool accepted = Answer() ? Answer()(dialog) : dialog.exec() == QDialog::Accepted;
    if (!accepted || dialog.selectedFiles().isEmpty()) return false;
    FileName = dialog.selectedFiles().front();
    return true;
}

void TOpenDialog::SetAnswer(AnswerFunction answer) {
    Answer() = std::move(answer);
}
