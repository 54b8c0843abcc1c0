#pragma once
// Small model files written by the tests, byte by byte, so nothing is fetched: OBJ, a
// Quake II MD2 with several keyframes, and glTF 2 scenes with a two-bone skin or a morph
// target, their numbers chosen so the expected positions can be worked out by hand.

#include "MeshTypes.h"

#include <array>
#include <string>
#include <vector>

// An OBJ file of the vertices (assimp's axes) and 0-based triangles.
void WriteObj(const std::string& path, const std::vector<TVertex>& vertices,
              const std::vector<TFace>& faces);

// An MD2 file of keyframes of the same triangles, each keyframe's corners (the file's own
// axes) stored as bytes over that keyframe's box.
void WriteKeyframeMd2(const std::string& path, const std::vector<std::vector<TVertex>>& frames,
                      const std::vector<TFace>& faces);

// An MD2 file of one triangle with `frames` keyframes; keyframe k lifts the triangle by k
// along the file's own up axis (MD2's Z): its corners are (0, 0, k), (10, 0, k), (0, 10, k).
void WriteMd2(const std::string& path, int frames);

// The same in a Quake MDL file (one 8 x 8 skin): keyframe k lifts the triangle by k.
void WriteMdl(const std::string& path, int frames);

// A strip of four vertices in glTF's Y-up axes, (1, 0, 0) (1, 1, 0) (1, 2, 0) (0, 2, 0),
// skinned to two bones: "root" at the origin and its child "tip" at (0, 1, 0). Vertex 0
// follows root, vertex 1 half each, vertices 2 and 3 the tip. The one animation, "bend",
// turns the tip from 0 to 90 degrees about Z over one second (two rotation keys).
void WriteTwoBoneGltf(const std::string& path);

// A closed-side tube of rings x segments vertices standing on glTF's Y axis, one unit per
// bone of a chain of `bones`; each vertex is weighted to its two nearest joints. Its one
// animation bends every bone 30 degrees about Z and back over `seconds`.
void WriteSkinnedTube(const std::string& path, int rings, int segments, int bones, float seconds);

// A triangle (0, 0, 0) (1, 0, 0) (0, 1, 0) with one morph target that moves its third corner
// by (0, 0, 2), at the mesh's default weight `weight`. With `animated`, an animation "grow"
// takes the weight from 0 to 1 over one second.
void WriteMorphGltf(const std::string& path, float weight, bool animated = false);

// A Quake III MD3 file of one surface: its positions per keyframe (in the file's axes,
// Z up, facing +X; kept to steps of 1/64, as the file stores them) and triangles as the
// file winds them (clockwise seen from the front), with tags given per keyframe.
struct Md3FixtureTag {
    std::string Name;
    std::vector<TVertex> Origins;             // per keyframe
    std::vector<std::array<TVertex, 3>> Axes; // per keyframe; empty for the model's own axes
};
struct Md3Fixture {
    std::vector<std::vector<TVertex>> Frames;
    std::vector<TFace> Faces;
    std::vector<Md3FixtureTag> Tags;
    bool Shader = false; // names a texture
};
void WriteMd3(const std::string& path, const Md3Fixture& fixture);

// A small Quake III player in `folder`: lower.md3 (9 keyframes), upper.md3 (7), head.md3
// (1), each a tetrahedron of 4 vertices, and an animation.cfg of every range. In the
// files' axes: the legs' vertex 0 stands at (k, 0, 0) in keyframe k, their tag_torso at
// (0, 0, 10 + k), turned a quarter about Z in keyframe 4; the torso's vertex 0 at (0, j, 0)
// in keyframe j, its tag_head at (0, 0, 5); the head's vertex 0, its nose, at (1, 0, 0).
// Ranges: BOTH_* keyframes 0 and 1 at 10 a second; TORSO_GESTURE 2..3, TORSO_STAND 5..6
// looping, at 10; LEGS_WALK 3..6 at 20 looping and LEGS_IDLE 7..8 at 10 of the legs' file
// (numbered as the format does, past the torso's ranges); the rest single keyframes.
void WritePlayer(const std::string& folder);

// An FBX (text) file of the triangle of WriteMorphGltf with one shape key that moves its
// third corner by (0, 0, 2), at the key's weight `percent` (0 to 100); no animation.
void WriteShapeKeyFbx(const std::string& path, int percent);

// A Blitz3D B3D file: a triangle (0, 0, 0) (1, 0, 0) (0, 1, 0) on its root node, its third
// corner held by a bone "tip" whose position keys, one a frame at frames 1 to `keys`, lift
// it by the frame's number along Y. The animation says it lasts `frames` frames at 10 a
// second: fewer than `keys` make the fault of many minetest characters, a key past the end.
void WriteB3d(const std::string& path, int frames, int keys);

// A Doom 3 MD5 figure in `folder`: NAME.md5mesh, a tetrahedron in the format's own axes
// (Z up, facing +X): its foot (0, 0, 0), its back corners (-1, -1, 0) and (-1, 1, 0), its
// top (0, 0, 2) held by the joint "top" and its nose (1, 0, 1). Each of `animations` is
// written beside it as NAME_ANIMATION.md5anim (or NAME.md5anim for an empty name): two
// frames at 10 a second, the second lifting the top by 1.
void WriteMd5(const std::string& folder, const std::string& name,
              const std::vector<std::string>& animations);

// An FBX (text) file whose GlobalSettings say Z is up and -Y the front, as Blender writes
// them: a triangle (0, 0, 0) (1, 0, 0) (0, 0, 2), standing 2 high on the file's Z.
void WriteZUpFbx(const std::string& path);

// The header of an IQM file that holds one animation and no mesh, all else empty.
void WriteAnimationsOnlyIqm(const std::string& path);

// An IQM file of a square facing the file's front (+X, Z up, as the Quake family's), from
// (0, -1, 0) to (0, 1, 2), its one material naming the texture "skin.png" alone (not
// written), as IQM's materials do: no colour of its own.
void WriteIqm(const std::string& path);
