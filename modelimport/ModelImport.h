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
// What GMS cannot carry (textures, materials, vertex colours) unless the colours are
// asked for, a texture that cannot be had, a model assembled from parts or turned by its
// format's own rule is told once per file on standard error, as "FILE: warning: ...".
//
// assimp reads outside files, and a broken one can crash it, hang it or make it take all
// memory: so it runs in a child process of ours, korveldwarf-import, under the limits
// below, able to read the model and the files the reference rule allows (by default its
// folder's, ReferenceRule.h), and to write only to the pipe back to us (and its warnings
// to our standard error). A reference refused is told as "FILE: warning: buffer
// /etc/passwd outside the model's folder: left out; --read-anywhere to read it", or is
// the import's error where the frames need it.

#include "MeshFrame.h"
#include "ReferenceRule.h"

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

// What the import child may take. 0 is the default: the environment's
// KORVELDWARF_IMPORT_SECONDS and KORVELDWARF_IMPORT_MEMORY (a size such as 8G), else
// 60 s and 4 GiB. Processor time is held to the seconds on each thread it may use.
struct ImportLimits {
    double Seconds = 0;      // wall-clock time
    std::uint64_t Bytes = 0; // address space
    // The files besides the models it may read (see ReferenceRule.h).
    ReferenceReach Reach = ReferenceReach::ModelFolder;
};

// The limits that 0 stands for, as the environment sets them now.
ImportLimits DefaultImportLimits();

struct ImportOptions {
    std::vector<std::string> Models;
    double Fps = 60.0;
    std::string Animation;  // a name or an index; empty for the file's first
    std::string Up, Front;  // "+x", "-y", ...: the model's own axes; empty for its format's
    bool KeepPlace = false; // the file's coordinates as they are, not placed on the floor
    // The frames from FirstFrame on, at most FrameLimit of them (0: to the last): a
    // picture of a model wants one pose only, and the others are never made. A first frame
    // past the animation's end is an EImportError that names the frames it holds.
    std::size_t FirstFrame = 0;
    std::size_t FrameLimit = 0;
    // For a picture drawn in facets alone: faces keep corners of their own (no vertices
    // joined, as smooth shading wants) and the frames have no vertex normals, which a large
    // model comes in several times faster without.
    bool Facets = false;
    // For drawing: each frame keeps what colours the model (its materials and their
    // textures, texture coordinates, vertex colours) where it has them. Without it, as for a
    // GMS file, which holds shapes alone, what is left out is told in a warning.
    bool Colours = false;
    // Drawn in the viewer's colours by choice (--plain): what colours the model is left out
    // without a word.
    bool Plain = false;
    ImportLimits Limits; // the child's own command line carries them, not these arguments
};

// A model that cannot be imported as asked; the message names the file and the reason.
class EImportError : public std::runtime_error {
public:
    explicit EImportError(const std::string& message) : std::runtime_error(message) {}
};

// Called after each frame with the frames done and the frames to make.
using ImportProgress = std::function<void(std::size_t done, std::size_t total)>;

std::vector<MeshFrame> ImportModels(const ImportOptions& options, ImportProgress progress);

class TGLMultyMesh;

// ImportModels into `animation` in place of its frames, marked Imported, so that the viewer
// and every picture draw them as a model's (TGLMultyMesh::Imported). Throws as ImportModels,
// EOutOfMemory; `animation` keeps its frames when the import fails.
void ImportAnimation(TGLMultyMesh& animation, const ImportOptions& options,
                     ImportProgress progress);

// What a model file holds, as the import reads it.
struct ModelAnimation {
    std::string Name;
    double Seconds = 0;
};
struct ModelDescription {
    std::uint32_t Meshes = 0;
    std::int64_t Vertices = 0;
    std::int64_t Faces = 0;
    int Keyframes = 0; // stored in a keyframe model's header; 0 for other files
    std::vector<ModelAnimation> Animations;
    std::string Axes; // the rule the import stands it up by (Facing.h's FileAxes::Rule)
};

ModelDescription DescribeModel(const std::string& path, const ImportLimits& limits);

// "8G", "512M", "4096K" or a number of bytes; throws std::invalid_argument otherwise.
std::uint64_t ParseByteSize(const std::string& text);
