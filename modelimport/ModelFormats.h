#pragma once
// A file's kind, as the viewer and every command of gms tell it, and which files the
// import takes: those whose name ends in an extension one of assimp's readers claims (any
// case), as `gms import` reads them.

#include <string>

// GMS: a name ending in ".gms" (any case) or, whatever the name, a regular file that
// begins with the line "New object", as the file type (model/x-gms) tells GMS files. Model: a name
// one of the import's readers claims. Unknown: neither, which the viewer reads as GMS and gms's
// commands give to the import.
enum class FileKind { Gms, Model, Unknown };

// Reads at most the first line of a regular file, and nothing of anything else (a pipe's
// bytes are not taken from it).
FileKind KindOfFile(const std::string& path);

bool IsModelFile(const std::string& path);
