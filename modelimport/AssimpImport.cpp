#include "AssimpImport.h"

#include "Facing.h"
#include "FanOut.h"
#include "FileNames.h"
#include "ImportWarning.h"
#include "Md5Animations.h"
#include "MdlFile.h"
#include "NaturalOrder.h"
#include "ObjFile.h"
#include "QuakePlayer.h"
#include "ReferenceGuard.h"
#include "SceneMaterials.h"
#include "ScenePose.h"
#include "SceneRepair.h"
#include "Standing.h"

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/postprocess.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>

namespace {

// Normals, texture coordinates and colours are dropped before vertices are joined, so a
// vertex is shared by every face that touches it, as GMS vertex normals want; GMS holds
// none of them.
constexpr int kDroppedComponents = aiComponent_NORMALS | aiComponent_TANGENTS_AND_BITANGENTS |
                                   aiComponent_COLORS | aiComponent_TEXCOORDS |
                                   aiComponent_TEXTURES | aiComponent_LIGHTS | aiComponent_CAMERAS;
// Drawn in its colours, a vertex stays apart where its texture point or colour differs.
constexpr int kDroppedForColours = aiComponent_NORMALS | aiComponent_TANGENTS_AND_BITANGENTS |
                                   aiComponent_LIGHTS | aiComponent_CAMERAS;

// The scene is checked first, on its own: a loader may leave pointers unset (an MD3's
// first mesh, where its first surface is empty) that our list of what is left out, the
// steps after it and our pose would follow.
constexpr unsigned kSteps =
    aiProcess_Triangulate | aiProcess_RemoveComponent | aiProcess_SortByPType;

std::string ListAnimations(const aiScene& scene) {
    std::string list;
    for (unsigned i = 0; i < scene.mNumAnimations; ++i) {
        const aiAnimation& a = *scene.mAnimations[i];
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.3g", DurationSeconds(a));
        list += (i ? ", " : "") + std::to_string(i) + " \"" + a.mName.C_Str() + "\" (" + seconds +
                " s)";
    }
    return list;
}

// The animation an index names, or null when `wanted` is no index of the file's.
const aiAnimation* ByIndex(const aiScene& scene, const std::string& wanted) {
    unsigned index = 0;
    const char* end = wanted.data() + wanted.size();
    const auto [stop, error] = std::from_chars(wanted.data(), end, index);
    if (error != std::errc() || stop != end || index >= scene.mNumAnimations) return nullptr;
    return scene.mAnimations[index];
}

// More frames than a viewer shows in half an hour at 60 a second is a mistaken --fps or
// a broken duration, refused before any memory is taken for them.
constexpr double kMostFrames = 100000;

std::size_t Limited(std::size_t count, std::size_t limit) {
    return limit > 0 ? std::min(count, limit) : count;
}

// The frames [First, End) of `count` that the options take.
struct FrameWindow {
    std::size_t First, End;
    std::size_t Size() const { return End - First; }
};

FrameWindow WindowOf(std::size_t count, const ImportOptions& options, const std::string& path) {
    const std::size_t first = options.FirstFrame;
    if (first > 0 && first >= count)
        throw EImportError(path + ": no frame " + std::to_string(first) +
                           (count == 0
                                ? "; the file holds no frame"
                                : "; the file holds frames 0 to " + std::to_string(count - 1)));
    return {first, first + Limited(count - first, options.FrameLimit)};
}

void RequireMeshes(const MeshFrame& frame, const std::string& path) {
    if (frame.Faces.empty()) throw EImportError(path + ": no triangle meshes in the file");
}

// Where one file's frames go as they are made, from any thread: turned from the axes they
// are read in to ours, numbered on from the frames of the files before.
struct FrameOut {
    FrameSink& Sink;
    std::size_t First;
    std::vector<Facing> Turns; // one after the other

