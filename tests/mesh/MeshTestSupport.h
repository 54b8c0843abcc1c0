#pragma once
// Small helpers shared by the mesh tests: loading GMS text and looking at frames.

#include "Mesh.h"
#include "TempFolder.h"

#include <string>
#include <string_view>

// The one-triangle block: 3 vertices, face 1 2 3, normal (0, 0, 1) everywhere.
inline constexpr std::string_view kTriangleBlock = "New object\n"
                                                   "triangle\n"
                                                   "numverts numfaces\n"
                                                   "3 1\n"
                                                   "Mesh vertices:\n"
                                                   "0 0 0\n"
                                                   "1 0 0\n"
                                                   "0 1 0\n"
                                                   "end vertices\n"
                                                   "Mesh faces:\n"
                                                   "1 2 3\n"
                                                   "end faces\n"
                                                   "Face normals:\n"
                                                   "0 0 1\n"
                                                   "end face normals\n"
                                                   "Vertex normals:\n"
                                                   "0 0 1\n"
                                                   "0 0 1\n"
                                                   "0 0 1\n";

// Loads `text` as a GMS file into `mesh`; exceptions pass through.
inline void LoadText(TGLMultyMesh& mesh, std::string_view text) {
    TempFolder folder;
    mesh.LoadFromFile(folder.write("mesh.gms", text));
}

inline const TGLMesh& Frame(const TGLMultyMesh& mesh, int index) {
    return *mesh.Meshes->at(static_cast<std::size_t>(index));
}
