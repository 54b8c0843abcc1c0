/*
 * Poses an assimp scene at a given time and flattens it into one MeshFrame of triangles in world
 * space. The constructor lays the node tree out as an array and settles by name which channels
 * move each node and which node each bone follows. At then turns seconds into ticks, works out the
 * nodes' world transforms and appends each mesh once for every node that refers to it, morphing it
 * before it is skinned or placed. The pose keeps pointers into the scene's nodes and the
 * animation, so both must outlive it.
 */
#include "ScenePose.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace {

std::string_view NameOf(const aiString& s) {
    return {s.data, s.length};
}

// Index of the last key at or before `ticks` (0 before the first); keys are sorted by time.
template <class Key> unsigned KeyBefore(const Key* keys, unsigned count, double ticks) {
    // upper_bound finds the first key later than `ticks`, and the key before it is the answer.
    // With keys at 0, 10 and 20, ticks 10 stops at the key at 20 and gives index 1. Of keys that
    // share a time, the last is taken.
    const Key* after = std::upper_bound(keys, keys + count, ticks,
                                        [](double t, const Key& k) { return t < k.mTime; });
    return after == keys ? 0u : static_cast<unsigned>(after - keys - 1);
}

// The share of the way from key i to key i + 1 at `ticks`, in 0 .. 1.
template <class Key> float ShareBetween(const Key* keys, unsigned count, unsigned i, double ticks) {
    // The last key has none after it; a share of 0 also keeps the callers from reading keys[i +
    // 1].
    if (i + 1 >= count) return 0.0f;
    const double span = keys[i + 1].mTime - keys[i].mTime;
    // Two keys at one time would divide by zero. Written as a negation, the test catches a NaN
    // span too.
    if (!(span > 0.0)) return 0.0f;
    // Before the first key the quotient is negative, so the clamp holds that key's value: with
    // keys at 10 and 20, ticks 15 gives 0.5, while ticks 4 gives -0.6, held at 0.
    return static_cast<float>(std::clamp((ticks - keys[i].mTime) / span, 0.0, 1.0));
}

// Needs at least one key, which LocalTransform checks. Times outside the keys hold the first or
// last value.
aiVector3D LerpKeys(const aiVectorKey* keys, unsigned count, double ticks) {
    const unsigned i = KeyBefore(keys, count, ticks);
    const float s = ShareBetween(keys, count, i, ticks);
    // More than a shortcut: at the last key, keys[i + 1] would lie past the end of the array.
    if (s == 0.0f) return keys[i].mValue;
    return keys[i].mValue + (keys[i + 1].mValue - keys[i].mValue) * s;
}

// Like LerpKeys, but along the arc between two rotations; the result is normalized so that
// rounding can't bring a scale into the matrix made from it.
aiQuaternion SlerpKeys(const aiQuatKey* keys, unsigned count, double ticks) {
    const unsigned i = KeyBefore(keys, count, ticks);
    const float s = ShareBetween(keys, count, i, ticks);
    if (s == 0.0f) return keys[i].mValue;
    aiQuaternion out;
    aiQuaternion::Interpolate(out, keys[i].mValue, keys[i + 1].mValue, s);
    return out.Normalize();
}

// A channel's local transform: translation times rotation times scaling. A channel with
// no keys of a kind keeps that part of the node's stored transform.
aiMatrix4x4 LocalTransform(const aiNodeAnim& channel, const aiMatrix4x4& stored, double ticks) {
    aiVector3D position, scaling;
    aiQuaternion rotation;
    // Split first, so that each part has its stored value before the keys replace it.
    stored.Decompose(scaling, rotation, position);
    if (channel.mNumPositionKeys > 0)
        position = LerpKeys(channel.mPositionKeys, channel.mNumPositionKeys, ticks);
    if (channel.mNumRotationKeys > 0)
        rotation = SlerpKeys(channel.mRotationKeys, channel.mNumRotationKeys, ticks);
    if (channel.mNumScalingKeys > 0)
        scaling = LerpKeys(channel.mScalingKeys, channel.mNumScalingKeys, ticks);
    aiMatrix4x4 t, s;
    aiMatrix4x4::Translation(position, t);
    aiMatrix4x4::Scaling(scaling, s);
    // Applied right to left: the scaling acts along the node's own axes before the rotation turns
    // them, and the translation is neither scaled nor turned.
    return t * aiMatrix4x4(rotation.GetMatrix()) * s;
}

