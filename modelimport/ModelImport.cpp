#include "AssimpImport.h"

#include "FanOut.h"
#include "NaturalOrder.h"
#include "ScenePose.h"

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

namespace {

// Normals, texture coordinates and colours are dropped before vertices are joined, so a
// vertex is shared by every face that touches it, as GMS vertex normals want; GMS holds
// none of them.
constexpr int kDroppedComponents = aiComponent_NORMALS | aiComponent_TANGENTS_AND_BITANGENTS |
                                   aiComponent_COLORS | aiComponent_TEXCOORDS |
                                   aiComponent_TEXTURES | aiComponent_LIGHTS | aiComponent_CAMERAS;

// The scene is checked first: a loader may leave pointers unset that the steps after it,
// and our pose, would follow.
constexpr unsigned kSteps = aiProcess_ValidateDataStructure | aiProcess_Triangulate |
                            aiProcess_RemoveComponent | aiProcess_SortByPType;

std::string listAnimations(const aiScene& scene) {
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
const aiAnimation* byIndex(const aiScene& scene, const std::string& wanted) {
    unsigned index = 0;
    const char* end = wanted.data() + wanted.size();
    const auto [stop, error] = std::from_chars(wanted.data(), end, index);
    if (error != std::errc() || stop != end || index >= scene.mNumAnimations) return nullptr;
    return scene.mAnimations[index];
}

// More frames than a viewer shows in half an hour at 60 a second is a mistaken --fps or
// a broken duration, refused before any memory is taken for them.
constexpr double kMostFrames = 100000;

std::size_t limited(std::size_t count, std::size_t limit) {
    return limit > 0 ? std::min(count, limit) : count;
}

std::vector<MeshFrame> importAnimation(const ModelScene& model, const std::string& path,
                                       const aiAnimation* animation, const ImportOptions& options,
                                       ImportProgress progress) {
    const double fps = options.Fps;
    const ScenePose pose(model.scene(), animation);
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
    count = limited(count, options.FrameLimit);
    // The frames are independent: they are posed in batches, a frame of a batch on each
    // thread, so the progress bar still moves as batches end.
    const FanOut fan(std::min(FanOut::AvailableCores(), 8));
    const auto workers = static_cast<std::size_t>(fan.Threads());
    std::vector<MeshFrame> frames(count);
    for (std::size_t first = 0; first < count; first += workers) {
        const std::size_t end = std::min(count, first + workers);
        fan.Run(end - first, [&](std::size_t k, int) {
            frames[first + k] = pose.At(static_cast<double>(first + k) / fps);
        });
        progress(end, count);
    }
    return frames;
}

void requireMeshes(const MeshFrame& frame, const std::string& path) {
    if (frame.Faces.empty()) throw EImportError(path + ": no triangle meshes in the file");
}

} // namespace

ModelScene::ModelScene(const std::string& path, int keyframe, bool joinVertices)
    : importer_(std::make_unique<Assimp::Importer>()) {
    importer_->SetPropertyInteger(AI_CONFIG_PP_RVC_FLAGS, kDroppedComponents);
    importer_->SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE,
                                  aiPrimitiveType_POINT | aiPrimitiveType_LINE);
    importer_->SetPropertyInteger(AI_CONFIG_IMPORT_GLOBAL_KEYFRAME, keyframe);
    scene_ = importer_->ReadFile(path, joinVertices ? kSteps | aiProcess_JoinIdenticalVertices : kSteps);
    if (!scene_) throw EImportError(path + ": " + importer_->GetErrorString());
    if (scene_->mNumMeshes == 0) throw EImportError(path + ": no triangle meshes in the file");
}

ModelScene::~ModelScene() = default;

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
    if (const aiAnimation* animation = byIndex(scene, wanted)) return animation;
    for (unsigned i = 0; i < scene.mNumAnimations; ++i)
        if (wanted == scene.mAnimations[i]->mName.C_Str()) return scene.mAnimations[i];
    throw EImportError(path + ": no animation \"" + wanted + "\"; the file holds " +
                       listAnimations(scene));
}

std::vector<MeshFrame> ImportModelsInProcess(const ImportOptions& options,
                                             ImportProgress progress) {
    const bool join = options.JoinVertices;
    if (options.Models.size() == 1) {
        const std::string& path = options.Models.front();
        const int stored = StoredKeyframes(path);
        if (stored > 1 && options.Animation.empty()) {
            const std::size_t keyframes =
                limited(static_cast<std::size_t>(stored), options.FrameLimit);
            std::vector<MeshFrame> frames;
            for (std::size_t k = 0; k < keyframes; ++k) {
                const ModelScene model(path, static_cast<int>(k), join);
                frames.push_back(ScenePose(model.scene(), nullptr).At(0.0));
                requireMeshes(frames.back(), path);
                progress(k + 1, keyframes);
            }
            return frames;
        }
        const ModelScene model(path, 0, join);
        const aiAnimation* animation = PickAnimation(model.scene(), options.Animation, path);
        std::vector<MeshFrame> frames = importAnimation(model, path, animation, options, progress);
        requireMeshes(frames.front(), path);
        return frames;
    }

    std::vector<std::string> paths = options.Models;
    std::sort(paths.begin(), paths.end(), NaturalLess);
    paths.resize(limited(paths.size(), options.FrameLimit));
    std::vector<MeshFrame> frames;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const ModelScene model(paths[i], 0, join);
        frames.push_back(ScenePose(model.scene(), nullptr).At(0.0));
        requireMeshes(frames.back(), paths[i]);
        progress(i + 1, paths.size());
    }
    return frames;
}

ModelDescription DescribeModelInProcess(const std::string& path) {
    const ModelScene model(path);
    const aiScene& scene = model.scene();
    ModelDescription d;
    d.Meshes = scene.mNumMeshes;
    for (unsigned m = 0; m < scene.mNumMeshes; ++m) {
        d.Vertices += scene.mMeshes[m]->mNumVertices;
        d.Faces += scene.mMeshes[m]->mNumFaces;
    }
    d.Keyframes = StoredKeyframes(path);
    for (unsigned i = 0; i < scene.mNumAnimations; ++i)
        d.Animations.push_back({scene.mAnimations[i]->mName.C_Str(),
                                DurationSeconds(*scene.mAnimations[i])});
    return d;
}
