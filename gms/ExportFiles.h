#pragma once
// The files assimp's exporters write (an OBJ's .mtl beside it too), each an OutputFile:
// none is in its place until the whole export has succeeded and commit() puts them all
// there. (The 3MF exporter alone writes its zip archive by name, past any IOSystem.)

#include "OutputFile.h"

#include <assimp/IOSystem.hpp>

#include <deque>
#include <string>
#include <vector>

class ExportFiles : public Assimp::IOSystem {
public:
    bool Exists(const char* path) const override;
    char getOsSeparator() const override { return '/'; }
    // Writing only: an exporter reads nothing.
    Assimp::IOStream* Open(const char* path, const char* mode) override;
    void Close(Assimp::IOStream* stream) override;

    // Every file opened so far into its place. Throws EInOutError.
    void Commit();

private:
    std::deque<OutputFile> files_; // a deque: an OutputFile never moves
};
