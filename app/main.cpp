// Program entry: the floating-point environment first, then the application object,
// the main window, the score window, and the message loop. At the end the windows
// go in the reverse order of their creation.

#include "Application.h"
#include "FloatingPoint.h"
#include "Unit1.h"
#include "korveldwarf.h"

int main(int argc, char** argv) {
    SetFloatingPointControl();
    TApplication application(argc, argv);

    frmGL = new TfrmGL;
    Form1 = new TForm1;
    frmGL->show();
    const int result = application.exec();

    delete Form1;
    Form1 = nullptr;
    delete frmGL;
    frmGL = nullptr;
    return result;
}