// The weight of each morph target at `ticks`: the mesh's own weights, replaced by the
// channel's (interpolated between its two keys) when the animation has one.
std::vector<float> MorphWeights(const aiMesh& mesh, const aiMeshMorphAnim* channel, double ticks,
                                bool storedWeights) {
    // Without `storedWeights`, the targets rest at 0 until a channel moves them.
    std::vector<float> weights(mesh.mNumAnimMeshes, 0.0f);
    for (unsigned i = 0; i < mesh.mNumAnimMeshes && storedWeights; ++i)
        weights[i] = mesh.mAnimMeshes[i]->mWeight;
    if (!channel || channel->mNumKeys == 0) return weights;
    const unsigned k = KeyBefore(channel->mKeys, channel->mNumKeys, ticks);
    const float s = ShareBetween(channel->mKeys, channel->mNumKeys, k, ticks);
    // Cleared, not blended with: a target that the keys don't name ends at 0, even where the mesh
    // stores a weight for it.
    std::fill(weights.begin(), weights.end(), 0.0f);
    // A key lists target indices with their weights, so two keys may name different targets; one
    // named in a single key fades to or from 0. Indices beyond the mesh's targets are skipped.
    const auto add = [&weights](const aiMeshMorphKey& key, float share) {
        for (unsigned j = 0; j < key.mNumValuesAndWeights; ++j)
            if (key.mValues[j] < weights.size())
                weights[key.mValues[j]] += static_cast<float>(key.mWeights[j]) * share;
    };
    // With s = 0.25, a target weighing 0.2 in this key and 0.6 in the next gets 0.75 * 0.2 + 0.25
    // * 0.6 = 0.3.
    add(channel->mKeys[k], 1.0f - s);
    if (s > 0.0f) add(channel->mKeys[k + 1], s);
    return weights;
}

// Morph targets hold whole positions: each moves the base by its weight times its offset.
std::vector<aiVector3D> BlendedPositions(const aiMesh& mesh, const std::vector<float>& weights) {
    std::vector<aiVector3D> out(mesh.mVertices, mesh.mVertices + mesh.mNumVertices);
    for (unsigned t = 0; t < mesh.mNumAnimMeshes; ++t) {
        const aiAnimMesh& target = *mesh.mAnimMeshes[t];
        // A target may come without positions, and one with another vertex count can't be paired
        // vertex by vertex.
        if (weights[t] == 0.0f || !target.mVertices || target.mNumVertices != mesh.mNumVertices)
            continue;
        // Offsets are taken from the mesh's own vertices, not from `out`, so the order of the
        // targets doesn't matter.
        for (unsigned v = 0; v < mesh.mNumVertices; ++v)
            out[v] += (target.mVertices[v] - mesh.mVertices[v]) * weights[t];
    }
    return out;
}

} // namespace

