#pragma once
// What every command asks of a file it reads, before it reads it, so that one mistake gets
// the same words from all of them.

#include "GmsLoadReport.h"
#include "Mesh.h"

#include <string>

// Throws EInOutError "PATH: MESSAGE" for a path that is not a regular file that may be
// read: the GMS reader's words where it is not there or may not be read ("File not found",
// "Invalid filename", "File access denied"), "is a folder", and "is not a regular file" for
// a device, a FIFO or a socket. A FIFO is refused rather than read once: the kind of a file,
// check's places and the import each look at the file again, and a device may never end.
// With `folderTaken` a folder passes, for the import to take as a Quake III player's.
void RequireInputFile(const std::string& path, bool folderTaken = false);

// A GMS file as every command takes it: RequireInputFile, the viewer's reader (LoadGms),
// then RequireGmsText, RequireMesh and RequireCounts, so that a file with no mesh or with
// a count below 0 fails alike everywhere (the viewer reads such a block as one of no
// records). Throws EInOutError or EGmsLoadError; the frames completed before a failure stay
// in `animation`, and `report` is filled as far as the reading went.
void LoadGmsInput(TGLMultyMesh& animation, const std::string& path,
                  GmsLoadReport* report = nullptr);
