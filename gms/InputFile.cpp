/*
 * Checks the kind of a path and that it opens, then reads a GMS file between checks that put the
 * path into their errors.
 */
#include "InputFile.h"

#include "Errors.h"
#include "GmsFile.h"
#include "GmsText.h"
#include "LoadGms.h"

#include <sys/stat.h>

void RequireInputFile(const std::string& path, bool folderTaken) {
    struct stat info {};
    // A stat that fails is not reported here: the open below finds the words for it.
    if (stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode) && folderTaken) return;
        if (S_ISDIR(info.st_mode)) throw EInOutError(path + ": is a folder");
        if (!S_ISREG(info.st_mode)) throw EInOutError(path + ": is not a regular file");
    }
    // Opened as the reader opens it, for its words on what is missing or forbidden.
    try {
        GmsFile file(path, false);
    } catch (const EInOutError& e) {
        throw EInOutError(path + ": " + e.what());
    }
}

void LoadGmsInput(TGLMultyMesh& animation, const std::string& path, GmsLoadReport* report) {
    GmsLoadReport own;
    // RequireCounts needs a report even when the caller wants none.
    GmsLoadReport& used = report ? *report : own;
    RequireInputFile(path);
    RequireGmsText(path);
    LoadGms(animation, path, &used);
    RequireMesh(path, animation.FrameCount());
    RequireCounts(path, used);
}
