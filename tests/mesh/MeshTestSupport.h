#pragma once
// Small helpers shared by the mesh tests: loading GMS text and looking at frames.

#include "GmsFixtures.h"
#include "Mesh.h"
#include "TempFolder.h"

#include <string>
#include <string_view>

// Loads `text` as a GMS file into `mesh`; exceptions pass through.
inline void LoadText(TGLMultyMesh& mesh, std::string_view text) {
    TempFolder folder;
    mesh.LoadFromFile(folder.Write("mesh.gms", text));
}

inline const TGLMesh& Frame(const TGLMultyMesh& mesh, int index) {
    return *mesh.Meshes->at(static_cast<std::size_t>(index));
}