    void Put(std::size_t k, MeshFrame&& frame) const {
        for (const Facing& facing : Turns)
            TurnToOurs(frame, facing);
        Sink.Put(First + k, std::move(frame));
    }
};

// The frames made, each put out as soon as it is posed.
std::size_t ImportAnimation(const ModelScene& model, const std::string& path,
                            const aiAnimation* animation, const ImportOptions& options,
                            ImportProgress progress, const FrameOut& out) {
    const double fps = options.Fps;
    const ScenePose pose(model.Scene(), animation, model.StoredWeights(), model.Materials());
    std::size_t count = 1;
    if (animation) {
        const double frames = std::round(DurationSeconds(*animation) * fps);
        if (!(frames <= kMostFrames)) {
            char text[64];
            std::snprintf(text, sizeof text, "%.0f", frames);
            throw EImportError(path + ": the animation would take " + text +
                               " frames at this --fps, more than 100000");
        }
        count = frames >= 1.0 ? static_cast<std::size_t>(frames) : 1;
    }
    const FrameWindow window = WindowOf(count, options, path);
    // The frames are independent: they are posed in batches, a frame of a batch on each
    // thread, so the progress bar still moves as batches end.
    const FanOut fan(std::min(FanOut::AvailableCores(), 8));
    const auto workers = static_cast<std::size_t>(fan.Threads());
    for (std::size_t first = window.First; first < window.End; first += workers) {
        const std::size_t end = std::min(window.End, first + workers);
        fan.Run(end - first, [&](std::size_t k, int) {
            MeshFrame frame = pose.At(static_cast<double>(first + k) / fps, !options.Facets);
            if (first + k == window.First) RequireMeshes(frame, path);
            out.Put(first + k - window.First, std::move(frame));
        });
        progress(end - window.First, window.Size());
    }
    return window.Size();
}

// assimp names the material it makes for a file that has none so.
bool OwnMaterial(const aiMaterial& material) {
    aiString name;
    return material.Get(AI_MATKEY_NAME, name) == aiReturn_SUCCESS &&
           std::strcmp(name.C_Str(), AI_DEFAULT_MATERIAL_NAME) != 0;
}

// A texture the file names; assimp names one of its own ("$texture_dummy.bmp") for a
// Quake model that names none.
bool HasTexture(const aiMaterial& material) {
    for (int type = aiTextureType_DIFFUSE; type <= AI_TEXTURE_TYPE_MAX; ++type)
        for (unsigned i = 0; i < material.GetTextureCount(static_cast<aiTextureType>(type)); ++i) {
            aiString path;
            if (material.GetTexture(static_cast<aiTextureType>(type), i, &path) !=
                    aiReturn_SUCCESS ||
                std::strncmp(path.C_Str(), "$texture", 8) != 0)
                return true;
        }
    return false;
}

std::string LeftOutOf(const aiScene& scene) {
    bool textures = scene.mNumTextures > 0, materials = false, colours = false;
    for (unsigned i = 0; i < scene.mNumMaterials; ++i) {
        textures = textures || HasTexture(*scene.mMaterials[i]);
        materials = materials || OwnMaterial(*scene.mMaterials[i]);
    }
    for (unsigned i = 0; i < scene.mNumMeshes; ++i)
        colours = colours || scene.mMeshes[i]->HasVertexColors(0);
    std::vector<std::string> names;
    for (const auto& [has, name] :
         {std::pair{textures, "textures"}, std::pair{materials, "materials"},
          std::pair{colours, "vertex colours"}})
        if (has) names.push_back(name);
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i)
        list += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return list;
}

// A file of animations without a mesh, which assimp would read as something else: an
// .md5anim as the shape of its skeleton, an IQM file as a scene of nothing (its reader
// takes no animation), refused with "aiScene::mNumMeshes is 0".
bool HoldsAnimationsOnly(const std::string& path) {
    if (NameEndsWith(path, ".md5anim")) return true;
    std::ifstream file(path, std::ios::binary);
    char header[88] = {};
    if (!file.read(header, sizeof header) || std::memcmp(header, "INTERQUAKEMODEL", 16) != 0)
        return false;
    std::uint32_t meshes, animations; // little-endian, as IQM stores them
    std::memcpy(&meshes, header + 36, 4);
    std::memcpy(&animations, header + 84, 4);
    return meshes == 0 && animations > 0;
}

} // namespace

