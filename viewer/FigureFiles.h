#pragma once
// The figure's files besides the dances: GMS files through the mesh reader, models of
// every format the import reads through it, in memory, their animations at 60 frames a
// second.

#include "Mesh.h"

#include <string>
#include <vector>

// One file that is no model (by its name) is read as GMS; a model, or several files, are
// imported, several as a sequence of one frame each, in their own colours unless
// `ownColours` is false. Throws the reader's errors or EImportError with its reason.
void ReadFigure(TGLMultyMesh& figure, const std::vector<std::string>& files,
                bool ownColours = true);
