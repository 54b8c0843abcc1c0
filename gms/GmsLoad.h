#pragma once
// GMS files loaded for the tool's commands: by the viewer's own reader, with the reader's
// message prefixed by the file's name, so a user who gave several files knows which failed.

#include "Mesh.h"

#include <string>

// Throws std::runtime_error "PATH: MESSAGE" where the reader throws.
void LoadGms(TGLMultyMesh& animation, const std::string& path);
