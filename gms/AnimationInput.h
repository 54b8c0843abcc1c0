#pragma once
// The animation a drawing command draws: a GMS file read by the viewer's own reader, or a
// model of any format the import reads, imported in memory as `gms import` would write it.

#include "Mesh.h"
#include "ModelImport.h"

#include <string>

// A path with the GMS name is read as GMS (LoadGmsInput), anything else imported as
// `import` says (its animation, axes, rate, limits and colours; its models are the path),
// so that a model is drawn as `gms import` with the same choices writes it. A GMS file is
// read as it is: its frames have no time and its axes are the viewer's. Throws EInOutError,
// EGmsLoadError or EImportError naming the file.
void LoadAnimation(TGLMultyMesh& animation, const std::string& path, ImportOptions import,
                   ImportProgress progress);

// What a picture of one frame needs, read the quickest way: a GMS file whole, of a model
// that frame alone of the animation `import` chooses (a large OBJ by our own reader when
// drawn in facets). Returns the frame's index in `animation`. Throws as LoadAnimation
// does, and EImportError for a frame the model does not hold.
int LoadFrameOf(TGLMultyMesh& animation, const std::string& path, int frame, bool smooth,
                ImportOptions import);
