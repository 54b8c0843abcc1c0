#pragma once
// The figure's files besides the dances: GMS files through the mesh reader, models of
// every format the import reads through it, in memory, their animations at 60 frames a
// second unless the command line says otherwise.

#include "Mesh.h"
#include "ModelImport.h"

#include <string>
#include <vector>

struct FigureChoices {
    ImportOptions Import; // its models unused: the files are given beside
    // A GMS file's failure names the file, the line and the column, as one from the
    // command line or a drop does; a load from the menu shows the reader's own message.
    bool NameFile = false;
};

// One file that is no model (KindOfFile) nor a folder is read as GMS; a model, a Quake III
// player's folder, or several files are imported, several as a sequence of one frame
// each. A failure is also told on standard error (ReportFailedLoad). Throws the reader's
// errors (EInOutError with the file's place, given NameFile) or EImportError with its
// reason.
void ReadFigure(TGLMultyMesh& figure, const std::vector<std::string>& files,
                const FigureChoices& choices = {});