ScenePose::ScenePose(const aiScene& scene, const aiAnimation* animation, bool storedWeights,
                     std::shared_ptr<const ModelMaterials> materials)
    : scene_(scene), animation_(animation), storedWeights_(storedWeights),
      materials_(std::move(materials)) {
    if (materials_) {
        // Both flags are settled over all meshes, so that a frame's per-vertex colour arrays
        // either cover every vertex or stay empty.
        const bool textured =
            std::any_of(materials_->Materials.begin(), materials_->Materials.end(),
                        [](const Material& m) { return m.Texture >= 0; });
        for (unsigned m = 0; m < scene.mNumMeshes; ++m) {
            texturePoints_ = texturePoints_ || (textured && scene.mMeshes[m]->HasTextureCoords(0));
            vertexColours_ = vertexColours_ || scene.mMeshes[m]->HasVertexColors(0);
        }
    }
    // Must come before the lookups below, which search nodes_.
    if (scene.mRootNode) AddNodes(scene.mRootNode, -1);
    // The first node of that name in depth-first order wins; -1 where there is none.
    const auto findNode = [this](std::string_view name) {
        for (std::size_t i = 0; i < nodes_.size(); ++i)
            if (NameOf(nodes_[i].node->mName) == name) return static_cast<int>(i);
        return -1;
    };
    if (animation) {
        // A channel that names no node is dropped, and of two for one node the later stays.
        for (unsigned c = 0; c < animation->mNumChannels; ++c)
            if (const int n = findNode(NameOf(animation->mChannels[c]->mNodeName)); n >= 0)
                nodes_[static_cast<std::size_t>(n)].channel = animation->mChannels[c];
        for (unsigned c = 0; c < animation->mNumMorphMeshChannels; ++c)
            if (const int n = findNode(NameOf(animation->mMorphMeshChannels[c]->mName)); n >= 0)
                nodes_[static_cast<std::size_t>(n)].morph = animation->mMorphMeshChannels[c];
    }
    bones_.resize(scene.mNumMeshes);
    for (unsigned m = 0; m < scene.mNumMeshes; ++m) {
        const aiMesh& mesh = *scene.mMeshes[m];
        // Kept in the order of mBones, since AppendMesh indexes both with the same number. A bone
        // without a node is kept with -1 for the same reason.
        for (unsigned b = 0; b < mesh.mNumBones; ++b)
            bones_[m].push_back(
                {findNode(NameOf(mesh.mBones[b]->mName)), mesh.mBones[b]->mOffsetMatrix});
    }
}

// Adds a node before its children, so a parent's index is always lower than its child's;
// WorldTransforms relies on this.
void ScenePose::AddNodes(const aiNode* node, int parent) {
    const int index = static_cast<int>(nodes_.size());
    nodes_.push_back({node, parent});
    for (unsigned i = 0; i < node->mNumChildren; ++i)
        AddNodes(node->mChildren[i], index);
}

std::vector<aiMatrix4x4> ScenePose::WorldTransforms(double ticks) const {
    std::vector<aiMatrix4x4> world(nodes_.size());
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        const Node& n = nodes_[i];
        const aiMatrix4x4 local = n.channel
                                      ? LocalTransform(*n.channel, n.node->mTransformation, ticks)
                                      : n.node->mTransformation;
        // The parent's entry is already filled in, as parents come first in nodes_, so a single
        // pass is enough.
        world[i] = n.parent < 0 ? local : world[static_cast<std::size_t>(n.parent)] * local;
    }
    return world;
}

MeshFrame ScenePose::At(double seconds, bool vertexNormals) const {
    double ticks = 0.0;
    if (animation_) {
        // A file may leave its tick rate at 0; 25 per second is then assumed, so 0.5 seconds
        // become 12.5 ticks.
        const double perSecond =
            animation_->mTicksPerSecond > 0.0 ? animation_->mTicksPerSecond : 25.0;
        ticks = seconds * perSecond;
    }
    const std::vector<aiMatrix4x4> world = WorldTransforms(ticks);
    MeshFrame frame;
    // A mesh named by two nodes is appended twice, each time with its own vertices and its node's
    // transform.
    for (std::size_t n = 0; n < nodes_.size(); ++n)
        for (unsigned i = 0; i < nodes_[n].node->mNumMeshes; ++i)
            if (const unsigned m = nodes_[n].node->mMeshes[i]; m < scene_.mNumMeshes)
                AppendMesh(frame, m, n, world, ticks);
    ComputeNormals(frame, vertexNormals);
    frame.Materials = materials_;
    return frame;
}

