#pragma once
// The open-file dialog: Qt's own file dialog (never a desktop's) that accepts a typed
// name of a missing file and offers the last accepted name again when it reopens.

#include <QFileDialog>
#include <QString>

#include <functional>

class TOpenDialog {
public:
    // Filter entries, written "Caption|pattern;pattern|Caption|pattern" as the program
    // names them; the first is the default.
    explicit TOpenDialog(const QString& filter);

    // Runs the dialog modally; true with FileName set to the full path when the user
    // accepts, false when the dialog is cancelled.
    bool Execute(QWidget* parent);

    QString Filter;
    QString FileName;

    // Tests can answer in place of the user: the function gets the dialog, set up and
    // about to open, and returns true to accept what it selected in it.
    using AnswerFunction = std::function<bool(QFileDialog& dialog)>;
    static void SetAnswer(AnswerFunction answer);
};
