#pragma once
// Which way a model stands: its up and front axes in the coordinates it is read in, and the
// turn that brings them to ours (Z up, facing +Y, as our figures stand in the figure slot).

#include "MeshFrame.h"

#include <string>
#include <vector>

struct Axis {
    int Index;  // 0 for x, 1 for y, 2 for z
    float Sign; // +1 or -1
};

struct Facing {
    Axis Up, Front;
};

// glTF's convention, in which assimp hands over most formats it reads (FBX, COLLADA, OBJ,
// Blender's exports): Y up, facing +Z.
constexpr Facing kAssimpFacing{{1, 1.0f}, {2, 1.0f}};
// The Quake family (MD2, MD3, MDL) and MD5 in their own files: Z up, facing +X.
constexpr Facing kQuakeFacing{{2, 1.0f}, {0, 1.0f}};
// assimp's turn of the Z-up formats it turns on reading (MD2, MD5): the file's Z becomes its
// Y, the file's -Y its Z. Turned "to ours" by this, frames are back in the file's own axes.
constexpr Facing kQuakeInAssimp{{1, 1.0f}, {2, -1.0f}};

// Which way a file stands, and the rule that says so, as the import turns it and `gms info`
// tells it. The one table of formats' conventions is in Facing.cpp.
struct FileAxes {
    Facing Axes = kAssimpFacing; // up and front in the file's own axes
    // assimp turned the file by kQuakeInAssimp on reading; --up and --front name the file's
    // own axes, so the frames are turned back first.
    bool TurnedOnReading = false;
    bool ByRule = false; // a format's convention other than assimp's own: told
    std::string Rule;    // "Blender's convention (Z up, facing -Y)"
};

// The convention of the format of `path` (by its name's ending, or by `magic`, its first
// four bytes, for the Quake formats), or assimp's own.
FileAxes AxesOfFormat(const std::string& path, const std::string& magic);

// Axes a file states itself (FBX's GlobalSettings, in assimp's metadata "UpAxis",
// "UpAxisSign", "FrontAxis", "FrontAxisSign"), in place of its format's. False where it
// states none, or states them along one axis.
bool StatedAxes(int up, int upSign, int front, int frontSign, FileAxes& axes);

// The table above for a user: the help of `gms` and of the viewer show it.
std::string AxesHelp();

// "Z up, facing -Y".
std::string AxesText(Facing facing);

// The axes --up and --front make of `file`'s, with the rule that now holds.
FileAxes ChosenAxes(const FileAxes& file, const std::string& up, const std::string& front);

// "+x", "-y", "z" (for "+z") ...; false for anything else.
bool ParseAxis(const std::string& text, Axis& axis);

// The format's convention with --up and --front (each may be empty) put in its place. One
// given along the convention's other axis takes that one's place, the other turning with
// it (Y-up +Z-front with --up +z faces -y). Throws EImportError for an axis that is no
// axis, or an up along the front.
Facing ChooseFacing(Facing convention, const std::string& up, const std::string& front);

// Vertices and normals turned from `facing` to ours.
void TurnToOurs(MeshFrame& frame, Facing facing);
void TurnToOurs(std::vector<MeshFrame>& frames, Facing facing);

// Our coordinates back into those of `facing`.
TVertex TurnFromOurs(const TVertex& v, Facing facing);
