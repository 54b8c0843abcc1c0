// Program entry: the floating-point environment first, then the command line, the
// application object, the main window, the score window, a figure from the command
// line, and the message loop. At the end the windows go in the reverse order of their
// creation.

#include "AddressSpace.h"
#include "Application.h"
#include "CommandLine.h"
#include "FloatingPoint.h"
#include "MallocThresholds.h"
#include "Unit1.h"
#include "korveldwarf.h"

#include <QTimer>

#include <iostream>

int main(int argc, char** argv) {
    SteadyMallocThresholds();
    ShareMallocArenaUnderLimit();
    SetFloatingPointControl();

    const CommandLine line = ParseCommandLine(argc, argv);
    switch (line.action) {
    case CommandLine::Action::Help:
        std::cout << HelpText();
        return 0;
    case CommandLine::Action::Version:
        std::cout << VersionText();
        return 0;
    case CommandLine::Action::UsageError:
        std::cerr << UsageErrorText(line.error);
        return 2;
    case CommandLine::Action::Run:
        break;
    }

    try {
        FitRendererToAddressSpace();
    } catch (const std::exception& e) {
        std::cerr << "korveldwarf: " << e.what() << "\n";
        return 1;
    }

    // Qt sees the program's name alone: its own options (-reverse, -qwindowtitle ...)
    // are no options of this program.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    TApplication application(qtArgc, qtArgv);

    frmGL = new TfrmGL;
    frmGL->PlainFigures = line.plain;
    Form1 = new TForm1;
    frmGL->show();
    // Loaded once the loop runs, so the window is on screen before a long import or its
    // error box.
    if (line.file)
        QTimer::singleShot(0, frmGL, [&line] {
            Guarded([&line] { frmGL->OpenFigureFiles({*line.file}, line.import); });
        });
    const int result = application.exec();

    delete Form1;
    Form1 = nullptr;
    delete frmGL;
    frmGL = nullptr;
    return result;
}
