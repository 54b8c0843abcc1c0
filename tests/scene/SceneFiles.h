#pragma once
// The sample scene as the viewer finds it, loaded once per test run, and the geometry
// the tests look at.

#include "Mesh.h"
#include "Vec.h"

#include <ostream>
#include <string>
#include <vector>

enum class Kind { Dance, StillPose, Tree, Prop };

struct SceneFile {
    std::string path; // in the scene folder
    Kind kind;
};

// A file prints by its path in the test log.
void PrintTo(const SceneFile& file, std::ostream* out);

// Every file that the start-up scene, the dance keys and the dance commands open.
const std::vector<SceneFile>& sceneFiles();
std::vector<std::string> filesOfKind(Kind kind);

std::string scenePath(const std::string& file);

// The file read by the program's reader; loaded on first use and kept.
const TGLMultyMesh& loaded(const std::string& file);
const TGLMesh& frameOf(const std::string& file, int index);

// In the generator's own double-precision vectors.
Vec3 pointOf(const TVertex& v);

double largestCoordinate(const TGLMesh& frame);

// The frame's connected parts (triangles joined by shared corners), as lists of faces.
std::vector<std::vector<int>> parts(const TGLMesh& frame);

// The part holding the frame's largest x: for a figure frame, the dance floor.
int floorPart(const TGLMesh& frame, const std::vector<std::vector<int>>& partList);

// The corners used by a set of faces, each once.
std::vector<int> cornersOf(const TGLMesh& frame, const std::vector<int>& faces);

// The figure's corners: every corner but the floor's.
std::vector<int> figureCorners(const TGLMesh& frame);

// The furthest any corner moves from one frame to the other (same corners in both).
double largestMove(const TGLMesh& from, const TGLMesh& to);