// A skinned vertex is the weighted sum of its bones' moves (weights scaled to sum 1); a
// vertex with no weight, and every vertex of a mesh without bones, follows its node.
void ScenePose::AppendMesh(MeshFrame& frame, unsigned meshIndex, std::size_t owner,
                           const std::vector<aiMatrix4x4>& world, double ticks) const {
    const aiMesh& mesh = *scene_.mMeshes[meshIndex];
    // Morphing comes first because the targets are given in the mesh's own space, before any bone
    // moves it. The weights belong to the owning node, so two nodes can show one mesh in different
    // shapes.
    const std::vector<aiVector3D> base =
        BlendedPositions(mesh, MorphWeights(mesh, nodes_[owner].morph, ticks, storedWeights_));
    const aiMatrix4x4& nodeWorld = world[owner];
    std::vector<aiVector3D> placed(base.size());
    if (mesh.mNumBones == 0) {
        for (std::size_t v = 0; v < base.size(); ++v)
            placed[v] = nodeWorld * base[v];
    } else {
        std::vector<float> weightSum(base.size(), 0.0f);
        std::vector<aiVector3D> sum(base.size());
        for (unsigned b = 0; b < mesh.mNumBones; ++b) {
            const aiBone& bone = *mesh.mBones[b];
            const BoneLink& link = bones_[meshIndex][b];
            // The offset takes a vertex from mesh space into the bone's, and the bone's node takes
            // it on into the world, so nodeWorld isn't applied again. A bone without a node
            // follows the mesh's node.
            const aiMatrix4x4 move =
                (link.node >= 0 ? world[static_cast<std::size_t>(link.node)] : nodeWorld) *
                link.offset;
            for (unsigned w = 0; w < bone.mNumWeights; ++w) {
                const aiVertexWeight& vw = bone.mWeights[w];
                if (vw.mVertexId >= base.size() || vw.mWeight == 0.0f) continue;
                sum[vw.mVertexId] += (move * base[vw.mVertexId]) * vw.mWeight;
                weightSum[vw.mVertexId] += vw.mWeight;
            }
        }
        // Dividing by the sum does the scaling: weights 0.5 and 0.3 add to 0.8 and count as 0.625
        // and 0.375.
        for (std::size_t v = 0; v < base.size(); ++v)
            placed[v] = weightSum[v] > 0.0f ? sum[v] / weightSum[v] : nodeWorld * base[v];
    }

    // Read before the vertices are added: a mesh's indices start at 0, so with 100 vertices
    // already in the frame its index 2 becomes 102.
    const auto first = static_cast<std::int32_t>(frame.Vertices.size());
    for (const aiVector3D& p : placed)
        frame.Vertices.push_back({p.x, p.y, p.z});
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
        const aiFace& face = mesh.mFaces[f];
        // Points, lines and polygons with more corners are left out, though their vertices stay in
        // the frame.
        if (face.mNumIndices != 3) continue;
        frame.Faces.push_back({first + static_cast<std::int32_t>(face.mIndices[0]),
                               first + static_cast<std::int32_t>(face.mIndices[1]),
                               first + static_cast<std::int32_t>(face.mIndices[2])});
    }
    if (!materials_) return;
    AppendColours(frame.Colours, mesh);
    // A material the scene does not hold is drawn in the first one.
    const std::uint32_t material =
        mesh.mMaterialIndex < materials_->Materials.size() ? mesh.mMaterialIndex : 0;
    // resize fills only the new entries, so faces of earlier meshes keep their material. It must
    // follow this mesh's faces and run before the next mesh adds its own.
    frame.Colours.FaceMaterials.resize(frame.Faces.size(), material);
}

// A mesh without texture coordinates or colours, beside others that have them, gets the
// corner of its texture and white, which leave its material's colour as it is.
void ScenePose::AppendColours(FrameColours& colours, const aiMesh& mesh) const {
    if (texturePoints_)
        for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
            const aiVector3D* points = mesh.mTextureCoords[0];
            colours.TexturePoints.push_back(points ? TexturePoint{points[v].x, points[v].y}
                                                   : TexturePoint{0.0f, 0.0f});
        }
    if (vertexColours_)
        for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
            const aiColor4D* tints = mesh.mColors[0];
            // Limits are tested before rounding, so values above 1 stay at 255 instead of wrapping
            // in the cast; 0.5 gives 127.5, rounded to 128.
            const auto byte = [](float c) { // NaN as 0
                return static_cast<std::uint8_t>(!(c > 0.0f) ? 0
                                                 : c >= 1.0f ? 255
                                                             : std::lround(c * 255.0f));
            };
            colours.VertexColours.push_back(tints ? VertexColour{byte(tints[v].r), byte(tints[v].g),
                                                                 byte(tints[v].b), byte(tints[v].a)}
                                                  : VertexColour{255, 255, 255, 255});
        }
}
