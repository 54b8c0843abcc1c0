#pragma once
// Models of any format assimp reads, turned into GMS frames.
//
// One model file: a keyframe model (MD2, MD3, Quake MDL) gives one frame per stored
// keyframe; a scene with an animation (bones, node moves, morph targets) gives one frame
// per 1/fps seconds of it; anything else one frame. A Quake III player (its folder, or its
// three part files) gives one character, its animation.cfg's ranges the animations.
// Several other files: one frame each, in natural name order (walk_2 before walk_10).
// Each model is turned to face our front (see Facing.h), and unless kept in place stands
// on the floor in the middle; its size stays steady through the frames (see Standing.h).
// What GMS cannot carry (textures, materials, vertex colours), a model assembled from
// parts or turned by its format's own rule is told once per file on standard error, as
// "FILE: warning: ...".

#include "MeshFrame.h"

#include <assimp/scene.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Assimp {
class Importer;
}

struct ImportOptions {
    std::vector<std::string> Models;
    double Fps = 60.0;
    std::string Animation;  // a name or an index; empty for the file's first
    std::string Up, Front;  // "+x", "-y", ...: the model's own axes; empty for its format's
    bool KeepPlace = false; // the file's coordinates as they are, not placed on the floor
    // At most this many frames, the first ones (a picture of a model wants its first
    // pose only); 0 for every frame.
    std::size_t FrameLimit = 0;
    // Faces that meet share their vertices, as smooth shading wants; a picture drawn in
    // facets does without, and a large model comes in several times faster.
    bool JoinVertices = true;
};

// A model that cannot be imported as asked; the message names the file and the reason.
class EImportError : public std::runtime_error {
public:
    explicit EImportError(const std::string& message) : std::runtime_error(message) {}
};

// Called after each frame with the frames done and the frames to make.
using ImportProgress = void (*)(std::size_t done, std::size_t total);

std::vector<MeshFrame> ImportModels(const ImportOptions& options, ImportProgress progress);

// A model file read the way the import reads it. Throws EImportError.
class ModelScene {
public:
    explicit ModelScene(const std::string& path, int keyframe = 0, bool joinVertices = true);
    ~ModelScene();
    const aiScene& scene() const { return *scene_; }
    // What the file held that the import leaves out, for its warning: "textures,
    // materials" ..., empty for nothing.
    const std::string& leftOut() const { return leftOut_; }

private:
    std::unique_ptr<Assimp::Importer> importer_;
    const aiScene* scene_;
    std::string leftOut_;
};

// The number of keyframes a keyframe model stores (MD2, MD3, Quake MDL, read from its
// header), or 0 for any other file.
int StoredKeyframes(const std::string& path);

// The animation `wanted` names (a name, or an index), the first one when `wanted` is
// empty, or null when the file has none and none was asked for. Throws EImportError for
// an animation that does not exist, listing those that do.
const aiAnimation* PickAnimation(const aiScene& scene, const std::string& wanted,
                                 const std::string& path);

double DurationSeconds(const aiAnimation& animation);