ModelScene::ModelScene(const std::string& path, int keyframe, bool joinVertices,
                       ReferenceReach reach, bool colours)
    : importer_(std::make_unique<Assimp::Importer>()) {
    if (HoldsAnimationsOnly(path)) throw EImportError(path + " holds animations but no mesh");
    auto* guard = new ReferenceGuard(path, reach);
    importer_->SetIOHandler(guard); // the importer owns it
    importer_->SetPropertyInteger(AI_CONFIG_PP_RVC_FLAGS,
                                  colours ? kDroppedForColours : kDroppedComponents);
    importer_->SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE,
                                  aiPrimitiveType_POINT | aiPrimitiveType_LINE);
    importer_->SetPropertyInteger(AI_CONFIG_IMPORT_GLOBAL_KEYFRAME, keyframe);
    // Read first and processed after, so what the processing drops is seen before it goes.
    scene_ = importer_->ReadFile(path, 0);
    if (scene_ && scene_->mNumMeshes == 0 && scene_->mNumAnimations > 0)
        throw EImportError(path + " holds animations but no mesh");
    if (scene_) {
        // The importer hands its scene over as const, but it is its own to change until the
        // processing below, which validates it.
        auto& scene = const_cast<aiScene&>(*scene_);
        if (NameEndsWith(path, ".md5mesh")) JoinMd5Animations(scene, path, reach);
        for (const std::string& repair : RepairScene(scene))
            ImportWarning(path, repair);
        scene_ = importer_->ApplyPostProcessing(aiProcess_ValidateDataStructure);
    }
    if (scene_) {
        leftOut_ = LeftOutOf(*scene_);
        scene_ = importer_->ApplyPostProcessing(
            joinVertices ? kSteps | aiProcess_JoinIdenticalVertices : kSteps);
    }
    if (!scene_ && !guard->Refused().empty())
        throw EImportError(path + ": " + RefusalError(path, guard->Refused().front(), reach));
    if (!scene_) throw EImportError(path + ": " + importer_->GetErrorString());
    for (const std::string& refused : guard->Refused())
        ImportWarning(path, RefusalWarning(path, refused, reach));
    storedWeights_ = !NameEndsWith(path, ".fbx");
    if (scene_->mNumMeshes == 0) throw EImportError(path + ": no triangle meshes in the file");
    if (colours) materials_ = ReadSceneMaterials(*scene_, path, reach);
}

ModelScene::~ModelScene() = default;

// The first four bytes of a file, which name the Quake formats; empty when shorter.
std::string MagicOf(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    char magic[4];
    return file.read(magic, 4) ? std::string(magic, 4) : std::string();
}

// Each of these formats keeps its frame count at a fixed place of its header, and assimp
// reads one keyframe per import (the one AI_CONFIG_IMPORT_GLOBAL_KEYFRAME names).
int StoredKeyframes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    unsigned char header[80] = {};
    file.read(reinterpret_cast<char*>(header), sizeof header);
    const auto got = file.gcount();
    const auto int32At = [&](int offset) {
        if (got < offset + 4) return 0;
        std::int32_t v;
        std::memcpy(&v, header + offset, 4); // little-endian in all three formats
        return v > 0 ? static_cast<int>(v) : 0;
    };
    if (got < 4) return 0;
    if (std::memcmp(header, "IDP2", 4) == 0) return int32At(40);
    if (std::memcmp(header, "IDP3", 4) == 0) return int32At(76);
    if (std::memcmp(header, "IDPO", 4) == 0) return int32At(68);
    return 0;
}

double DurationSeconds(const aiAnimation& animation) {
    const double perSecond = animation.mTicksPerSecond > 0.0 ? animation.mTicksPerSecond : 25.0;
    return animation.mDuration / perSecond;
}

const aiAnimation* PickAnimation(const aiScene& scene, const std::string& wanted,
                                 const std::string& path) {
    if (wanted.empty()) return scene.mNumAnimations > 0 ? scene.mAnimations[0] : nullptr;
    if (scene.mNumAnimations == 0) throw EImportError(path + ": the file holds no animation");
    if (const aiAnimation* animation = ByIndex(scene, wanted)) return animation;
    for (unsigned i = 0; i < scene.mNumAnimations; ++i)
        if (wanted == scene.mAnimations[i]->mName.C_Str()) return scene.mAnimations[i];
    throw EImportError(path + ": no animation \"" + wanted + "\"; the file holds " +
                       ListAnimations(scene));
}

