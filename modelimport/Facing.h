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

// glTF's convention, in which assimp hands over every format it reads (FBX, COLLADA,
// Blender's exports): Y up, facing +Z.
constexpr Facing kAssimpFacing{{1, 1.0f}, {2, 1.0f}};
// The Quake family in its own files: Z up, facing +X.
constexpr Facing kQuakeFacing{{2, 1.0f}, {0, 1.0f}};
// assimp's turn of the Quake format it reads (MD2): the file's Z becomes its Y, the file's
// -Y its Z. Turned "to ours" by this, its frames are back in the file's own axes.
constexpr Facing kQuakeInAssimp{{1, 1.0f}, {2, -1.0f}};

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
