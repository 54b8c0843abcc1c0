#pragma once
// GMS files loaded for the tool's commands: by the viewer's own reader, with a report of
// the places it passed, and a failure told as a compiler tells it: the file, the line and
// column of the number that failed, the reader's message and that number's text.

#include "GmsLoadReport.h"
#include "Mesh.h"

#include <stdexcept>
#include <string>

class EGmsLoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Fills `report` when given. Throws EGmsLoadError with "PATH:LINE:COLUMN: MESSAGE: "TEXT""
// (or "PATH: MESSAGE" where the failure has no place) where the reader throws; the frames
// completed before the failure stay in `animation`, as in the viewer.
void LoadGms(TGLMultyMesh& animation, const std::string& path, GmsLoadReport* report = nullptr);