namespace {

// One file's frames (or one player's) in the coordinates they are read in.
struct ReadFrames {
    std::vector<MeshFrame> Frames;
    FileAxes Axes;            // the file's, before --up and --front
    std::size_t Streamed = 0; // frames the reader put out itself as it made them
};

// The frames of the window, out of all of them.
void KeepWindow(std::vector<MeshFrame>& frames, const ImportOptions& options,
                const std::string& path) {
    const FrameWindow window = WindowOf(frames.size(), options, path);
    frames.resize(window.End);
    frames.erase(frames.begin(), frames.begin() + static_cast<std::ptrdiff_t>(window.First));
}

ReadFrames MdlFrames(const std::string& path, const ImportOptions& options) {
    MdlModel model = ReadMdl(path);
    if (model.HasSkins) WarnLeftOut(path, "textures", options.Colours, options.Plain);
    KeepWindow(model.Frames, options, path);
    return {std::move(model.Frames), AxesOfFormat(path, "IDPO")};
}

ReadFrames Md3Frames(const std::string& path, const ImportOptions& options,
                     ImportProgress progress) {
    const auto window = [&](std::size_t count) {
        const FrameWindow w = WindowOf(count, options, path);
        return std::pair{w.First, w.End};
    };
    ReadFrames read{
        ImportMd3(path, window, progress, options.Colours, options.Limits.Reach, options.Plain),
        AxesOfFormat(path, "IDP3")};
    for (const MeshFrame& frame : read.Frames)
        RequireMeshes(frame, path);
    return read;
}

// MD2: assimp reads its keyframes one import at a time.
ReadFrames ReadKeyframes(const std::string& path, int stored, const ImportOptions& options,
                         ImportProgress progress) {
    ReadFrames read{{}, AxesOfFormat(path, "IDP2")};
    const FrameWindow window = WindowOf(static_cast<std::size_t>(stored), options, path);
    for (std::size_t k = window.First; k < window.End; ++k) {
        const ModelScene model(path, static_cast<int>(k), !options.Facets, options.Limits.Reach,
                               options.Colours);
        if (k == window.First && !options.Colours && !options.Plain)
            WarnLeftOut(path, model.LeftOut());
        read.Frames.push_back(
            ScenePose(model.Scene(), nullptr, model.StoredWeights(), model.Materials())
                .At(0.0, !options.Facets));
        RequireMeshes(read.Frames.back(), path);
        progress(k + 1 - window.First, window.Size());
    }
    TurnToOurs(read.Frames, kQuakeInAssimp); // back in the file's axes, as --up names them
    return read;
}

// The axes the file states, else its format's.
FileAxes AxesOf(const aiScene& scene, const std::string& path) {
    FileAxes axes = AxesOfFormat(path, MagicOf(path));
    // assimp turns a COLLADA file by its up_axis itself, to its own convention.
    if (NameEndsWith(path, ".dae") || NameEndsWith(path, ".zae"))
        axes.Rule = "the file's own up_axis, which assimp applies (" + AxesText(axes.Axes) + ")";
    // FBX's GlobalSettings, as assimp keeps them.
    std::int32_t up, upSign, front, frontSign;
    const aiMetadata* data = scene.mMetaData;
    if (data && data->Get("UpAxis", up) && data->Get("UpAxisSign", upSign) &&
        data->Get("FrontAxis", front) && data->Get("FrontAxisSign", frontSign))
        StatedAxes(up, upSign, front, frontSign, axes);
    return axes;
}

// The scene's first pose; or, given `stream`, every frame of its animation, put there as
// they are made.
ReadFrames ReadScene(const std::string& path, const ImportOptions& options, ImportProgress progress,
                     FrameSink* stream) {
    // An OBJ of triangles for a picture, read by ourselves: the frame assimp would give
    // (an animation asked for is assimp's to refuse, as an OBJ holds none).
    if (options.Facets && options.Animation.empty() && NameEndsWith(path, ".obj"))
        if (std::optional<MeshFrame> frame = ReadTriangleObj(path, false)) {
            WindowOf(1, options, path);
            ReadFrames read;
            read.Frames.push_back(std::move(*frame));
            if (stream) progress(1, 1);
            return read;
        }
    const ModelScene model(path, 0, !options.Facets, options.Limits.Reach, options.Colours);
    if (!options.Colours && !options.Plain) WarnLeftOut(path, model.LeftOut());
    ReadFrames read{{}, AxesOf(model.Scene(), path)};
    const bool turnBack = read.Axes.TurnedOnReading;
    if (stream) {
        const aiAnimation* animation = PickAnimation(model.Scene(), options.Animation, path);
        const Facing ours = ChosenAxes(read.Axes, options.Up, options.Front).Axes;
        const FrameOut out{*stream, 0,
                           turnBack ? std::vector{kQuakeInAssimp, ours} : std::vector{ours}};
        read.Streamed = ImportAnimation(model, path, animation, options, progress, out);
        return read;
    }
    read.Frames.push_back(
        ScenePose(model.Scene(), nullptr, model.StoredWeights(), model.Materials())
            .At(0.0, !options.Facets));
    RequireMeshes(read.Frames.front(), path);
    if (turnBack) TurnToOurs(read.Frames, kQuakeInAssimp);
    return read;
}

ReadFrames ReadOne(const std::string& path, const ImportOptions& options, ImportProgress progress,
                   FrameSink& sink) {
    const std::string magic = MagicOf(path);
    if (magic == "IDP3") {
        if (!options.Animation.empty()) throw EImportError(path + ": the file holds no animation");
        return Md3Frames(path, options, progress);
    }
    if (magic == "IDPO") {
        if (!options.Animation.empty()) throw EImportError(path + ": the file holds no animation");
        return MdlFrames(path, options);
    }
    const int keyframes = StoredKeyframes(path);
    if (keyframes > 1 && options.Animation.empty())
        return ReadKeyframes(path, keyframes, options, progress);
    return ReadScene(path, options, progress, &sink);
}

ReadFrames ReadPlayer(const PlayerFiles& files, const std::string& name,
                      const ImportOptions& options, ImportProgress progress) {
    ImportWarning(name, "a Quake III player: lower.md3, upper.md3 and head.md3 joined at "
                        "tag_torso and tag_head");
    ReadFrames read{ImportPlayer(files, options.Animation, options.Fps, progress, options.Colours,
                                 options.Limits.Reach, options.Plain),
                    AxesOfFormat(files.Lower, "IDP3")};
    KeepWindow(read.Frames, options, name);
    return read;
}

// Frame 0 of each file, in natural name order.
std::vector<ReadFrames> ReadSequence(const ImportOptions& options, ImportProgress progress,
                                     std::vector<std::string>& paths) {
    std::vector<std::string> all = options.Models;
    std::sort(all.begin(), all.end(), NaturalLess);
    const FrameWindow window = WindowOf(all.size(), options, all.front());
    paths.assign(all.begin() + static_cast<std::ptrdiff_t>(window.First),
                 all.begin() + static_cast<std::ptrdiff_t>(window.End));
    // Each file is one frame of the sequence: its own first.
    ImportOptions each = options;
    each.FirstFrame = 0;
    each.FrameLimit = 1;
    std::vector<ReadFrames> reads;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        reads.push_back(MagicOf(paths[i]) == "IDP3" ? Md3Frames(paths[i], each, progress)
                                                    : ReadScene(paths[i], each, progress, nullptr));
        progress(i + 1, paths.size());
    }
    return reads;
}

