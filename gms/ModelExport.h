#pragma once
// GMS frames written through assimp's exporters, in assimp's axes again (the import's turn
// of glTF's convention undone, see Facing.h), each frame one mesh with its vertex normals.

#include <string>
#include <vector>

struct ExportOptions {
    std::string Input;  // a GMS file
    std::string Output; // its extension picks the format
    int Frame = 0;
    bool All = false; // every frame, as OUT_0000.EXT, OUT_0001.EXT, ...
};

// Writes the files and returns their paths. Throws EGmsLoadError for a GMS file the reader
// refuses, std::runtime_error for an unknown format, a missing frame or a failed export.
std::vector<std::string> ExportFrames(const ExportOptions& options);

// The file extensions assimp can write, for the help text and the error.
std::string ExportExtensions();

// Empty when an exporter writes files of the path's extension; otherwise why not, for a
// usage error.
std::string ExportNameProblem(const std::string& path);
