#pragma once
// The animation a drawing command draws: a GMS file read by the viewer's own reader, or a
// model of any format the import reads, imported in memory as `gms import` would write it.

#include "Mesh.h"
#include "ModelImport.h"

#include <string>

// A path with the GMS name is read as GMS, anything else imported under `limits`, its
// animation baked at `fps` frames a second (a GMS file's frames have no time), in its own
// colours unless `ownColours` is false. Throws EGmsLoadError or EImportError naming the
// file.
void LoadAnimation(TGLMultyMesh& animation, const std::string& path, double fps,
                   ImportProgress progress, const ImportLimits& limits = {},
                   bool ownColours = true);

// What a picture of one frame needs, read the quickest way: a GMS file whole, of a model
// that frame alone (a large OBJ by our own reader when drawn in facets), in its own
// colours unless `ownColours` is false. Returns the frame's index in `animation`. Throws
// as LoadAnimation does, and EImportError for a frame the model does not hold.
int LoadFrameOf(TGLMultyMesh& animation, const std::string& path, int frame, bool smooth,
                const ImportLimits& limits = {}, bool ownColours = true);
