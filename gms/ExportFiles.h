#pragma once
// The files assimp's exporters write (an OBJ's .mtl beside it too), each an OutputFile:
// none is in its place until the whole export has succeeded and Commit() puts them all
// there. The 3MF exporter writes its zip archive by name, past any IOSystem: it is given
// the name of an OutputFile's temporary (ByName), which it truncates and writes.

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

    // The name to give an exporter that writes `path` by name: that of an OutputFile's
    // temporary, put in its place with the others. Throws EInOutError.
    std::string ByName(const std::string& path);

    // Every file opened so far into its place. Throws EInOutError.
    void Commit();

    // The first write that failed, in the program's words ("Cannot write PATH: REASON");
    // empty when none did.
    const std::string& Failure() const { return failure_; }

private:
    std::deque<OutputFile> files_; // a deque: an OutputFile never moves
    // The temporaries given by ByName: for the exporter they do not exist yet, or it
    // would delete them (and /dev/null, for a link to it) before it writes.
    std::vector<std::string> byName_;
    std::string failure_;
};
