#pragma once
// GMS frames written through assimp's exporters, in assimp's axes again (our (x, y, z)
// becomes (x, z, -y)), each frame one mesh with its vertex normals.

#include <string>
#include <vector>

struct ExportOptions {
    std::string Input;  // a GMS file
    std::string Output; // its extension picks the format
    int Frame = 0;
    bool All = false; // every frame, as OUT_0000.EXT, OUT_0001.EXT, ...
};

// Writes the files and returns their paths. Throws EInOutError or EOutOfMemory from the
// GMS reader, std::runtime_error for an unknown format, a missing frame or a failed export.
std::vector<std::string> ExportFrames(const ExportOptions& options);

// The file extensions assimp can write, for the help text and the error.
std::string ExportExtensions();
