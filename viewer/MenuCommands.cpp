// The menu commands: the click handlers of the menu items.

#include "korveldwarf.h"

void TfrmGL::N1Click(QObject*) {}

void TfrmGL::N2Click(QObject*) {}

void TfrmGL::NSmoothClick(QObject*) {}

void TfrmGL::N31Click(QObject*) {}

void TfrmGL::ballet1Click(QObject*) {}

void TfrmGL::chacha1Click(QObject*) {}

void TfrmGL::dancehop1Click(QObject*) {}

void TfrmGL::l1Click(QObject*) {}

void TfrmGL::N11Click(QObject*) {}

void TfrmGL::N23Click(QObject*) {}

void TfrmGL::N32Click(QObject*) {}

void TfrmGL::N5Click(QObject*) {}

void TfrmGL::N6Click(QObject*) {}

void TfrmGL::N7Click(QObject*) {}