// The frames in their order, from whichever thread made them.
class FrameGather final : public FrameSink {
public:
    void Put(std::size_t index, MeshFrame&& frame) override {
        const std::lock_guard lock(mutex_);
        if (index >= frames_.size()) frames_.resize(index + 1);
        frames_[index] = std::move(frame);
    }
    std::vector<MeshFrame> Take() { return std::move(frames_); }

private:
    std::mutex mutex_;
    std::vector<MeshFrame> frames_;
};

} // namespace

void ImportModelsInProcess(const ImportOptions& options, ImportProgress progress, FrameSink& sink) {
    std::vector<ReadFrames> reads;
    std::vector<std::string> paths;
    PlayerFiles player;
    if (FindPlayer(options.Models, player)) {
        paths = {options.Models.front()};
        reads.push_back(ReadPlayer(player, paths.front(), options, progress));
    } else if (options.Models.size() == 1) {
        paths = options.Models;
        reads.push_back(ReadOne(paths.front(), options, progress, sink));
    } else {
        reads = ReadSequence(options, progress, paths);
    }

    std::size_t made = 0;
    for (std::size_t i = 0; i < reads.size(); ++i) {
        ReadFrames& read = reads[i];
        const FileAxes axes = ChosenAxes(read.Axes, options.Up, options.Front);
        if (axes.ByRule)
            ImportWarning(paths[i], "turned by " + axes.Rule +
                                        " to face the front; --up and --front turn it otherwise");
        const FrameOut out{sink, made, {axes.Axes}};
        for (std::size_t k = 0; k < read.Frames.size(); ++k)
            out.Put(k, std::move(read.Frames[k]));
        made += read.Streamed + read.Frames.size();
    }
}

std::vector<MeshFrame> ImportModelsInProcess(const ImportOptions& options,
                                             ImportProgress progress) {
    FrameGather gather;
    ImportModelsInProcess(options, progress, gather);
    std::vector<MeshFrame> frames = gather.Take();
    StandFrames(frames, options.KeepPlace);
    return frames;
}

ModelDescription DescribeModelInProcess(const std::string& path, ReferenceReach reach) {
    const ModelScene model(path, 0, true, reach);
    const aiScene& scene = model.Scene();
    ModelDescription d;
    d.Meshes = scene.mNumMeshes;
    for (unsigned m = 0; m < scene.mNumMeshes; ++m) {
        d.Vertices += scene.mMeshes[m]->mNumVertices;
        d.Faces += scene.mMeshes[m]->mNumFaces;
    }
    d.Keyframes = StoredKeyframes(path);
    d.Axes = AxesOf(scene, path).Rule;
    for (unsigned i = 0; i < scene.mNumAnimations; ++i)
        d.Animations.push_back(
            {scene.mAnimations[i]->mName.C_Str(), DurationSeconds(*scene.mAnimations[i])});
    return d;
}
